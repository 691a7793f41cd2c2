// Value-returning entry fields. They write only through the console's
// cursor-addressed output, so they work on the map screen's message line too.
#include "console/entry_fields.h"

#include "console/field_keys.h"
#include "console/file_utils.h"
#include "platform/libraries/crt.h"

// An extended key is 0 and then its scan code. Only after a 0 is the next
// character taken as part of the same key: a key typed ahead stays waiting
// for whoever reads next instead of being swallowed with the one before it.
void READ_KEYSTROKE(char& KEY1, char& KEY2) {
    KEY1 = READKEY();
    if (KEY1 == 0 && KEYPRESSED()) KEY2 = READKEY();
}

bool ESC_LEAVES_FIELDS = false;
bool FIELD_LEFT = false;

namespace {

// The field of both kinds: prompt, a blank column, then N columns in which
// the typing is echoed in colour 14. Ends on Enter or on the N-th character.
std::string ENTER_FIELD(int16_t X, int16_t Y, int16_t N, const std::string& MSG, bool number) {
    int16_t CURRENT_X, CURRENT_Y;
    SAVE_CURSOR(CURRENT_X, CURRENT_Y);
    WRITE_XY(X, Y, MSG);
    const int16_t INPUT_X = static_cast<int16_t>(X + MSG.size() + 1);
    WRITE(std::string(static_cast<std::size_t>(N + 1), ' '));

    TEXTCOLOR(14);
    GOTOXY(INPUT_X, Y);
    std::string typed;
    int16_t CURRENT_POS = 1;
    bool FINISHED = false;
    FIELD_LEFT = false;
    while (CURRENT_POS <= N && !FINISHED) {
        char key;
        bool CONTROL;
        do {
            CONTROL = READ_KEY(key);
        } while (CONTROL || !(ACCEPTED(key, number) || (ESC_LEAVES_FIELDS && key == ESC)));

        if (key == ESC) {
            FIELD_LEFT = true;
            typed.clear();
            break;
        }
        if (key == ENTER) {
            FINISHED = true;
            // An empty number field reads as 0, and says so.
            if (number && CURRENT_POS == 1) {
                WRITE('0');
                typed.assign(1, '0');  // not = "0": GCC 12 warns falsely of an overlapping copy there
                ++CURRENT_POS;
            }
        } else if (key == BACKSPACE) {
            if (CURRENT_POS > 1) {
                --CURRENT_POS;
                typed.resize(static_cast<std::size_t>(CURRENT_POS - 1));
                GOTOXY(static_cast<int16_t>(INPUT_X + CURRENT_POS - 1), Y);
                WRITE(' ');
                GOTOXY(static_cast<int16_t>(INPUT_X + CURRENT_POS - 1), Y);
            }
        } else {
            WRITE(key);
            typed += key;
            ++CURRENT_POS;
        }
    }
    GOTOXY(CURRENT_X, CURRENT_Y);
    TEXTCOLOR(15);
    return typed;
}

}  // namespace

int16_t READ_INTEGER(int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG) {
    int32_t value = 0;
    for (char c : ENTER_FIELD(X, Y, NUM_DIGITS, MSG, true)) {
        value = value * 10 + (c - '0');
        if (value > INT16_MAX) value = INT16_MAX;
    }
    return static_cast<int16_t>(value);
}

std::string READ_STRING(int16_t X, int16_t Y, int16_t NUM_ALPHA, const std::string& MSG) {
    return ENTER_FIELD(X, Y, NUM_ALPHA, MSG, false);
}
