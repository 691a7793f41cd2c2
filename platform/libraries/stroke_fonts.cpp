// The stroked fonts: measuring and drawing text from the linked Hershey glyphs.
//
// The Hershey Fonts were originally created by Dr. A. V. Hershey while working
// at the U. S. National Bureau of Standards. The format of the Font data in this
// distribution was originally created by James Hurt, Cognition, Inc., 900
// Technology Park Drive, Billerica, MA 01821.
#include "platform/libraries/stroke_fonts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/libraries/graph_numbers.h"
#include "platform/machine/machine.h"

namespace {

struct RATIO {
    int32_t NUM;
    int32_t DEN;
};

// Character sizes 1..10 as multiples of the normal size 4: the steps by which
// the stroked fonts of the period grew and shrank.
constexpr std::array<RATIO, STROKE_MAX_SIZE + 1> SIZE_SCALE = {{
    {1, 1},                                         // (unused)
    {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},         // sizes 1..5
    {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1},         // sizes 6..10
}};

// Pixels per font unit at the normal size. Hershey capitals are 21 units
// tall, so Triplex, Sans Serif and Gothic capitals stand 28 pixels high at
// size 4 and Small ones about 8: Small is the period's little font, meant
// for captions at sizes 4 and 5.
struct FONT_SCALE_ROW {
    uint16_t NUMBER;
    RATIO SCALE;
};
constexpr std::array<FONT_SCALE_ROW, 4> FONT_SCALE = {{
    {TRIPLEXFONT,   {4, 3}},
    {SMALLFONT,     {2, 5}},
    {SANSSERIFFONT, {4, 3}},
    {GOTHICFONT,    {4, 3}},
}};

constexpr std::array<const STROKE_FONT*, 4> LINKED_FONTS = {&TRIPLEX_FONT, &SMALL_FONT, &SANSSERIF_FONT,
                                                            &GOTHIC_FONT};
std::array<bool, GOTHICFONT + 1> REGISTERED{};

RATIO scale_of(const STROKE_FONT& font, uint16_t size) {
    size = std::clamp(size, STROKE_MIN_SIZE, STROKE_MAX_SIZE);
    RATIO base{1, 1};
    for (const FONT_SCALE_ROW& row : FONT_SCALE)
        if (row.NUMBER == font.NUMBER) base = row.SCALE;
    return {base.NUM * SIZE_SCALE[size].NUM, base.DEN * SIZE_SCALE[size].DEN};
}

// units * scale, rounded to the nearest pixel (halves go right and down),
// for negative units too: glyph strokes may stray past their bounds.
int32_t to_pixels(int32_t units, RATIO s) {
    int32_t twice = 2 * units * s.NUM + s.DEN;
    int32_t den = 2 * s.DEN;
    int32_t q = twice / den;
    if (twice % den != 0 && twice < 0) --q;
    return q;
}

const STROKE_GLYPH* glyph_of(const STROKE_FONT& font, unsigned char c) {
    if (c < STROKE_FIRST_CHAR || c > STROKE_LAST_CHAR) return nullptr;
    return &font.GLYPHS[c - STROKE_FIRST_CHAR];
}

// A glyph's advance in whole pixels: widths add up character by character.
int32_t advance_of(const STROKE_FONT& font, unsigned char c, RATIO s) {
    const STROKE_GLYPH* g = glyph_of(font, c);
    if (g == nullptr) g = glyph_of(font, ' ');
    return to_pixels(g->RIGHT - g->LEFT, s);
}

uint64_t plot(int32_t x, int32_t y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return 0;
    MACHINE.FRAMEBUFFER[static_cast<std::size_t>(y) * SCREEN_WIDTH + x] = colour;
    return 1;
}

uint64_t segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    uint64_t painted = 0;
    int32_t dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int32_t dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        painted += plot(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        int32_t e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
    return painted;
}

}  // namespace

const STROKE_FONT* STROKE_FONT_NUMBERED(uint16_t number) {
    for (const STROKE_FONT* f : LINKED_FONTS)
        if (f->NUMBER == number) return f;
    return nullptr;
}

int16_t STROKE_REGISTER(const STROKE_FONT* font) {
    for (const STROKE_FONT* f : LINKED_FONTS) {
        if (f == font) {
            REGISTERED[f->NUMBER] = true;
            return static_cast<int16_t>(f->NUMBER);
        }
    }
    return GRINVALIDFONT;
}

bool STROKE_REGISTERED(uint16_t number) { return number < REGISTERED.size() && REGISTERED[number]; }

namespace {
const RESET_WITH_MACHINE reset_with_machine{RESET_STEP::STROKE_FONTS, STROKE_RESET};
}  // namespace

void STROKE_RESET() { REGISTERED.fill(false); }

uint16_t STROKE_TEXTWIDTH(const STROKE_FONT& font, uint16_t size, std::string_view text) {
    const RATIO s = scale_of(font, size);
    int32_t width = 0;
    for (char c : text) width += advance_of(font, static_cast<unsigned char>(c), s);
    return static_cast<uint16_t>(width);
}

uint16_t STROKE_TEXTHEIGHT(const STROKE_FONT& font, uint16_t size) {
    return static_cast<uint16_t>(to_pixels(font.BOTTOM - font.TOP, scale_of(font, size)) + 1);
}

uint64_t STROKE_OUTTEXT(const STROKE_FONT& font, uint16_t size, uint16_t direction, int16_t x, int16_t y,
                        std::string_view text, uint8_t colour) {
    const RATIO s = scale_of(font, size);
    const int32_t last = STROKE_TEXTWIDTH(font, size, text) - 1;  // of the turned box, for vertical text
    uint64_t painted = 0;
    // A glyph starts where the measured width of the text before it ends, so
    // a string drawn in pieces, each at the end of the one before, draws the
    // same pixels as the whole string.
    int32_t origin = 0;  // pixels from the start of the string
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (const STROKE_GLYPH* g = glyph_of(font, c)) {
            int32_t last_x = 0, last_y = 0;
            for (uint16_t i = 0; i < g->COUNT; ++i) {
                const STROKE_VERTEX& v = font.VERTICES[g->FIRST + i];
                int32_t along = origin + to_pixels(v.X - g->LEFT, s);
                int32_t down = to_pixels(v.Y - font.TOP, s);
                int32_t px = direction == VERTDIR ? x + down : x + along;
                int32_t py = direction == VERTDIR ? y + last - along : y + down;
                if (v.DRAW) painted += segment(last_x, last_y, px, py, colour);
                last_x = px;
                last_y = py;
            }
        }
        origin += advance_of(font, c, s);
    }
    MACHINE_CHANGED();
    return painted;
}
