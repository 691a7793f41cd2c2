#pragma once
// The host's own file services that the DOS stand-in and the tools share:
// flushing what was written down to the disk, so that a power cut after a
// rename finds the new file whole, or the old one; replacing files so that
// a reader, a second writer or a crash only ever meets a whole version; and
// reading outside files in bounded memory, without being led into reading a
// device for ever.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Flushes the stream's buffer and asks the disk to keep its data. False when
// either fails.
bool SYNC_FILE(std::FILE* file);
// Asks the disk to keep the folder that holds `file` as it is now: its entries,
// and so a rename into it. False when the folder cannot be opened or synced.
bool SYNC_FOLDER_OF(const std::filesystem::path& file);

// The file that writing `path` replaces: `path` itself when it is a regular
// file or names nothing yet, and the file at the end of the links when it is a
// symbolic link to a regular file (the link stays). Anything else (a folder, a
// device, a fifo, a link that leads nowhere) is no file to replace: false, with
// the reason in a few words.
bool REPLACED_FILE(const std::filesystem::path& path, std::filesystem::path& target, std::string& why);

// Files replaced together by new contents: either all of them change or none
// does. Each one's bytes go to a temporary file made afresh (never one already
// there, nor through a link) in its target's folder and are synced to the disk;
// the commit renames them in and syncs the folders. A replacement dropped
// before its commit, or whose commit fails, removes what it made.
class FILE_REPLACEMENT {
public:
    FILE_REPLACEMENT() = default;
    FILE_REPLACEMENT(const FILE_REPLACEMENT&) = delete;
    FILE_REPLACEMENT& operator=(const FILE_REPLACEMENT&) = delete;
    ~FILE_REPLACEMENT();
    // Writes the bytes that are to replace `path`; false, with the reason,
    // when `path` is no file to replace or its new contents cannot be written.
    bool ADD(const std::filesystem::path& path, std::string_view bytes, std::string& why);
    // Renames every new file over its target. Should one rename fail, those
    // already done are undone: the old files come back. False, with the reason
    // and the path it concerns in `failed`, when anything was not done.
    bool COMMIT(std::string& why, std::filesystem::path& failed);

private:
    struct PART {
        std::filesystem::path PATH, TARGET, TEMPORARY;
        std::filesystem::path KEPT;  // the old file's second name while the others are renamed in
        bool RENAMED = false;
    };
    bool KEEP_OLD(PART& part, std::string& why);
    void UNDO(std::size_t renamed, std::string& why);
    std::vector<PART> PARTS;
};

// One file replaced as above; false with the reason when it was not.
bool REPLACE_FILE(const std::filesystem::path& path, std::string_view bytes, std::string& why);

// Reads a regular file (or one a symbolic link leads to) whole, when it holds
// at most `limit` bytes. False, with the reason in a few words, for anything
// else: a file missing or unreadable, a folder, a device, a fifo, or a longer
// file.
bool READ_REGULAR_FILE(const std::filesystem::path& path, std::size_t limit, std::string& content,
                       std::string& why);

// Reading files from outside, in bounded memory: a file that is far larger
// than any real one of its kind (or a device that never ends) is refused, not
// read until the memory runs out.

// Opens `path` for reading; null with the reason, in a few words, when it is a
// directory or cannot be opened (the system's message).
std::FILE* OPEN_FOR_READING(const std::string& path, std::string& why);
// Reads the whole of `path` into `content` when it holds at most `limit`
// bytes. False with the reason, in a few words, when it is a directory, when
// it cannot be opened or read (the system's message), or when it holds more
// (it is then read no further than `limit` and a byte).
bool READ_BOUNDED_FILE(const std::string& path, std::size_t limit, std::string& content, std::string& why);

enum class LINE_READ { LINE, TOO_LONG, END, FAILED };
// Reads the next line of `file` (its '\n' taken off) into `line`: LINE, or
// TOO_LONG when it runs past `limit` bytes (`line` holds its first `limit`,
// the rest is passed over), END when nothing is left, FAILED on a read error.
// A last line without its '\n' is a line.
LINE_READ READ_LINE(std::FILE* file, std::string& line, std::size_t limit);
