// Built only with SDL: the table is in its scan codes.
#ifdef VELMORIA_HAVE_SDL
#include "platform/sdl/window_keys.h"

#include <string>

#include "platform/machine/cp437.h"

namespace {

// Keys that type no text, by their place on the keyboard, with the names under
// which platform/machine/keys.h holds their codes.
struct KEY_ROW {
    SDL_Scancode SCANCODE;
    const char* NAME;
};
// Scan codes name places, so a layout that moves letters leaves these rows alone. Both Enter keys
// share one name and so give the game the same key.
constexpr KEY_ROW KEY_TABLE[] = {
    {SDL_SCANCODE_RETURN,    "Enter"},
    {SDL_SCANCODE_KP_ENTER,  "Enter"},
    {SDL_SCANCODE_ESCAPE,    "Esc"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB,       "Tab"},
    {SDL_SCANCODE_F1,        "F1"},
    {SDL_SCANCODE_F2,        "F2"},
    {SDL_SCANCODE_F3,        "F3"},
    {SDL_SCANCODE_F4,        "F4"},
    {SDL_SCANCODE_F5,        "F5"},
    {SDL_SCANCODE_F6,        "F6"},
    {SDL_SCANCODE_F7,        "F7"},
    {SDL_SCANCODE_F8,        "F8"},
    {SDL_SCANCODE_F9,        "F9"},
    {SDL_SCANCODE_F10,       "F10"},
    {SDL_SCANCODE_UP,        "Up"},
    {SDL_SCANCODE_DOWN,      "Down"},
    {SDL_SCANCODE_LEFT,      "Left"},
    {SDL_SCANCODE_RIGHT,     "Right"},
    {SDL_SCANCODE_HOME,      "Home"},
    {SDL_SCANCODE_END,       "End"},
    {SDL_SCANCODE_PAGEUP,    "PgUp"},
    {SDL_SCANCODE_PAGEDOWN,  "PgDn"},
    {SDL_SCANCODE_INSERT,    "Ins"},
    {SDL_SCANCODE_DELETE,    "Del"},
};

// The keypad's second labels, which it types with Num Lock off.
constexpr KEY_ROW KEYPAD_TABLE[] = {
    {SDL_SCANCODE_KP_8,      "Up"},
    {SDL_SCANCODE_KP_2,      "Down"},
    {SDL_SCANCODE_KP_4,      "Left"},
    {SDL_SCANCODE_KP_6,      "Right"},
    {SDL_SCANCODE_KP_7,      "Home"},
    {SDL_SCANCODE_KP_1,      "End"},
    {SDL_SCANCODE_KP_9,      "PgUp"},
    {SDL_SCANCODE_KP_3,      "PgDn"},
    {SDL_SCANCODE_KP_0,      "Ins"},
    {SDL_SCANCODE_KP_PERIOD, "Del"},
};

// Scans the half-open range from begin to end and stops at the first row that matches, so a scan
// code listed twice would only ever use its earlier row. The result is empty when no row matches.
std::optional<KEY_CODE> find(const KEY_ROW* begin, const KEY_ROW* end, SDL_Scancode scancode) {
    for (const KEY_ROW* row = begin; row != end; ++row)
        if (row->SCANCODE == scancode) return KEY_BY_NAME(row->NAME);
    return std::nullopt;
}

}  // namespace

// Looks at the key alone and keeps no state. DOS_KEY_FOR doesn't consult it and also answers for
// F10 and Alt+Enter, so it is up to the caller to ask here first if the window is to keep those
// keys.
WINDOW_COMMAND WINDOW_COMMAND_FOR(SDL_Scancode scancode, uint16_t modifiers) {
    if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT))
        return WINDOW_COMMAND::TOGGLE_FULLSCREEN;
    if (scancode == SDL_SCANCODE_F12) return WINDOW_COMMAND::SCREENSHOT;
    if (scancode == SDL_SCANCODE_F11) return WINDOW_COMMAND::NEXT_PACE;
    // Only Alt, Ctrl and Shift count: F10 with Num Lock or Caps Lock on still opens the settings,
    // while Shift+F10 gives NONE.
    if (scancode == SDL_SCANCODE_F10 && !(modifiers & (KMOD_ALT | KMOD_CTRL | KMOD_SHIFT))) return WINDOW_COMMAND::SETTINGS;
    return WINDOW_COMMAND::NONE;
}

std::optional<KEY_CODE> DOS_KEY_FOR(SDL_Scancode scancode, uint16_t modifiers) {
    // Must come before the table search, whose Tab row ignores modifiers and would return plain
    // Tab.
    if (scancode == SDL_SCANCODE_TAB && (modifiers & KMOD_SHIFT)) {  // back tab: the Tab key's scan code alone
        if (auto tab = KEY_BY_NAME("Tab")) return KEY_CODE{0, tab->SCAN};
    }
    if (auto key = find(std::begin(KEY_TABLE), std::end(KEY_TABLE), scancode)) return key;
    // With Num Lock off, keypad 8 gives Up; with it on, the result is empty, as the key then types
    // a digit.
    if (!(modifiers & KMOD_NUM)) return find(std::begin(KEYPAD_TABLE), std::end(KEYPAD_TABLE), scancode);
    return std::nullopt;
}

std::vector<KEY_CODE> DOS_KEYS_FOR_TEXT(std::string_view utf8) {
    std::vector<KEY_CODE> keys;
    // The cast keeps codes above 127 positive: é is 0x82 in CP437, which a signed char holds as
    // -126 and the cast turns back into 130.
    for (char c : UTF8_TO_CP437(utf8)) keys.push_back(KEY_FOR_CHARACTER(static_cast<uint8_t>(c)));
    return keys;
}

#endif
