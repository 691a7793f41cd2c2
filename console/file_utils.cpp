// File name check, directory listing, file test, and the two text helpers.
#include "console/file_utils.h"

#include <sys/stat.h>

#include "console/scrnout.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/dos.h"

namespace {

char UPCASE(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool LETTER_OR_DIGIT(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

constexpr int MAX_LISTED = 60;  // four columns of fifteen

}  // namespace

// A space ends the name and what follows it is dropped; any other bad
// character fails the name, but the scan goes on upper-casing the rest.
bool FILENAME_OK(std::string& S) {
    if (S.empty() || S.size() > 8) return false;
    char first = UPCASE(S[0]);
    if (first < 'A' || first > 'Z') return false;
    bool ok = true;
    for (std::size_t i = 0; i < S.size(); ++i) {
        if (S[i] == ' ') {
            S.resize(i);
            break;
        }
        char c = UPCASE(S[i]);
        if (LETTER_OR_DIGIT(c)) S[i] = c;
        else ok = false;
    }
    return ok;
}

void SHOW_FILES(const std::string& MASK, const std::string& SCREEN_NAME) {
    SCREEN_FRAME(SCREEN_NAME);
    SEARCHREC entry;
    int i = 0;
    FINDFIRST(MASK, 0, entry);
    while (DOSERROR == 0 && i < MAX_LISTED) {
        WRITE_XY(static_cast<int16_t>((i / 15) * 19 + 5), static_cast<int16_t>(i % 15 + 4), entry.NAME);
        ++i;
        FINDNEXT(entry);
    }
    if (i == 0) WRITE_XY(5, 4, "No Files Found.");
}

bool FILE_EXISTS(const std::string& FILENAME) { return SCRNOUT::FILE_EXISTS(FILENAME); }

bool PLAIN_FILE_NAME(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

bool PLAIN_REGULAR_FILE(const std::string& name) {
    if (!PLAIN_FILE_NAME(name)) return false;
    struct stat st{};
    if (stat(DOS_RESOLVE_NAME(name).c_str(), &st) == 0) return S_ISREG(st.st_mode);
    // A file the game ships (the map picture of World 1990) is read from the
    // data folder when the player's folder has no copy of its own.
    return !DOS_SHIPPED_COPY(name).empty();
}

void WRITE_XY(int16_t X, int16_t Y, const std::string& MSG) {
    GOTOXY(X, Y);
    WRITE(MSG);
}

std::string INT_STR(int32_t INT) { return std::to_string(INT); }
