#pragma once
// Key codes of the PC keyboard as the BIOS delivers them: a character and a
// scan code. Extended keys have character 0; the console then hands out 0
// followed by the scan code.
#include <cstdint>
#include <optional>
#include <string_view>

struct KEY_CODE {
    uint8_t CHARACTER;
    uint8_t SCAN;
};

// Named keys, as the headless scripts name them: Enter, Esc, Backspace, Tab,
// Space, F1..F10, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del
// (case-blind).
std::optional<KEY_CODE> KEY_BY_NAME(std::string_view name);
// The name of a key, when it is one of the named keys with exactly this code.
std::optional<std::string_view> NAME_OF_KEY(KEY_CODE key);
// A typed character with the scan code of the key that gives it on a US keyboard.
KEY_CODE KEY_FOR_CHARACTER(uint8_t c);
