// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "console/entry_fields.h"
#include "console/file_utils.h"
#include "platform/crt.h"

void READ_KEYSTROKE(char& KEY1, char& KEY2) { KEY1 = READKEY(); if (KEYPRESSED()) KEY2 = READKEY(); }
std::string READ_STRING(int16_t X, int16_t Y, int16_t NUM_ALPHA, const std::string& MSG) {
    WRITE_XY(X, Y, MSG + " ");
    std::string s;
    while (static_cast<int16_t>(s.size()) < NUM_ALPHA) {
        char c = READKEY();
        if (c == 13) break;
        if (c == 0) { READKEY(); continue; }
        if (c >= 32) { s += c; WRITE(c); }
    }
    return s;
}
int16_t READ_INTEGER(int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG) {
    std::string s = READ_STRING(X, Y, NUM_DIGITS, MSG);
    int16_t v = 0;
    for (char c : s) if (c >= '0' && c <= '9') v = static_cast<int16_t>(v * 10 + (c - '0'));
    return v;
}
