#pragma once
// The host's own file services that the DOS stand-in and the tools share:
// flushing what was written down to the disk, so that a power cut after a
// rename finds the new file whole, or the old one; reading outside files in
// bounded memory.
#include <cstdio>
#include <filesystem>
#include <string>

// Flushes the stream's buffer and asks the disk to keep its data. False when
// either fails.
bool SYNC_FILE(std::FILE* file);
// Asks the disk to keep the folder that holds `file` as it is now: its entries,
// and so a rename into it. False when the folder cannot be opened or synced.
bool SYNC_FOLDER_OF(const std::filesystem::path& file);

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
