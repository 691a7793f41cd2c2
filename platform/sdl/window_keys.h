#pragma once
// From the window's keyboard events to the PC's key codes. Printable
// characters come from the system's text input, so that the keyboard layout the
// player uses gives the characters he types; the keys that type no text come
// from their position on the keyboard, each with the code the PC's BIOS gives
// it. A few keys belong to the window itself and never reach the game.
// Only the window backend includes this header.
#include <SDL_keyboard.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/machine/keys.h"

enum class WINDOW_COMMAND {
    NONE,
    TOGGLE_FULLSCREEN,  // Alt+Enter
    SCREENSHOT,         // F12
    NEXT_PACE,          // F11: normal, fast, unthrottled
    SETTINGS,           // F10: the window's settings page
};

// The window's own command for a key press, if the key is one of them.
WINDOW_COMMAND WINDOW_COMMAND_FOR(SDL_Scancode scancode, uint16_t modifiers);

// The key code of a key that types no text (Enter, Esc, the function and
// cursor keys, the keypad with Num Lock off); nothing for keys whose
// characters arrive as text input, and for keys the PC had no code for.
std::optional<KEY_CODE> DOS_KEY_FOR(SDL_Scancode scancode, uint16_t modifiers);

// The key codes of typed text (UTF-8): one per character, in code page 437
// with the scan code of the key that types it on a US keyboard; characters
// with no code page 437 form become '?'.
std::vector<KEY_CODE> DOS_KEYS_FOR_TEXT(std::string_view utf8);
