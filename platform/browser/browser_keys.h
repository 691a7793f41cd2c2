#pragma once
// From the page's keyboard and mouse events to the PC's key codes and mouse
// position. A key that types a character gives that character, so that the
// keyboard layout the player uses gives what he types; the keys that type none
// come by their name, each with the code the PC's BIOS gives it. Keys held with
// Ctrl or Cmd are left to the browser (reload, copy, close the tab). No
// Emscripten here, so that the mapping can be checked in a native build.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/machine/keys.h"

// What a keydown event says: `key` is the character typed or the key's name
// ("a", "A", "é", "Enter", "ArrowUp"); `code` its place on the keyboard.
struct PAGE_KEY_EVENT {
    std::string_view KEY;
    std::string_view CODE;
    bool SHIFT = false, CTRL = false, ALT = false, META = false;
};

enum class PAGE_COMMAND {
    NONE,
    TOGGLE_FULLSCREEN,  // Alt+Enter, as in the window
    NEXT_PACE,          // F11: normal, fast, unthrottled
};

// The page's own command for a key press, if the key is one of them.
PAGE_COMMAND PAGE_COMMAND_FOR(const PAGE_KEY_EVENT& event);

// The key codes the game gets for a key press: none for keys the game does not
// see (modifiers alone, dead keys, keys held with Ctrl or Cmd, F11 and F12).
// A character outside code page 437 becomes '?'.
std::vector<KEY_CODE> DOS_KEYS_FOR_EVENT(const PAGE_KEY_EVENT& event);

// The screen pixel under a point of the page, given where the screen's picture
// lies on the page (its left, top, width and height, in the page's units).
// Points beside the picture give the nearest pixel of its edge.
struct PAGE_POINT {
    int16_t X = 0, Y = 0;
};
PAGE_POINT PAGE_TO_SCREEN(double page_x, double page_y, double left, double top, double width, double height);
