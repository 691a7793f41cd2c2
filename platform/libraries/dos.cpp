// DOS services on the host: the software interrupt call, record and text files
// with DOS error numbers, and the directory search. Names are found case-blind,
// as DOS finds them.
#include "platform/libraries/dos.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/host_files.h"
#include "platform/machine/machine.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/video_bios.h"

uint8_t FILEMODE = 2;
int16_t DOSERROR = 0;

namespace {

// The error of the last failed operation, until IORESULT takes it.
int16_t pending_error = 0;
// What the disk still takes (DOS_SET_DISK_SPACE); negative for no limit.
int64_t disk_space = -1;
// The folder of the shipped data files (DOS_SET_DATA_DIR); empty for none.
std::string data_dir;
// DOS_SET_DISK_HOOK's hook; empty for none.
std::function<bool(const std::string&)> disk_hook;

bool disk_allows(const std::string& step) { return !disk_hook || disk_hook(step); }

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool same_name(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

// Splits "dir/name" (either slash) into the directory to search and the name.
void split_path(std::string_view path, std::string& dir, std::string& name) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
        dir.clear();
        name = p;
    } else {
        dir = p.substr(0, slash + 1);
        name = p.substr(slash + 1);
    }
}

std::vector<std::string> directory_names(const std::string& dir, bool& ok) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    ok = d != nullptr;
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
}

int16_t error_from_errno(int e, int16_t otherwise) {
    switch (e) {
        case ENOENT: return IO_FILE_NOT_FOUND;
        case ENOTDIR: return IO_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return IO_TOO_MANY_FILES;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY: return IO_ACCESS_DENIED;
        case EEXIST: return IO_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return IO_DISK_WRITE_ERROR;
        default: return otherwise;
    }
}

bool fail(int16_t code) {
    pending_error = code;
    return false;
}


// Opens with DOS's rules for the read-only mark; on failure sets the pending error.
// A file found in the data folder is opened for reading only, whatever was asked:
// the shipped files are never written, and the folder may not be writable at all.
// `exclusive` creates a new file only, never opening one that is there.
std::FILE* open_file(const std::string& name, uint8_t& mode, bool create, bool exclusive = false) {
    if (name.empty()) return fail(IO_FILE_NOT_FOUND), nullptr;
    std::string path = DOS_RESOLVE_NAME(name);
    if (!create && mode != 1) {
        std::string shipped = DOS_SHIPPED_COPY(name);
        if (!shipped.empty()) {
            path = shipped;
            mode = 0;
        }
    }
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && exclusive) return fail(IO_FILE_EXISTS), nullptr;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(IO_ACCESS_DENIED), nullptr;
        // The owner's write permission stands for DOS's read-only mark, which holds
        // even for a user whom the host would let write.
        if (mode != 0 && !(st.st_mode & S_IWUSR)) return fail(IO_ACCESS_DENIED), nullptr;
    } else {
        int16_t error = error_from_errno(errno, IO_FILE_NOT_FOUND);
        std::string dir, base;
        split_path(path, dir, base);
        struct stat dst{};
        if (!dir.empty() && stat(dir.c_str(), &dst) != 0) error = IO_PATH_NOT_FOUND;
        if (!create || error == IO_PATH_NOT_FOUND) return fail(error), nullptr;
    }
    int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
    if (create) flags |= exclusive ? O_CREAT | O_EXCL : O_CREAT | O_TRUNC;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error_from_errno(errno, IO_ACCESS_DENIED)), nullptr;
    std::FILE* f = fdopen(fd, mode == 0 ? "rb" : mode == 1 ? "wb" : "r+b");
    if (!f) {
        ::close(fd);
        return fail(error_from_errno(errno, IO_TOO_MANY_FILES)), nullptr;
    }
    return f;
}

// Moves the stream to where it stands, as C requires between reads and writes.
void turn_to(DOS_FILE& f, uint8_t op) {
    if (f.LAST_OP != 0 && f.LAST_OP != op) std::fseek(f.HANDLE, 0, SEEK_CUR);
    f.LAST_OP = op;
}

// --- 8.3 names and masks
constexpr std::size_t BASE_WIDTH = 8, EXT_WIDTH = 3;

