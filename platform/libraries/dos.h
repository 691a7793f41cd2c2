#pragma once
// DOS services: software interrupts, record files and text files with DOS
// error numbers, and the directory search. File names are matched case-blind in the current
// directory, as on DOS.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/registers.h"

// A software interrupt: 10h the video BIOS (platform/machine/video_bios.h), 33h the
// mouse driver (platform/machine/mouse_driver.h); any other does nothing.
void INTR(uint8_t interrupt, REGISTERS& regs);

// --- I/O error numbers
constexpr int16_t IO_FILE_NOT_FOUND = 2;
constexpr int16_t IO_PATH_NOT_FOUND = 3;
constexpr int16_t IO_TOO_MANY_FILES = 4;
constexpr int16_t IO_ACCESS_DENIED = 5;
constexpr int16_t IO_FILE_EXISTS = 80;
constexpr int16_t IO_DISK_READ_ERROR = 100;   // read past the end
constexpr int16_t IO_DISK_WRITE_ERROR = 101;  // disk full
constexpr int16_t IO_FILE_NOT_ASSIGNED = 102;
constexpr int16_t IO_FILE_NOT_OPEN = 103;

// The access RESET asks for: 0 read only, 1 write only, 2 read and write (default).
// A file without write permission counts as marked read-only, and opening it for
// writing gives 5 (access denied), as on DOS.
extern uint8_t FILEMODE;

// A typed file of fixed-size records. Errors are pending until IORESULT is
// called, and while one is pending every further operation does nothing.
// A failed read leaves the record as it was.
struct DOS_FILE {
    std::string NAME;
    std::FILE* HANDLE = nullptr;
    uint16_t RECORD_SIZE = 128;
    uint8_t MODE = 2;  // the FILEMODE it was opened with (REWRITE: 2)
    uint8_t LAST_OP = 0;  // private: 1 read, 2 write (the stream must be repositioned between them)
    ~DOS_FILE();
};
void ASSIGN(DOS_FILE& f, std::string_view name);
void RESET(DOS_FILE& f, uint16_t record_size);    // open an existing file
void REWRITE(DOS_FILE& f, uint16_t record_size);  // create or truncate
// DOS Create New File: creates the file for reading and writing, failing with 80
// (file exists) when any entry of that name is there already, whoever made it.
void CREATE_NEW(DOS_FILE& f, uint16_t record_size);
void SEEK(DOS_FILE& f, int32_t record);
void READ_RECORD(DOS_FILE& f, void* record);        // a short record is error 100
// Up to `count` whole records at once, for a file read straight through (Turbo
// Pascal's BlockRead): how many were read. It stops short with no error: the
// next READ_RECORD then fails just as it would have, or reads what is left.
int32_t READ_RECORDS(DOS_FILE& f, void* records, int32_t count);
void WRITE_RECORD(DOS_FILE& f, const void* record);
int32_t FILESIZE(DOS_FILE& f);  // in records
void CLOSE(DOS_FILE& f);
int16_t IORESULT();  // the pending error number, 0 for none; clears it
// DOS Rename, except that a file already called `new_name` is replaced in the
// same step (the host's rename), so that a file rewritten through a temporary
// copy is never missing. DOS Erase. Both close the file first if it is open.
void RENAME(DOS_FILE& f, std::string_view new_name);
void ERASE(DOS_FILE& f);
// DOS Commit File: what was written to the open file goes to the disk itself,
// not only to the system's buffers, so that a power cut after it finds the
// bytes there (error 101 when the disk refuses, 103 when the file is not open).
// In the browser, whose page stores the folder itself when the program waits,
// both commits leave the rest to the page.
void COMMIT(DOS_FILE& f);
// The same for the folder that holds `name`: its entries as they stand, a
// RENAME into it among them. Error 101 when the folder cannot be opened or
// kept; some hosts refuse to open a folder that can still be written to.
void COMMIT_FOLDER(std::string_view name);
// Test hook, called with "COMMIT name", "COMMIT FOLDER name" or "RENAME from to"
// before the step is carried out: false makes the step fail as the disk would
// (101, or 5 for a rename). None (the default, restored by DOS_RESET) lets all pass.
void DOS_SET_DISK_HOOK(std::function<bool(const std::string& step)> hook);
// Test hook: the bytes the disk still takes. A record write that does not fit
// writes what fits and fails with 101 (disk full). Negative: no limit, the
// default that DOS_RESET restores.
void DOS_SET_DISK_SPACE(int64_t bytes);

