/*
 * Pushes written data through to the disk and reads outside files without letting their size
 * decide how much memory is used. The whole-file reader opens its stream through the opener here
 * and closes it itself; the line reader works on a stream the caller owns and keeps its place
 * between calls. Failures come back as return values, with a short reason where the caller passes
 * a string for it.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool SYNC_FILE(std::FILE* file) {
    // The flush comes first because fsync only covers what has already left the stream's own
    // buffer.
    if (file == nullptr || std::fflush(file) != 0) return false;
    return ::fsync(::fileno(file)) == 0;
}

bool SYNC_FOLDER_OF(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    // A bare name such as "a.txt" has an empty parent path, which open would refuse.
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems refuse to sync a folder (EINVAL): there is nothing more
    // to be done there, and the rename itself has happened.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

std::FILE* OPEN_FOR_READING(const std::string& path, std::string& why) {
    // A directory opens as a stream on some systems, and reads as nothing.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        why = "it is a directory";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) why = std::strerror(errno);
    return file;
}

bool READ_BOUNDED_FILE(const std::string& path, std::size_t limit, std::string& content, std::string& why) {
    std::FILE* file = OPEN_FOR_READING(path, why);
    if (file == nullptr) return false;
    std::string bytes;
    char chunk[65536];
    bool failed = false;
    for (;;) {
        // With a limit of 100000 the reads ask for 65536, then 34465 bytes; filling both gives
        // 100001, one too many.
        const std::size_t wanted = std::min(sizeof chunk, limit + 1 - bytes.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file);
        bytes.append(chunk, got);
        // A short count means end of file or an error, and only ferror tells which.
        if (got < wanted) {
            failed = std::ferror(file) != 0;
            break;
        }
        if (bytes.size() > limit) break;
    }
    std::fclose(file);
    if (failed) {
        why = "it cannot be read";
        return false;
    }
    if (bytes.size() > limit) {
        why = "it holds more than " + std::to_string(limit) + " bytes";
        return false;
    }
    content = std::move(bytes);
    return true;
}

LINE_READ READ_LINE(std::FILE* file, std::string& line, std::size_t limit) {
    line.clear();
    bool any = false, too_long = false;
    for (int c; (c = getc_unlocked(file)) != EOF;) {
        any = true;
        if (c == '\n') return too_long ? LINE_READ::TOO_LONG : LINE_READ::LINE;
        if (line.size() < limit) line.push_back(static_cast<char>(c));
        else too_long = true;
    }
    // Tested before the rest, so a line cut off by a read error is not passed on as a last line.
    if (std::ferror(file)) return LINE_READ::FAILED;
    if (!any) return LINE_READ::END;
    return too_long ? LINE_READ::TOO_LONG : LINE_READ::LINE;
}
