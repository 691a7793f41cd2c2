#include "platform/host_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool SYNC_FILE(std::FILE* file) {
    if (file == nullptr || std::fflush(file) != 0) return false;
    return ::fsync(::fileno(file)) == 0;
}

bool SYNC_FOLDER_OF(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems refuse to sync a folder (EINVAL): there is nothing more
    // to be done there, and the rename itself has happened.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}
