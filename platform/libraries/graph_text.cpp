// The graphics library's text: the text style, the default font and the stroked ones.
#include "platform/libraries/graph.h"

#include <algorithm>
#include <string_view>

#include "platform/libraries/crt.h"
#include "platform/libraries/graph_glyphs.h"
#include "platform/libraries/graph_state.h"
#include "platform/libraries/stroke_fonts.h"
#include "platform/machine/fonts.h"
#include "platform/machine/machine.h"
#include "platform/machine/pixel_rows.h"

using namespace graph_detail;

namespace {

// A default-font glyph pixel by pixel, at any size and direction and clipped
// to the screen: character `i` of a text of `length` at (x, y).
void draw_glyph_pixelwise(const uint8_t* glyph, int x, int y, int i, int length, int scale) {
    for (int gy = 0; gy < 8; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
            if (!(glyph[gy] & (0x80 >> gx))) continue;  // only the glyph's own pixels
            // Vertical text reads upwards: the glyph turned a quarter left.
            int px = state.direction == HORIZDIR ? x + (i * 8 + gx) * scale : x + gy * scale;
            int py = state.direction == HORIZDIR ? y + gy * scale : y + ((length - i) * 8 - 1 - gx) * scale;
            for (int by = 0; by < scale; ++by)
                for (int bx = 0; bx < scale; ++bx)
                    if (on_screen(px + bx, py + by)) pixel(px + bx, py + by) = state.colour;
        }
    }
}

}  // namespace

void SETTEXTSTYLE(uint16_t font, uint16_t direction, uint16_t char_size) {
    if (font > GOTHICFONT) {
        state.result = GRINVALIDFONTNUM;
        return;
    }
    if (font != DEFAULTFONT && !STROKE_REGISTERED(font)) {
        state.result = GRFONTNOTFOUND;  // no font files: a font must be registered
        return;
    }
    state.font = font;
    state.direction = direction == VERTDIR ? VERTDIR : HORIZDIR;
    state.char_size = static_cast<uint16_t>(std::clamp<int>(char_size, 1, 10));
    NOTE_TEXT_STYLE();
}

namespace {

// Text in a stroked font, or in the default font scaled, upright or partly off the screen.
[[gnu::noinline]] void outtext_otherwise(int16_t x, int16_t y, std::string_view text) {
    if (const STROKE_FONT* f = stroke_font()) {
        uint64_t painted = STROKE_OUTTEXT(*f, state.char_size, state.direction, x, y, text, state.colour);
        CONSOLE_CELLS_OVERDRAWN(0, SCREEN_HEIGHT - 1);  // strokes reach beyond the text's box
        MACHINE_CHARGE_WORK(WORK::GRAPH_TEXT_CALL);
        MACHINE_CHARGE_WORK(WORK::LINE_PIXEL, painted);
        MACHINE_CHANGED();
        return;
    }
    const int scale = text_scale();
    const int length = static_cast<int>(text.size());
    const bool by_rows = scale == 1 && state.direction == HORIZDIR && y >= 0 && y + 8 <= SCREEN_HEIGHT;
    const uint64_t colour = state.colour * EACH_PIXEL;
    uint64_t cell_pixels = 0;
    for (int i = 0; i < length; ++i) {
        const uint8_t* glyph = FONT_8X8[static_cast<uint8_t>(text[i])];
        const int left = x + i * 8;
        if (by_rows && left >= 0 && left + 8 <= SCREEN_WIDTH) {
            uint8_t* p = &pixel(left, y);
            for (int gy = 0; gy < 8; ++gy, p += SCREEN_WIDTH) {
                const uint64_t mask = ROW_MASKS[glyph[gy]];  // only the glyph's own pixels
                STORE_PIXELS(p, (LOAD_PIXELS(p) & ~mask) | (colour & mask));
            }
        } else {
            draw_glyph_pixelwise(glyph, x, y, i, length, scale);
        }
        cell_pixels += static_cast<uint64_t>(64 * scale * scale);
    }
    if (state.direction == HORIZDIR)
        CONSOLE_CELLS_OVERDRAWN(y, y + 8 * scale - 1);
    else
        CONSOLE_CELLS_OVERDRAWN(0, SCREEN_HEIGHT - 1);
    MACHINE_CHARGE_WORK(WORK::GRAPH_TEXT_CALL);
    MACHINE_CHARGE_WORK(WORK::GRAPH_TEXT_PIXEL, cell_pixels);
    MACHINE_CHANGED();
}

}  // namespace

void OUTTEXTXY(int16_t x, int16_t y, std::string_view text) {
    if (!graphics_on()) return;
    const int length = static_cast<int>(text.size());
    if (state.font == DEFAULTFONT && state.char_size <= 1 && state.direction == HORIZDIR && x >= 0 && y >= 0 &&
        x + 8 * length <= SCREEN_WIDTH && y + 8 <= SCREEN_HEIGHT) {
        // A map figure's number: the default font at size 1, the whole text on the screen.
        draw_text_by_rows(&pixel(x, y), text, state.colour);
        CONSOLE_CELLS_OVERDRAWN(y, y + 7);
        MACHINE_CHARGE_WORK(WORK::GRAPH_TEXT_CALL);
        MACHINE_CHARGE_WORK(WORK::GRAPH_TEXT_PIXEL, 64 * static_cast<uint64_t>(length));
        MACHINE_CHANGED();
        return;
    }
    outtext_otherwise(x, y, text);
}

int16_t REGISTERBGIFONT(const STROKE_FONT* font) {
    int16_t number = STROKE_REGISTER(font);
    if (number < 0) state.result = number;
    return number;
}
