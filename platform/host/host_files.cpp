#include "platform/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <set>

namespace fs = std::filesystem;

bool SYNC_FILE(std::FILE* file) {
    if (file == nullptr || std::fflush(file) != 0) return false;
    return ::fsync(::fileno(file)) == 0;
}

bool SYNC_FOLDER_OF(const fs::path& file) {
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems refuse to sync a folder (EINVAL): there is nothing more
    // to be done there, and the rename itself has happened.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

namespace {

const char* REFUSED_KIND(fs::file_type kind) {
    return kind == fs::file_type::directory ? "it is a directory" : "it is not a regular file";
}

// Makes something of a name nobody uses beside `target`: its name, `kind` and
// six random characters. `make` creates it and fails with EEXIST when the name
// is taken, which only makes another name be tried. The random characters come
// from the system, not from any generator a forked writer would share.
bool MAKE_FRESH(const fs::path& target, const char* kind, const std::function<bool(const fs::path&)>& make,
                fs::path& made) {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target.filename().string() + "." + kind + "-";
        for (int i = 0; i < 6; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
        made = target.parent_path() / name;
        if (make(made)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Writes `bytes` to a new file beside `target` and syncs them to the disk. The
// file is created exclusively (O_EXCL does not follow a link at its name), with
// the permissions of the file it is to replace.
bool WRITE_FRESH_FILE(const fs::path& target, std::string_view bytes, fs::path& made, std::string& why) {
    int fd = -1;
    auto create = [&fd](const fs::path& p) {
        fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return fd >= 0;
    };
    if (!MAKE_FRESH(target, "part", create, made)) {
        why = std::strerror(errno);
        return false;
    }
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) (void)::fchmod(fd, old.st_mode & 07777);
    std::FILE* file = ::fdopen(fd, "wb");
    int error = file == nullptr ? errno : 0;
    if (file == nullptr) ::close(fd);
    if (error == 0 && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) error = errno;
    if (error == 0 && !SYNC_FILE(file)) error = errno;
    if (file != nullptr && std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) {
        why = std::strerror(error);
        ::unlink(made.c_str());
        return false;
    }
    return true;
}

// The folders of these files synced once each; the first that fails, if any.
const fs::path* SYNC_FOLDERS(const std::vector<const fs::path*>& files) {
    std::set<fs::path> done;
    for (const fs::path* f : files)
        if (done.insert(f->parent_path()).second && !SYNC_FOLDER_OF(*f)) return f;
    return nullptr;
}

}  // namespace

bool REPLACED_FILE(const fs::path& path, fs::path& target, std::string& why) {
    std::error_code ec;
    const fs::file_type kind = fs::symlink_status(path, ec).type();
    if (kind == fs::file_type::not_found || kind == fs::file_type::regular) {
        target = path;
        return true;
    }
    if (kind == fs::file_type::symlink) {
        // Written through to the file at the end of the links, in its own folder:
        // a settings file kept with a user's other dotfiles stays there.
        const fs::file_type end = fs::status(path, ec).type();
        if (end == fs::file_type::regular) {
            target = fs::canonical(path, ec);
            if (!ec) return true;
        }
        if (end == fs::file_type::not_found) why = "it is a link that leads nowhere";
        else if (ec) why = ec.message();
        else why = "it is a link to something that is no regular file";
        return false;
    }
    why = ec ? ec.message() : REFUSED_KIND(kind);
    return false;
}

FILE_REPLACEMENT::~FILE_REPLACEMENT() {
    for (const PART& p : PARTS) {
        if (!p.RENAMED && !p.TEMPORARY.empty()) ::unlink(p.TEMPORARY.c_str());
        if (!p.KEPT.empty()) ::unlink(p.KEPT.c_str());
    }
}

bool FILE_REPLACEMENT::ADD(const fs::path& path, std::string_view bytes, std::string& why) {
    PART part;
    part.PATH = path;
    if (!REPLACED_FILE(path, part.TARGET, why) || !WRITE_FRESH_FILE(part.TARGET, bytes, part.TEMPORARY, why))
        return false;
    PARTS.push_back(part);
    return true;
}

// A second name for the old file, to rename back should a later file of the
// replacement fail: a hard link where the file system has them, else a copy.
bool FILE_REPLACEMENT::KEEP_OLD(PART& part, std::string& why) {
    std::error_code ec;
    if (fs::symlink_status(part.TARGET, ec).type() == fs::file_type::not_found) return true;
    auto link = [&part](const fs::path& p) { return ::link(part.TARGET.c_str(), p.c_str()) == 0; };
    if (MAKE_FRESH(part.TARGET, "old", link, part.KEPT)) return true;
    part.KEPT.clear();
    std::string old;
    return READ_REGULAR_FILE(part.TARGET, SIZE_MAX, old, why) && WRITE_FRESH_FILE(part.TARGET, old, part.KEPT, why);
}

void FILE_REPLACEMENT::UNDO(std::size_t renamed, std::string& why) {
    std::vector<const fs::path*> targets;
    for (std::size_t i = renamed; i-- > 0;) {
        PART& p = PARTS[i];
        if (p.KEPT.empty()) {
            ::unlink(p.TARGET.c_str());
        } else if (::rename(p.KEPT.c_str(), p.TARGET.c_str()) != 0) {
            // The old file's only name now: it outlives the replacement, and is named.
            why += "; the old " + p.PATH.string() + " is kept as " + p.KEPT.string();
        }
        p.KEPT.clear();
        p.RENAMED = false;
        p.TEMPORARY.clear();
        targets.push_back(&p.TARGET);
    }
    SYNC_FOLDERS(targets);
}

bool FILE_REPLACEMENT::COMMIT(std::string& why, fs::path& failed) {
    // Checked again: a target may have been changed since its bytes were written.
    for (const PART& p : PARTS) {
        std::error_code ec;
        const fs::file_type kind = fs::symlink_status(p.TARGET, ec).type();
        if (kind != fs::file_type::regular && kind != fs::file_type::not_found) {
            failed = p.PATH;
            why = kind == fs::file_type::symlink ? "it was made a link while being written" : REFUSED_KIND(kind);
            return false;
        }
    }
    // A single file needs no way back: its one rename happens or does not.
    for (std::size_t i = 0; i + 1 < PARTS.size(); ++i) {
        if (!KEEP_OLD(PARTS[i], why)) {
            failed = PARTS[i].PATH;
            why = "its old contents cannot be kept aside (" + why + ")";
            return false;
        }
    }
    for (std::size_t i = 0; i < PARTS.size(); ++i) {
        if (::rename(PARTS[i].TEMPORARY.c_str(), PARTS[i].TARGET.c_str()) != 0) {
            failed = PARTS[i].PATH;
            why = std::strerror(errno);
            UNDO(i, why);
            return false;
        }
        PARTS[i].RENAMED = true;
    }
    std::vector<const fs::path*> targets;
    for (PART& p : PARTS) {
        if (!p.KEPT.empty()) ::unlink(p.KEPT.c_str());
        p.KEPT.clear();
        targets.push_back(&p.TARGET);
    }
    if (const fs::path* f = SYNC_FOLDERS(targets)) {
        for (const PART& p : PARTS)
            if (&p.TARGET == f) failed = p.PATH;
        why = "its folder cannot be synced to the disk";
        return false;
    }
    return true;
}

bool REPLACE_FILE(const fs::path& path, std::string_view bytes, std::string& why) {
    FILE_REPLACEMENT replacement;
    fs::path failed;
    return replacement.ADD(path, bytes, why) && replacement.COMMIT(why, failed);
}

bool READ_REGULAR_FILE(const fs::path& path, std::size_t limit, std::string& content, std::string& why) {
    // Looked at before it is opened: opening a fifo waits for a writer, and
    // opening some devices does something.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = REFUSED_KIND(S_ISDIR(st.st_mode) ? fs::file_type::directory : fs::file_type::unknown);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // And what was opened is looked at again: the name may lead elsewhere by now.
    std::string text;
    bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!read) why = REFUSED_KIND(fs::file_type::unknown);
    char buffer[16384];
    while (read) {
        // One byte past the limit tells a file of the limit's size from a longer one.
        const std::size_t room = limit - text.size();
        const ssize_t got = ::read(fd, buffer, room >= sizeof buffer ? sizeof buffer : room + 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::strerror(errno);
            read = false;
        } else if (got == 0) {
            break;
        } else if (static_cast<std::size_t>(got) > room) {
            const bool kib = limit % 1024 == 0 && limit > 0;
            why = "it is longer than " + (kib ? std::to_string(limit / 1024) + " KiB" : std::to_string(limit) + " bytes");
            read = false;
        } else {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (read) content = std::move(text);
    return read;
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
        const std::size_t wanted = std::min(sizeof chunk, limit + 1 - bytes.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file);
        bytes.append(chunk, got);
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
    if (std::ferror(file)) return LINE_READ::FAILED;
    if (!any) return LINE_READ::END;
    return too_long ? LINE_READ::TOO_LONG : LINE_READ::LINE;
}