// A text file read line by line (RESET opens it read-only). Ctrl-Z (26) ends the
// text as the file's end does.
struct DOS_TEXT {
    std::string NAME;
    std::FILE* HANDLE = nullptr;
    ~DOS_TEXT();
};
void ASSIGN(DOS_TEXT& f, std::string_view name);
void RESET(DOS_TEXT& f);
void READLN(DOS_TEXT& f, std::string& line);  // line end CR LF or LF, stripped
bool AT_EOF(DOS_TEXT& f);
void CLOSE(DOS_TEXT& f);

// --- Directory search
constexpr uint8_t READONLY = 0x01;
constexpr uint8_t HIDDEN = 0x02;
constexpr uint8_t SYSFILE = 0x04;
constexpr uint8_t VOLUMEID = 0x08;
constexpr uint8_t DIRECTORY = 0x10;
constexpr uint8_t ARCHIVE = 0x20;
constexpr uint8_t ANYFILE = 0x3F;

struct SEARCHREC {
    uint8_t ATTR = 0;
    int32_t SIZE = 0;
    std::string NAME;  // as stored, at most 12 characters
    // private to the search
    std::string PATTERN;
    uint8_t WANTED = 0;
    std::size_t NEXT_INDEX = 0;
    struct ENTRY {
        std::string NAME;
        uint8_t ATTR;
        int32_t SIZE;
    };
    std::vector<ENTRY> FOUND;  // the matches, taken when FINDFIRST runs
};
constexpr int16_t DOS_NO_MORE_FILES = 18;
extern int16_t DOSERROR;  // 0 found, 3 path not found, 18 no more files
// Mask: DOS wildcards * and ?, matched case-blind against names in the current
// directory (or the directory the mask names) with the 8.3 rules: name and
// extension are matched apart, "*" ends a part, "?" stands for one character or
// none at a part's end; a mask without a dot finds names without an extension.
// Only names of the 8.3 form are seen. Attribute 0 finds ordinary files only
// (read-only ones included); HIDDEN, SYSFILE and DIRECTORY widen the search
// (names starting with '.' count as hidden). The names come sorted by name,
// ignoring case, so that a listing does not depend on the file system's order.
void FINDFIRST(std::string_view mask, uint8_t attr, SEARCHREC& s);
void FINDNEXT(SEARCHREC& s);

// Resolves a DOS name to the entry of the current directory that it means,
// ignoring case; the name itself when none matches (for creating). A name with
// a directory part (/ or \) is looked up in that directory the same way.
std::string DOS_RESOLVE_NAME(std::string_view name);
// Whether a DOS mask matches a name, by the rules of FINDFIRST.
bool DOS_MASK_MATCHES(std::string_view mask, std::string_view name);

// The folder of the shipped data files, searched as DOS's APPEND searched its
// folders: a plain name that the current directory does not hold is opened from
// there, for reading only, and directory searches of the current directory list
// its files too (marked read-only). Files are never created or written there.
// Empty (the default, kept by DOS_RESET) for none.
void DOS_SET_DATA_DIR(std::string_view dir);
// The data folder's copy of a plain name the current directory does not hold,
// or empty. Only ordinary files are taken from there, never a directory.
std::string DOS_SHIPPED_COPY(std::string_view name);

// DOS defaults: FILEMODE 2, no pending error (part of MACHINE_RESET).
void DOS_RESET();
