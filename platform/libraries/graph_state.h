#pragma once
// What the graphics library's parts share behind graph.h: its state, and the
// screen's pixels as they address them. Not for the library's callers.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/libraries/graph_numbers.h"
#include "platform/libraries/stroke_fonts.h"
#include "platform/machine/machine.h"

namespace graph_detail {

struct GRAPH_STATE {
    int16_t result = GROK;
    int16_t fail_next_init = GROK;
    uint8_t colour = 15;
    uint16_t fill_pattern = SOLIDFILL;
    uint8_t fill_colour = 15;
    uint16_t font = DEFAULTFONT;
    uint16_t direction = HORIZDIR;
    uint16_t char_size = 1;
    uint8_t text_mode_before = VIDEO_MODE_TEXT_COLOUR;
    // The image the last PUTIMAGE put wholly on the screen with NORMALPUT, and the
    // frame it left: while nothing else has been drawn, the screen under its box
    // holds exactly that image, and GETIMAGE of the box need not read it again.
    // A map figure's number taken off and put on again does just that. The image
    // is the one kept with its pixels (put_back_packed points into it), or for a
    // box too big to keep, put_back_image.
    bool put_back_valid = false;
    int16_t put_back_x = 0, put_back_y = 0, put_back_x2 = 0, put_back_y2 = 0;  // the box's corners
    uint64_t put_back_frame = 0;
    const uint8_t* put_back_packed = nullptr;
    uint32_t put_back_size = 0;
    uint32_t put_back_pixels = 0;  // of the box, for the charge of reading it
    std::vector<uint8_t> put_back_image;
};
extern GRAPH_STATE state;

// True while graphics is on; else the result says so and the call does nothing.
inline bool graphics_on() {
    if (MACHINE.GRAPHICS_ON) return true;
    state.result = GRNOINITGRAPH;
    return false;
}

inline bool on_screen(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

inline uint8_t& pixel(int x, int y) { return MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]; }

// Pixel scale of the default font at the current size.
inline int text_scale() { return std::max<int>(state.char_size, 1); }

// The stroked font of the current text style, or null for the default font.
inline const STROKE_FONT* stroke_font() { return state.font == DEFAULTFONT ? nullptr : STROKE_FONT_NUMBERED(state.font); }

}  // namespace graph_detail
