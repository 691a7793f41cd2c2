// Key codes of the PC keyboard.
#include "platform/machine/keys.h"

#include <array>
#include <cctype>

namespace {

struct NAMED_KEY {
    std::string_view NAME;
    uint8_t CHARACTER;
    uint8_t SCAN;
};

// name          character  scan code
constexpr std::array<NAMED_KEY, 26> NAMED_KEYS = {{
    {"Enter",     13, 0x1C},
    {"Esc",       27, 0x01},
    {"Backspace",  8, 0x0E},
    {"Tab",        9, 0x0F},
    {"Space",     32, 0x39},
    {"F1",         0, 0x3B},
    {"F2",         0, 0x3C},
    {"F3",         0, 0x3D},
    {"F4",         0, 0x3E},
    {"F5",         0, 0x3F},
    {"F6",         0, 0x40},
    {"F7",         0, 0x41},
    {"F8",         0, 0x42},
    {"F9",         0, 0x43},
    {"F10",        0, 0x44},
    {"Up",         0, 0x48},
    {"Down",       0, 0x50},
    {"Left",       0, 0x4B},
    {"Right",      0, 0x4D},
    {"Home",       0, 0x47},
    {"End",        0, 0x4F},
    {"PgUp",       0, 0x49},
    {"PgDn",       0, 0x51},
    {"Ins",        0, 0x52},
    {"Del",        0, 0x53},
    {"Escape",    27, 0x01},
}};

// Scan codes of the US keyboard for the characters 32..126 (shifted or not).
constexpr std::array<uint8_t, 95> PRINTABLE_SCANS = {
    // sp    !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

std::optional<KEY_CODE> KEY_BY_NAME(std::string_view name) {
    for (const NAMED_KEY& k : NAMED_KEYS)
        if (same_name(k.NAME, name)) return KEY_CODE{k.CHARACTER, k.SCAN};
    return std::nullopt;
}

std::optional<std::string_view> NAME_OF_KEY(KEY_CODE key) {
    for (const NAMED_KEY& k : NAMED_KEYS)
        if (k.CHARACTER == key.CHARACTER && k.SCAN == key.SCAN) return k.NAME;
    return std::nullopt;
}

KEY_CODE KEY_FOR_CHARACTER(uint8_t c) {
    if (c >= 32 && c <= 126) return {c, PRINTABLE_SCANS[c - 32]};
    switch (c) {
        case 13: return {c, 0x1C};
        case 27: return {c, 0x01};
        case 8: return {c, 0x0E};
        case 9: return {c, 0x0F};
        default: break;
    }
    if (c >= 1 && c <= 26) return {c, PRINTABLE_SCANS['a' + c - 1 - 32]};  // Ctrl+letter
    return {c, 0};  // typed on the numeric pad with Alt: no key of its own
}
