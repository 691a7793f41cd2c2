#pragma once
// The graphics library's stroked fonts: Triplex, Small, Sans Serif and Gothic,
// drawn as line segments at character sizes 1..10. The glyphs are Hershey fonts
// converted at build time (tools/hershey2cpp.cpp) and linked into the program,
// so a font is registered from memory and no font file is read at run time.
//
// Glyph coordinates are font units with y growing downwards. Size 4 is the
// normal size; the other sizes scale it as the stroked fonts of the period did.
#include <cstdint>
#include <string_view>

#include "platform/libraries/graph_numbers.h"

struct STROKE_VERTEX {
    int8_t X;
    int8_t Y;
    uint8_t DRAW;  // 1: a line from the previous vertex; 0: the pen moves up to here
};

struct STROKE_GLYPH {
    int8_t LEFT;     // the glyph's advance runs from LEFT to RIGHT
    int8_t RIGHT;
    uint16_t FIRST;  // its vertices in the font's table
    uint16_t COUNT;
};

constexpr uint8_t STROKE_FIRST_CHAR = 32;
constexpr uint8_t STROKE_LAST_CHAR = 126;
constexpr uint16_t STROKE_MIN_SIZE = 1;
constexpr uint16_t STROKE_MAX_SIZE = 10;
constexpr uint16_t STROKE_NORMAL_SIZE = 4;

struct STROKE_FONT {
    const char* NAME;
    uint16_t NUMBER;   // TRIPLEXFONT .. GOTHICFONT
    int8_t TOP;        // top of the letters and digits
    int8_t BASELINE;
    int8_t BOTTOM;     // foot of the descenders
    const STROKE_GLYPH* GLYPHS;  // characters STROKE_FIRST_CHAR..STROKE_LAST_CHAR
    const STROKE_VERTEX* VERTICES;
};

// The four fonts linked into the program, TRIPLEX_FONT .. GOTHIC_FONT, are
// declared in platform/libraries/graph.h and generated from the Hershey files.

// The linked font with this number (1..4), or null.
const STROKE_FONT* STROKE_FONT_NUMBERED(uint16_t number);
// Registers a linked font: its number, or GRINVALIDFONT when the pointer is
// none of the linked fonts. Registering twice is harmless.
int16_t STROKE_REGISTER(const STROKE_FONT* font);
bool STROKE_REGISTERED(uint16_t number);
// Forgets every registration (part of MACHINE_RESET).
void STROKE_RESET();

// Sizes outside 1..10 are taken as the nearest of them. A character without a
// glyph takes the room of a space and draws nothing.
//
// Width: the sum of the glyphs' advances, each in whole pixels, so text drawn
// in pieces, each piece at the measured end of the one before, draws exactly
// the pixels of the whole text. Height: the font's body from the top of
// the capitals to the foot of the descenders, in pixel rows; text drawn at y
// lies on rows y .. y + height - 1 (only brackets and accents rise above).
uint16_t STROKE_TEXTWIDTH(const STROKE_FONT& font, uint16_t size, std::string_view text);
uint16_t STROKE_TEXTHEIGHT(const STROKE_FONT& font, uint16_t size);
// Draws the text with the top-left corner of its body at (x, y) into the
// framebuffer, clipped to the screen; returns the pixels painted. Vertical
// text (direction 1) is turned a quarter left, reading upwards, with (x, y)
// the top-left corner of the turned box, as the default font does it.
uint64_t STROKE_OUTTEXT(const STROKE_FONT& font, uint16_t size, uint16_t direction, int16_t x, int16_t y,
                    std::string_view text, uint8_t colour);
