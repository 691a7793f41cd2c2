#include "platform/browser/browser_keys.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/machine/cp437.h"
#include "platform/machine/machine.h"

namespace {

// Keys that type no character, by the name the page gives them, with the
// names under which platform/machine/keys.h holds their codes. The keypad with Num
// Lock off is named after its second labels ("ArrowUp" for 8), so it needs
// no table of its own.
struct NAMED {
    std::string_view PAGE_NAME;
    std::string_view PC_NAME;
};
constexpr NAMED NAMED_KEYS[] = {
    {"Enter", "Enter"},   {"Escape", "Esc"},   {"Backspace", "Backspace"}, {"Tab", "Tab"},
    {"F1", "F1"},         {"F2", "F2"},        {"F3", "F3"},               {"F4", "F4"},
    {"F5", "F5"},         {"F6", "F6"},        {"F7", "F7"},               {"F8", "F8"},
    {"F9", "F9"},         {"F10", "F10"},      {"ArrowUp", "Up"},          {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"}, {"ArrowRight", "Right"}, {"Home", "Home"},      {"End", "End"},
    {"PageUp", "PgUp"},   {"PageDown", "PgDn"}, {"Insert", "Ins"},         {"Delete", "Del"},
};

// One Unicode character in UTF-8: the key types it.
bool one_character(std::string_view key) {
    if (key.empty()) return false;
    const unsigned char lead = static_cast<unsigned char>(key[0]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    return length != 0 && length == key.size();
}

}  // namespace

PAGE_COMMAND PAGE_COMMAND_FOR(const PAGE_KEY_EVENT& event) {
    if (event.KEY == "Enter" && event.ALT && !event.CTRL && !event.META) return PAGE_COMMAND::TOGGLE_FULLSCREEN;
    if (event.KEY == "F11" && !event.CTRL && !event.ALT && !event.META) return PAGE_COMMAND::NEXT_PACE;
    return PAGE_COMMAND::NONE;
}

std::vector<KEY_CODE> DOS_KEYS_FOR_EVENT(const PAGE_KEY_EVENT& event) {
    std::vector<KEY_CODE> keys;
    // Ctrl alone or Cmd: a shortcut of the browser's. Ctrl with Alt is AltGr on
    // many layouts, which types characters.
    if (event.META || (event.CTRL && !event.ALT)) return keys;
    if (PAGE_COMMAND_FOR(event) != PAGE_COMMAND::NONE) return keys;
    if (event.KEY == "Tab" && event.SHIFT) {  // back tab: the Tab key's scan code alone
        if (auto tab = KEY_BY_NAME("Tab")) keys.push_back({0, tab->SCAN});
        return keys;
    }
    for (const NAMED& named : NAMED_KEYS) {
        if (event.KEY == named.PAGE_NAME) {
            if (auto key = KEY_BY_NAME(named.PC_NAME)) keys.push_back(*key);
            return keys;
        }
    }
    if (!one_character(event.KEY)) return keys;  // Shift, Dead, Unidentified, F12, ...
    for (char c : UTF8_TO_CP437(event.KEY)) keys.push_back(KEY_FOR_CHARACTER(static_cast<uint8_t>(c)));
    return keys;
}

PAGE_POINT PAGE_TO_SCREEN(double page_x, double page_y, double left, double top, double width, double height) {
    if (!(width > 0) || !(height > 0)) return {};
    auto map = [](double v, double origin, double extent, int pixels) {
        double p = std::floor((v - origin) * pixels / extent);
        if (!(p >= 0)) p = 0;  // NaN too
        return static_cast<int16_t>(std::min(p, static_cast<double>(pixels - 1)));
    };
    return {map(page_x, left, width, SCREEN_WIDTH), map(page_y, top, height, SCREEN_HEIGHT)};
}