void split_83(std::string_view name, std::string_view& base, std::string_view& ext, bool& has_dot) {
    std::size_t dot = name.rfind('.');
    has_dot = dot != std::string_view::npos;
    base = has_dot ? name.substr(0, dot) : name;
    ext = has_dot ? name.substr(dot + 1) : std::string_view{};
}

bool is_83_name(std::string_view name) {
    std::string_view base, ext;
    bool has_dot;
    split_83(name, base, ext, has_dot);
    if (base.find('.') != std::string_view::npos) return false;
    if (base.size() > BASE_WIDTH || ext.size() > EXT_WIDTH) return false;
    if (base.empty() && !(has_dot && !ext.empty())) return false;  // only ".xyz" dot names
    for (char c : name)
        if (c == ' ' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

// A mask part in DOS's fixed-width form: '*' fills the rest with '?', the
// rest is padded with spaces.
std::string mask_field(std::string_view part, std::size_t width) {
    std::string field;
    for (char c : part) {
        if (field.size() == width) break;
        if (c == '*') {
            field.append(width - field.size(), '?');
            break;
        }
        field += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    field.append(width - field.size(), ' ');
    return field;
}

bool field_matches(const std::string& mask, std::string_view part, std::size_t width) {
    std::string name = upper(part);
    name.append(width - std::min(width, name.size()), ' ');
    for (std::size_t i = 0; i < width; ++i)
        if (mask[i] != '?' && mask[i] != name[i]) return false;
    return true;
}

}  // namespace

// --- Interrupts

void INTR(uint8_t interrupt, REGISTERS& regs) {
    if (interrupt == 0x10) VIDEO_BIOS_INTERRUPT(regs);
    else if (interrupt == 0x33) MOUSE_DRIVER_INTERRUPT(regs);
}

// --- Names

std::string DOS_RESOLVE_NAME(std::string_view name) {
    std::string dir, base;
    split_path(name, dir, base);
    if (base.empty()) return dir + base;
    bool ok;
    std::vector<std::string> names = directory_names(dir, ok);
    std::string best;
    for (const std::string& n : names) {
        if (n == base) return dir + n;
        if (same_name(n, base) && (best.empty() || n < best)) best = n;
    }
    return dir + (best.empty() ? base : best);
}

bool DOS_MASK_MATCHES(std::string_view mask, std::string_view name) {
    std::string_view mbase, mext, nbase, next;
    bool mdot, ndot;
    split_83(mask, mbase, mext, mdot);
    split_83(name, nbase, next, ndot);
    return field_matches(mask_field(mbase, BASE_WIDTH), nbase, BASE_WIDTH) &&
           field_matches(mask_field(mext, EXT_WIDTH), next, EXT_WIDTH);
}

namespace {
const RESET_WITH_MACHINE reset_with_machine{RESET_STEP::DOS, DOS_RESET};
}  // namespace

void DOS_RESET() {
    FILEMODE = 2;
    DOSERROR = 0;
    pending_error = 0;
    disk_space = -1;
    disk_hook = nullptr;
}

void DOS_SET_DISK_SPACE(int64_t bytes) { disk_space = bytes; }

void DOS_SET_DISK_HOOK(std::function<bool(const std::string& step)> hook) { disk_hook = std::move(hook); }

void DOS_SET_DATA_DIR(std::string_view dir) { data_dir = std::string(dir); }

std::string DOS_SHIPPED_COPY(std::string_view name_view) {
    const std::string name(name_view);
    if (data_dir.empty() || name.find_first_of("/\\") != std::string::npos) return {};
    struct stat st{};
    if (stat(DOS_RESOLVE_NAME(name).c_str(), &st) == 0) return {};
    std::string path = DOS_RESOLVE_NAME(data_dir + "/" + name);
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return path;
}

int16_t IORESULT() {
    int16_t e = pending_error;
    pending_error = 0;
    return e;
}

// --- Record files

DOS_FILE::~DOS_FILE() {
    if (HANDLE) std::fclose(HANDLE);
}

void ASSIGN(DOS_FILE& f, std::string_view name) {
    if (f.HANDLE) {
        std::fclose(f.HANDLE);
        f.HANDLE = nullptr;
    }
    f.NAME = std::string(name);
}

namespace {

void open_records(DOS_FILE& f, uint16_t record_size, uint8_t mode, bool create, bool exclusive = false) {
    if (pending_error) return;
    if (f.HANDLE) {  // opening an open file closes it first
        std::fclose(f.HANDLE);
        f.HANDLE = nullptr;
    }
    f.HANDLE = open_file(f.NAME, mode, create, exclusive);  // may fall back to reading only
    f.RECORD_SIZE = record_size ? record_size : 128;
    f.MODE = mode;
    f.LAST_OP = 0;
}

// Records up to this size are read a byte at a time (READ_RECORD).
constexpr std::size_t BYTE_BY_BYTE = 16;

bool usable(DOS_FILE& f) {
    if (pending_error) return false;
    if (!f.HANDLE) return fail(IO_FILE_NOT_OPEN);
    return true;
}

}  // namespace

void RESET(DOS_FILE& f, uint16_t record_size) {
    uint8_t mode = FILEMODE <= 2 ? FILEMODE : 2;
    open_records(f, record_size, mode, false);
}

void REWRITE(DOS_FILE& f, uint16_t record_size) { open_records(f, record_size, 2, true); }

void CREATE_NEW(DOS_FILE& f, uint16_t record_size) { open_records(f, record_size, 2, true, true); }

void SEEK(DOS_FILE& f, int32_t record) {
    if (!usable(f)) return;
    if (record < 0 || std::fseek(f.HANDLE, static_cast<long>(record) * f.RECORD_SIZE, SEEK_SET) != 0) {
        fail(IO_DISK_READ_ERROR);
        return;
    }
    f.LAST_OP = 0;
}

void READ_RECORD(DOS_FILE& f, void* record) {
    if (!usable(f)) return;
    if (f.MODE == 1) {
        fail(IO_ACCESS_DENIED);
        return;
    }
    turn_to(f, 1);
    // A failed read leaves the record as it was, so the bytes come through a
    // buffer. A short record (the map picture's runs, 2 bytes) is taken byte by
    // byte straight from the stream's own buffer: a call of fread and a buffer on
    // the heap cost many times the record. The stream is only ever this file's.
    if (f.RECORD_SIZE <= BYTE_BY_BYTE) {
        uint8_t bytes[BYTE_BY_BYTE];
        for (std::size_t i = 0; i < f.RECORD_SIZE; ++i) {
            const int c = getc_unlocked(f.HANDLE);
            if (c == EOF) {
                fail(IO_DISK_READ_ERROR);
                return;
            }
            bytes[i] = static_cast<uint8_t>(c);
        }
        std::memcpy(record, bytes, f.RECORD_SIZE);
        return;
    }
    std::vector<uint8_t> buffer(f.RECORD_SIZE);
    std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f.HANDLE);
    if (n != buffer.size()) {
        fail(IO_DISK_READ_ERROR);
        return;
    }
    std::memcpy(record, buffer.data(), buffer.size());
}

int32_t READ_RECORDS(DOS_FILE& f, void* records, int32_t count) {
    // Anything but a plain read is left to READ_RECORD, which tells the error.
    if (pending_error || !f.HANDLE || f.MODE == 1 || f.RECORD_SIZE == 0 || count <= 0) return 0;
    turn_to(f, 1);
    const std::size_t size = f.RECORD_SIZE;
    const std::size_t got = std::fread(records, 1, size * static_cast<std::size_t>(count), f.HANDLE);
    // The bytes of a record read in part are read again by READ_RECORD, which
    // fails on them as it would have without this.
    if (const std::size_t part = got % size; part != 0) std::fseek(f.HANDLE, -static_cast<long>(part), SEEK_CUR);
    return static_cast<int32_t>(got / size);
}

void WRITE_RECORD(DOS_FILE& f, const void* record) {
    if (!usable(f)) return;
    if (f.MODE == 0) {
        fail(IO_ACCESS_DENIED);
        return;
    }
    turn_to(f, 2);
    std::size_t fits = f.RECORD_SIZE;
    if (disk_space >= 0 && static_cast<uint64_t>(disk_space) < fits) fits = static_cast<std::size_t>(disk_space);
    std::size_t written = std::fwrite(record, 1, fits, f.HANDLE);
    if (disk_space >= 0) disk_space -= static_cast<int64_t>(written);
    if (written != f.RECORD_SIZE) fail(IO_DISK_WRITE_ERROR);
}

int32_t FILESIZE(DOS_FILE& f) {
    if (!usable(f)) return 0;
    if (std::fflush(f.HANDLE) != 0) {
        fail(IO_DISK_WRITE_ERROR);
        return 0;
    }
    struct stat st{};
    if (fstat(fileno(f.HANDLE), &st) != 0) {
        fail(IO_DISK_READ_ERROR);
        return 0;
    }
    return static_cast<int32_t>(std::min<long long>(st.st_size / f.RECORD_SIZE, INT32_MAX));
}

void CLOSE(DOS_FILE& f) {
    if (!usable(f)) return;
    bool flushed = std::fflush(f.HANDLE) == 0;
    bool closed = std::fclose(f.HANDLE) == 0;
    f.HANDLE = nullptr;
    if (!flushed || !closed) fail(IO_DISK_WRITE_ERROR);
}

namespace {

// In the browser the folder lives in the page's storage, which the page stores
// itself when the program next waits, keeping the files other tabs stored. A
// sync from here would store the folder at once, past those rules, so there a
// commit only empties the stream's buffer.
#ifdef __EMSCRIPTEN__
bool commit_file(std::FILE* file) { return std::fflush(file) == 0; }
bool commit_folder(const std::string&) { return true; }
#else
bool commit_file(std::FILE* file) { return SYNC_FILE(file); }
bool commit_folder(const std::string& name) { return SYNC_FOLDER_OF(DOS_RESOLVE_NAME(name)); }
#endif

}  // namespace

void COMMIT(DOS_FILE& f) {
    if (!usable(f)) return;
    if (!disk_allows("COMMIT " + f.NAME) || !commit_file(f.HANDLE)) fail(IO_DISK_WRITE_ERROR);
}

void COMMIT_FOLDER(std::string_view name_view) {
    if (pending_error) return;
    const std::string name(name_view);
    if (!disk_allows("COMMIT FOLDER " + name) || !commit_folder(name)) fail(IO_DISK_WRITE_ERROR);
}

void RENAME(DOS_FILE& f, std::string_view new_name) {
    if (pending_error) return;
    if (f.HANDLE) {
        std::fclose(f.HANDLE);
        f.HANDLE = nullptr;
    }
    std::string from = DOS_RESOLVE_NAME(f.NAME);
    std::string to = DOS_RESOLVE_NAME(new_name);
    if (f.NAME.empty() || new_name.empty()) {
        fail(IO_FILE_NOT_FOUND);
        return;
    }
    if (!disk_allows("RENAME " + f.NAME + " " + std::string(new_name))) {
        fail(IO_ACCESS_DENIED);
        return;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        fail(error_from_errno(errno, IO_ACCESS_DENIED));
        return;
    }
    f.NAME = std::string(new_name);
}

void ERASE(DOS_FILE& f) {
    if (pending_error) return;
    if (f.HANDLE) {
        std::fclose(f.HANDLE);
        f.HANDLE = nullptr;
    }
    if (f.NAME.empty()) {
        fail(IO_FILE_NOT_FOUND);
        return;
    }
    if (::unlink(DOS_RESOLVE_NAME(f.NAME).c_str()) != 0) fail(error_from_errno(errno, IO_ACCESS_DENIED));
}

// --- Text files

DOS_TEXT::~DOS_TEXT() {
    if (HANDLE) std::fclose(HANDLE);
}

void ASSIGN(DOS_TEXT& f, std::string_view name) {
    if (f.HANDLE) {
        std::fclose(f.HANDLE);
        f.HANDLE = nullptr;
    }
    f.NAME = std::string(name);
}

void RESET(DOS_TEXT& f) {
    if (pending_error) return;
    if (f.HANDLE) {
        std::fclose(f.HANDLE);
        f.HANDLE = nullptr;
    }
    uint8_t mode = 0;
    f.HANDLE = open_file(f.NAME, mode, false);
}

namespace {
constexpr int CTRL_Z = 26;
}

void READLN(DOS_TEXT& f, std::string& line) {
    line.clear();
    if (pending_error) return;
    if (!f.HANDLE) {
        fail(IO_FILE_NOT_OPEN);
        return;
    }
    for (;;) {
        int c = std::getc(f.HANDLE);
        if (c == EOF) break;
        if (c == CTRL_Z) {
            std::ungetc(c, f.HANDLE);
            break;
        }
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::ferror(f.HANDLE)) fail(IO_DISK_READ_ERROR);
}

bool AT_EOF(DOS_TEXT& f) {
    if (pending_error) return true;
    if (!f.HANDLE) {
        fail(IO_FILE_NOT_OPEN);
        return true;
    }
    int c = std::getc(f.HANDLE);
    if (c == EOF) return true;
    std::ungetc(c, f.HANDLE);
    return c == CTRL_Z;
}

void CLOSE(DOS_TEXT& f) {
    if (pending_error) return;
    if (!f.HANDLE) {
        fail(IO_FILE_NOT_OPEN);
        return;
    }
    std::fclose(f.HANDLE);
    f.HANDLE = nullptr;
}

// --- Directory search

void FINDFIRST(std::string_view mask, uint8_t attr, SEARCHREC& s) {
    std::string dir, pattern;
    split_path(mask, dir, pattern);
    s.PATTERN = pattern;
    s.WANTED = attr;
    s.NEXT_INDEX = 0;
    s.FOUND.clear();
    bool ok;
    std::vector<std::string> names = directory_names(dir, ok);
    if (!ok) {
        DOSERROR = IO_PATH_NOT_FOUND;
        return;
    }
    for (const std::string& n : names) {
        if (!is_83_name(n) || !DOS_MASK_MATCHES(pattern, n)) continue;
        struct stat st{};
        if (stat((dir + n).c_str(), &st) != 0) continue;
        uint8_t a = 0;
        if (S_ISDIR(st.st_mode)) a |= DIRECTORY;
        else if (S_ISREG(st.st_mode)) a |= ARCHIVE;
        else a |= SYSFILE;  // devices and the like
        if (n[0] == '.') a |= HIDDEN;
        if (!(st.st_mode & S_IWUSR)) a |= READONLY;
        // Hidden, system and directory entries are found only when asked for.
        if ((a & (HIDDEN | SYSFILE | DIRECTORY)) & ~attr) continue;
        if (attr == VOLUMEID) continue;  // no volume label here
        s.FOUND.push_back({n, a, static_cast<int32_t>(std::min<long long>(st.st_size, INT32_MAX))});
    }
    // Shipped files the current directory lacks are listed too, marked read-only,
    // as they open: a player's own folder shows the worlds and maps he can play.
    if (dir.empty() && !data_dir.empty() && attr != VOLUMEID) {
        bool data_ok;
        for (const std::string& n : directory_names(data_dir + "/", data_ok)) {
            if (!is_83_name(n) || n[0] == '.' || !DOS_MASK_MATCHES(pattern, n)) continue;
            bool shadowed = false;
            for (const std::string& own : names) shadowed = shadowed || same_name(own, n);
            struct stat st{};
            if (shadowed || stat((data_dir + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            s.FOUND.push_back({n, static_cast<uint8_t>(ARCHIVE | READONLY),
                               static_cast<int32_t>(std::min<long long>(st.st_size, INT32_MAX))});
        }
    }
    std::sort(s.FOUND.begin(), s.FOUND.end(), [](const SEARCHREC::ENTRY& a, const SEARCHREC::ENTRY& b) {
        std::string ua = upper(a.NAME), ub = upper(b.NAME);
        return ua != ub ? ua < ub : a.NAME < b.NAME;
    });
    FINDNEXT(s);
}

void FINDNEXT(SEARCHREC& s) {
    if (s.NEXT_INDEX >= s.FOUND.size()) {
        DOSERROR = DOS_NO_MORE_FILES;
        return;
    }
    const SEARCHREC::ENTRY& e = s.FOUND[s.NEXT_INDEX++];
    s.NAME = e.NAME;
    s.ATTR = e.ATTR;
    s.SIZE = e.SIZE;
    DOSERROR = 0;
}
