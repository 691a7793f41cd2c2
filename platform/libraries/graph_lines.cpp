// The graphics library's lines and pixels.
#include "platform/libraries/graph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/libraries/crt.h"
#include "platform/libraries/graph_state.h"
#include "platform/machine/machine.h"
#include "platform/machine/pixel_rows.h"

using namespace graph_detail;

namespace {

// `count` pixels of one row in one colour. The map picture's runs are mostly
// short, and a short run goes as two stores that may overlap, not as a call.
void paint_run(uint8_t* p, uint8_t colour, std::size_t count) {
    const uint64_t pixels = colour * EACH_PIXEL;
    if (count >= 8 && count <= 16) {
        STORE_PIXELS(p, pixels);
        STORE_PIXELS(p + count - 8, pixels);
    } else if (count > 16 && count <= 32) {
        for (uint8_t* at : {p, p + 8, p + count - 16, p + count - 8}) STORE_PIXELS(at, pixels);
    } else if (count < 8) {
        for (std::size_t i = 0; i < count; ++i) p[i] = colour;
    } else {
        std::memset(p, colour, count);
    }
}

// Paints the inclusive Bresenham line, pixel by pixel where it lies on screen;
// returns the pixels painted.
uint64_t draw_line(int x1, int y1, int x2, int y2, uint8_t colour) {
    uint64_t painted = 0;
    if (y1 == y2) {  // the map picture is made of these
        if (y1 < 0 || y1 >= SCREEN_HEIGHT) return 0;
        int from = std::max(std::min(x1, x2), 0), to = std::min(std::max(x1, x2), SCREEN_WIDTH - 1);
        if (from > to) return 0;
        paint_run(&pixel(from, y1), colour, static_cast<std::size_t>(to - from + 1));
        return static_cast<uint64_t>(to - from + 1);
    }
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    for (;;) {
        if (on_screen(x, y)) {
            pixel(x, y) = colour;
            ++painted;
        }
        if (x == x2 && y == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
    return painted;
}

}  // namespace

void LINE(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!graphics_on()) return;
    uint64_t painted = draw_line(x1, y1, x2, y2, state.colour);
    CONSOLE_CELLS_OVERDRAWN(std::min(y1, y2), std::max(y1, y2));
    // The set-up and the pixels in one charge: a map picture is thousands of lines.
    MACHINE_CHARGE_NANOSECONDS(WORK_NANOSECONDS(WORK::LINE_CALL) + WORK_NANOSECONDS(WORK::LINE_PIXEL, painted));
    MACHINE_CHANGED();
}

void RECTANGLE(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!graphics_on()) return;
    uint64_t painted = draw_line(x1, y1, x2, y1, state.colour) + draw_line(x2, y1, x2, y2, state.colour) +
                       draw_line(x2, y2, x1, y2, state.colour) + draw_line(x1, y2, x1, y1, state.colour);
    CONSOLE_CELLS_OVERDRAWN(std::min(y1, y2), std::max(y1, y2));
    MACHINE_CHARGE_WORK(WORK::LINE_CALL, 4);
    MACHINE_CHARGE_WORK(WORK::LINE_PIXEL, painted);
    MACHINE_CHANGED();
}

void PUTPIXEL(int16_t x, int16_t y, uint16_t colour) {
    if (!graphics_on()) return;
    if (on_screen(x, y)) pixel(x, y) = colour & 0x0F;
    CONSOLE_CELLS_OVERDRAWN(y, y);
    MACHINE_CHARGE_WORK(WORK::PIXEL);
    MACHINE_CHANGED();
}

uint16_t GETPIXEL(int16_t x, int16_t y) {
    if (!graphics_on()) return 0;
    MACHINE_CHARGE_WORK(WORK::PIXEL);
    return on_screen(x, y) ? pixel(x, y) : 0;
}
