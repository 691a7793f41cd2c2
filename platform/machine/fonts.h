#pragma once
// Bitmap fonts of code page 437, made at build time from Debian's console fonts:
// the 8x14 font of the console cells and the 8x8 default graphics font.
// Each row is one byte, leftmost pixel in the high bit.
#include <cstdint>

extern const uint8_t FONT_8X14[256][14];
extern const uint8_t FONT_8X8[256][8];
