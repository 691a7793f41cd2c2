#include "display/typed_keys.h"

#include "console/file_utils.h"
#include "display/figures.h"
#include "display/icons.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "platform/libraries/crt.h"

namespace {

constexpr char BACKSPACE = 8;
constexpr char ENTER = 13;
constexpr std::size_t REGION_DIGITS = 2;

// The digits typed so far, after the prompt; a blank covers one just erased.
void echo(const TYPED_REGION& typed, const std::string& MSG) {
    // Never into the last column, where writing would scroll the screen.
    if (MSG.size() + 2 + REGION_DIGITS + 1 > 80) return;
    WRITE_XY(static_cast<int16_t>(MSG.size() + 2), 25, typed.DIGITS + " ");
    GOTOXY(static_cast<int16_t>(MSG.size() + 2 + typed.DIGITS.size()), 25);
}

}  // namespace

uint16_t GET_ICON_OR_KEY(char& CH, char& CH2) {
    for (;;) {
        const uint16_t icon = SCAN_FOR_ICON();
        if (icon >= 1 && icon <= BAR_ICONS) return icon;
        if (KEY_WAITING()) {
            CH = READKEY();
            CH2 = CH == 0 ? READKEY() : 0;
            return 0;
        }
    }
}

bool TAKE_TYPED_REGION(TYPED_REGION& typed, const std::string& MSG, uint16_t& REGION) {
    if (!KEY_WAITING()) return false;
    const char ch = READKEY();
    if (ch == 0) {
        READKEY();  // an extended key means nothing here
        return false;
    }
    if (ch == BACKSPACE) {
        if (!typed.DIGITS.empty()) typed.DIGITS.pop_back();
        echo(typed, MSG);
        return false;
    }
    if (ch >= '0' && ch <= '9') {
        if (!typed.NUMBERS_SHOWN) {
            // As at the keyboard's prompt, the map shows the numbers to type.
            SHOW_MAP_REGIONS();
            typed.NUMBERS_SHOWN = true;
        }
        typed.DIGITS += ch;
        echo(typed, MSG);
        if (typed.DIGITS.size() < REGION_DIGITS) return false;
    } else if (ch != ENTER) {
        return false;
    }
    const int number = typed.DIGITS.empty() ? 0 : std::stoi(typed.DIGITS);
    typed.DIGITS.clear();
    echo(typed, MSG);
    REGION = number == 0 ? POINTER_EXIT : number <= MAX_REG ? static_cast<uint16_t>(number) : 0;
    return true;
}

void END_TYPED_REGION(TYPED_REGION& typed) {
    if (typed.NUMBERS_SHOWN) UPDATE_MAP_FIGURES();
    typed.NUMBERS_SHOWN = false;
    typed.DIGITS.clear();
}
