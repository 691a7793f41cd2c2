// The graphics library on the machine's EGA 640x350 16-colour framebuffer.
#include "platform/graph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fonts.h"
#include "platform/machine.h"
#include "platform/stroke_fonts.h"

// REGISTERBGIDRIVER recognises this object by its address, so a copy with the same contents is
// refused.
const BGI_DRIVER EGAVGA_DRIVER = {"EGAVGA", EGA};

namespace {

// INITGRAPH answers a number up to this one, other than the EGA's, with "not detected", and a
// higher one with "invalid driver".
constexpr int16_t MAX_DRIVER_NUMBER = 10;  // the drivers a BGI program may name

// GRAPH_RESET takes the drawing defaults from these initialisers and INITGRAPH takes them from
// restore_defaults(), so the two sets must be changed together.
struct GRAPH_STATE {
    // The latest error, kept until GRAPHRESULT reads it or INITGRAPH succeeds. Other successful
    // calls do not clear it.
    int16_t result = GROK;
    int16_t fail_next_init = GROK;
    uint8_t colour = 15;
    uint16_t fill_pattern = SOLIDFILL;
    uint8_t fill_colour = 15;
    uint16_t font = DEFAULTFONT;
    uint16_t direction = HORIZDIR;
    uint16_t char_size = 1;
    // The mode CLOSEGRAPH goes back to, noted when INITGRAPH leaves a text mode.
    uint8_t text_mode_before = VIDEO_MODE_TEXT_COLOUR;
};
GRAPH_STATE state;

// The guard of the drawing calls: with graphics off it records the error, and the caller returns
// without painting or charging work.
bool graphics_on() {
    if (MACHINE.GRAPHICS_ON) return true;
    state.result = GRNOINITGRAPH;
    return false;
}

bool on_screen(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

// Does no range check: callers test on_screen() or clip first. Each pixel is one byte holding a
// colour number.
uint8_t& pixel(int x, int y) { return MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]; }

// Leaves the pending result, the planned failure and the saved text mode alone, as those outlive a
// single INITGRAPH.
void restore_defaults() {
    state.colour = 15;
    state.fill_pattern = SOLIDFILL;
    state.fill_colour = 15;
    state.font = DEFAULTFONT;
    state.direction = HORIZDIR;
    state.char_size = 1;
}

// Paints the inclusive Bresenham line, pixel by pixel where it lies on screen;
// returns the pixels painted.
uint64_t draw_line(int x1, int y1, int x2, int y2, uint8_t colour) {
    uint64_t painted = 0;
    if (y1 == y2) {  // the map picture is made of these
        if (y1 < 0 || y1 >= SCREEN_HEIGHT) return 0;
        // Clips both ends at once: a line from x = -5 to 10 paints 0 to 10, which is 11 pixels. If
        // it lies wholly off one side, `from` ends up beyond `to`.
        int from = std::max(std::min(x1, x2), 0), to = std::min(std::max(x1, x2), SCREEN_WIDTH - 1);
        if (from > to) return 0;
        std::memset(&pixel(from, y1), colour, static_cast<std::size_t>(to - from + 1));
        return static_cast<uint64_t>(to - from + 1);
    }
    // dy is kept negative so that one error term serves every slope. From (0,0) to (4,2) err
    // starts at 4 - 2 = 2, and the points are (0,0), (1,1), (2,1), (3,2) and (4,2).
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    for (;;) {
        // Points off the screen are still stepped through, so the visible part of a line runs
        // exactly as it would unclipped.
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

// Marks of the pixels the current flood fill has painted: a pixel may already
// have the fill colour, so the colour cannot tell what is done.
std::vector<uint16_t> fill_marks(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
// A mark equal to this number belongs to the current fill. Raising it makes all older marks stale
// at once, without clearing the whole array for each fill.
uint16_t fill_generation = 0;

struct SPAN_SEED {
    int16_t x, y;
};

// Pixel scale of the default font at the current size.
int text_scale() { return std::max<int>(state.char_size, 1); }

// The stroked font of the current text style, or null for the default font.
const STROKE_FONT* stroke_font() { return state.font == DEFAULTFONT ? nullptr : STROKE_FONT_NUMBERED(state.font); }

// Bytes for one plane of one image row, rounded up: 8 pixels take 1 byte, 9 take 2.
int row_bytes(int width) { return (width + 7) / 8; }

}  // namespace

void GRAPH_RESET() {
    state = GRAPH_STATE{};
    STROKE_RESET();
    // Only the flag is dropped here; the framebuffer and the video mode are not touched.
    MACHINE.GRAPHICS_ON = false;
}

// Holds for one INITGRAPH call, which fails with this code whatever driver and mode it is given.
void GRAPH_FAIL_NEXT_INIT(int16_t code) { state.fail_next_init = code; }

// Both `driver` and `mode` are also outputs: DETECT is replaced by the EGA and its mode, and on
// failure `driver` receives the error code.
void INITGRAPH(int16_t& driver, int16_t& mode, std::string_view) {
    int16_t error = GROK;
    if (state.fail_next_init != GROK) {
        error = state.fail_next_init;
        state.fail_next_init = GROK;
    } else if (driver == DETECT) {
        driver = EGA;
        mode = EGAHI;
    } else if (driver < 0 || driver > MAX_DRIVER_NUMBER) {
        error = GRINVALIDDRIVER;
    } else if (driver != EGA) {
        error = GRNOTDETECTED;  // the card is an EGA
    } else if (mode != EGAHI) {
        error = GRINVALIDMODE;  // only the 640x350 16-colour mode is built in
    }
    if (error != GROK) {
        // A failed call returns before anything on the machine is changed, so a screen already in
        // graphics stays as it is.
        state.result = error;
        driver = error;
        return;
    }
    // A second INITGRAPH without a CLOSEGRAPH between them must not save the graphics mode as the
    // text mode to return to.
    if (!MACHINE.GRAPHICS_ON) state.text_mode_before = MACHINE.VIDEO_MODE;
    MACHINE.GRAPHICS_ON = true;
    MACHINE.BIOS_ROUTE = true;
    MACHINE.VIDEO_MODE = VIDEO_MODE_EGA_HIGH;
    MACHINE.FRAMEBUFFER.fill(0);
    MACHINE.GRAPHICS_TEXT.fill(0);
    MACHINE.PALETTE = DEFAULT_PALETTE;
    MACHINE.CURSOR_X = MACHINE.CURSOR_Y = 0;
    restore_defaults();
    state.result = GROK;
    MACHINE_CHARGE_WORK(WORK::MODE_SET);
    MACHINE_CHANGED();
}

void CLOSEGRAPH() {
    if (!MACHINE.GRAPHICS_ON) return;
    MACHINE_SET_TEXT_MODE(state.text_mode_before);
}

// Reading clears the result, so a caller that needs the code twice, to test it and to word it,
// must keep it.
int16_t GRAPHRESULT() {
    int16_t r = state.result;
    state.result = GROK;
    return r;
}

std::string GRAPHERRORMSG(int16_t code) {
    switch (code) {
        case GROK: return "No error";
        case GRNOINITGRAPH: return "Graphics not initialised (use INITGRAPH)";
        case GRNOTDETECTED: return "Graphics hardware not detected";
        case GRFILENOTFOUND: return "Device driver file not found";
        case GRINVALIDDRIVER: return "Invalid device driver";
        case GRNOLOADMEM: return "Not enough memory to load driver";
        case GRFONTNOTFOUND: return "Font file not found";
        case GRINVALIDMODE: return "Invalid graphics mode for selected driver";
        case GRERROR: return "Graphics error";
        case GRINVALIDFONT: return "Invalid font";
        case GRINVALIDFONTNUM: return "Invalid font number";
        default: return "Graphics error (" + std::to_string(code) + ")";
    }
}

// With graphics off the error is only returned, not recorded for GRAPHRESULT.
int16_t GETGRAPHMODE() { return MACHINE.GRAPHICS_ON ? EGAHI : GRNOINITGRAPH; }
uint16_t GETMAXCOLOR() { return 15; }
int16_t GETMAXX() { return SCREEN_WIDTH - 1; }
int16_t GETMAXY() { return SCREEN_HEIGHT - 1; }

// Keeps the low four bits, so 17 becomes 1. It works with graphics off too, but INITGRAPH sets the
// colour back to 15.
void SETCOLOR(uint16_t colour) { state.colour = colour & 0x0F; }
uint16_t GETCOLOR() { return state.colour; }

void CLEARDEVICE() {
    if (!graphics_on()) return;
    MACHINE.FRAMEBUFFER.fill(0);
    // The text written on the graphics screen is stored beside the pixels and must be wiped with
    // them. Palette, colours and text style stay.
    MACHINE.GRAPHICS_TEXT.fill(0);
    MACHINE_CHARGE_WORK(WORK::CLEAR_DEVICE);
    MACHINE_CHANGED();
}

void LINE(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!graphics_on()) return;
    uint64_t painted = draw_line(x1, y1, x2, y2, state.colour);
    MACHINE_CHARGE_WORK(WORK::LINE_CALL);
    MACHINE_CHARGE_WORK(WORK::LINE_PIXEL, painted);
    MACHINE_CHANGED();
}

void RECTANGLE(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!graphics_on()) return;
    // Neighbouring edges share their corner, which is painted and counted twice: from (0,0) to
    // (9,4) the charge is 10 + 5 + 10 + 5 = 30 pixels.
    uint64_t painted = draw_line(x1, y1, x2, y1, state.colour) + draw_line(x2, y1, x2, y2, state.colour) +
                       draw_line(x2, y2, x1, y2, state.colour) + draw_line(x1, y2, x1, y1, state.colour);
    MACHINE_CHARGE_WORK(WORK::LINE_CALL, 4);
    MACHINE_CHARGE_WORK(WORK::LINE_PIXEL, painted);
    MACHINE_CHANGED();
}

void PUTPIXEL(int16_t x, int16_t y, uint16_t colour) {
    if (!graphics_on()) return;
    // A point off the screen paints nothing but is charged all the same.
    if (on_screen(x, y)) pixel(x, y) = colour & 0x0F;
    MACHINE_CHARGE_WORK(WORK::PIXEL);
    MACHINE_CHANGED();
}

uint16_t GETPIXEL(int16_t x, int16_t y) {
    if (!graphics_on()) return 0;
    MACHINE_CHARGE_WORK(WORK::PIXEL);
    return on_screen(x, y) ? pixel(x, y) : 0;
}

void SETFILLSTYLE(uint16_t pattern, uint16_t colour) {
    // A refused pattern leaves both the old pattern and the old colour in force.
    if (pattern > USERFILL) {
        state.result = GRERROR;
        return;
    }
    state.fill_pattern = pattern;
    state.fill_colour = colour & 0x0F;
}

void FLOODFILL(int16_t seed_x, int16_t seed_y, uint16_t border_colour) {
    if (!graphics_on()) return;
    MACHINE_CHARGE_WORK(WORK::FILL_CALL);
    const uint8_t border = border_colour & 0x0F;
    // A seed off the screen or on the border paints nothing, and only the call itself has been
    // charged.
    if (!on_screen(seed_x, seed_y) || pixel(seed_x, seed_y) == border) return;
    // Only EMPTYFILL alters the painting, by choosing colour 0; the other patterns paint solidly
    // in the fill colour.
    const uint8_t colour = state.fill_pattern == EMPTYFILL ? 0 : state.fill_colour;

    if (++fill_generation == 0) {  // the marks wrapped: start them afresh
        std::fill(fill_marks.begin(), fill_marks.end(), 0);
        // Zero cannot serve as a generation, because it is what freshly cleared marks hold.
        fill_generation = 1;
    }
    const uint16_t mark = fill_generation;
    uint8_t* fb = MACHINE.FRAMEBUFFER.data();
    uint16_t* marks = fill_marks.data();
    // The colour test keeps the fill inside its border, and the mark test makes it end, since
    // painted pixels need not have the border's colour.
    auto open = [&](int index) { return fb[index] != border && marks[index] != mark; };

    // Scanline fill: paint the whole run through a seed, then seed every open run
    // touching it in the rows above and below.
    static std::vector<SPAN_SEED> stack;
    stack.clear();
    stack.push_back({seed_x, seed_y});
    uint64_t spans = 0, painted = 0;
    while (!stack.empty()) {
        SPAN_SEED s = stack.back();
        stack.pop_back();
        const int row = s.y * SCREEN_WIDTH;
        // Two painted runs can seed the same stretch of a row, so a seed may be done by the time
        // it is popped.
        if (!open(row + s.x)) continue;
        int left = s.x, right = s.x;
        while (left > 0 && open(row + left - 1)) --left;
        while (right < SCREEN_WIDTH - 1 && open(row + right + 1)) ++right;
        std::memset(fb + row + left, colour, static_cast<std::size_t>(right - left + 1));
        std::fill(marks + row + left, marks + row + right + 1, mark);
        ++spans;
        painted += static_cast<uint64_t>(right - left + 1);
        // Only the columns of this run are looked at, so the fill does not slip through diagonal
        // gaps. For a run 10-20 with open pixels at 10-12 and 15-30 above it, seeds go to 10 and
        // 15, and the second grows to 30 when popped.
        for (int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= SCREEN_HEIGHT) continue;
            const int nrow = ny * SCREEN_WIDTH;
            int x = left;
            while (x <= right) {
                if (!open(nrow + x)) {
                    ++x;
                    continue;
                }
                stack.push_back({static_cast<int16_t>(x), static_cast<int16_t>(ny)});
                while (x <= right && open(nrow + x)) ++x;
            }
        }
    }
    MACHINE_CHARGE_WORK(WORK::FILL_SPAN, spans);
    MACHINE_CHARGE_WORK(WORK::FILL_PIXEL, painted);
    MACHINE_CHANGED();
}

uint32_t IMAGESIZE(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    // Four bytes of header, then four planes for every row. An area of 10x5 needs 4 + 5 * 4 * 2 =
    // 44 bytes.
    return 4 + static_cast<uint32_t>(height) * 4 * static_cast<uint32_t>(row_bytes(width));
}

// `bitmap` must have room for IMAGESIZE bytes of the same corners, which may come in any order.
// With graphics off it is left unwritten.
void GETIMAGE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* bitmap) {
    if (!graphics_on()) return;
    int left = std::min(x1, x2), top = std::min(y1, y2);
    int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    uint8_t* out = static_cast<uint8_t*>(bitmap);
    // The header holds width - 1 and height - 1, low byte first; PUTIMAGE adds the 1 back.
    out[0] = static_cast<uint8_t>((width - 1) & 0xFF);
    out[1] = static_cast<uint8_t>((width - 1) >> 8);
    out[2] = static_cast<uint8_t>((height - 1) & 0xFF);
    out[3] = static_cast<uint8_t>((height - 1) >> 8);
    uint8_t* p = out + 4;
    const int bytes = row_bytes(width);
    for (int y = 0; y < height; ++y) {
        // The bits below are only ever set, so whatever the buffer held must be cleared first.
        std::memset(p, 0, static_cast<std::size_t>(4 * bytes));
        for (int x = 0; x < width; ++x) {
            int sx = left + x, sy = top + y;
            uint8_t c = on_screen(sx, sy) ? pixel(sx, sy) : 0;  // off the screen reads as 0
            // A row is stored as four plane rows, plane 0 first, with the leftmost pixel in the
            // highest bit. In an image 10 wide, colour 5 at x = 9 sets 0x40 in bytes 1 and 5.
            for (int plane = 0; plane < 4; ++plane)
                if (c & (1 << plane)) p[plane * bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        p += 4 * bytes;
    }
    MACHINE_CHARGE_WORK(WORK::IMAGE_CALL);
    MACHINE_CHARGE_WORK(WORK::IMAGE_PIXEL, static_cast<uint64_t>(width) * height);
}

void PUTIMAGE(int16_t x0, int16_t y0, const void* bitmap, uint16_t op) {
    if (!graphics_on()) return;
    const uint8_t* in = static_cast<const uint8_t*>(bitmap);
    // The size comes from the bitmap itself, so it must have the layout GETIMAGE writes.
    int width = (in[0] | (in[1] << 8)) + 1, height = (in[2] | (in[3] << 8)) + 1;
    const uint8_t* p = in + 4;
    const int bytes = row_bytes(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int dx = x0 + x, dy = y0 + y;
            // Pixels off the screen are skipped one by one, but the charge below covers the whole
            // image.
            if (!on_screen(dx, dy)) continue;
            uint8_t c = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (p[plane * bytes + x / 8] & (0x80 >> (x % 8))) c |= static_cast<uint8_t>(1 << plane);
            uint8_t& d = pixel(dx, dy);
            switch (op) {
                // Putting the same image twice with XORPUT restores what was there.
                case XORPUT: d ^= c; break;
                case ORPUT: d |= c; break;
                case ANDPUT: d &= c; break;
                // The mask keeps the inverted value a four-bit colour number.
                case NOTPUT: d = static_cast<uint8_t>(~c & 0x0F); break;
                default: d = c; break;
            }
        }
        p += 4 * bytes;
    }
    MACHINE_CHARGE_WORK(WORK::IMAGE_CALL);
    MACHINE_CHARGE_WORK(WORK::IMAGE_PIXEL, static_cast<uint64_t>(width) * height);
    MACHINE_CHANGED();
}

void SETPALETTE(uint16_t colour_number, int8_t value) {
    if (!graphics_on()) return;
    if (colour_number > 15) {
        state.result = GRERROR;
        return;
    }
    // Keeps six bits, so -1 becomes 63. The framebuffer holds colour numbers and needs no change.
    MACHINE.PALETTE[colour_number] = static_cast<uint8_t>(value) & 0x3F;
    MACHINE_CHARGE_WORK(WORK::PALETTE);
    MACHINE_CHANGED();
}

void SETTEXTSTYLE(uint16_t font, uint16_t direction, uint16_t char_size) {
    if (font > GOTHICFONT) {
        state.result = GRINVALIDFONTNUM;
        return;
    }
    // Both refusals come before any assignment, so the former style stays whole.
    if (font != DEFAULTFONT && !STROKE_REGISTERED(font)) {
        state.result = GRFONTNOTFOUND;  // no font files: a font must be registered
        return;
    }
    state.font = font;
    state.direction = direction == VERTDIR ? VERTDIR : HORIZDIR;
    // A size of 0 becomes 1, and anything above 10 becomes 10.
    state.char_size = static_cast<uint16_t>(std::clamp<int>(char_size, 1, 10));
}

uint16_t TEXTWIDTH(std::string_view text) {
    if (const STROKE_FONT* f = stroke_font()) return STROKE_TEXTWIDTH(*f, state.char_size, text);
    // Measured along the reading direction, whichever way the text runs: five characters at size 2
    // give 80.
    return static_cast<uint16_t>(text.size() * 8 * static_cast<std::size_t>(text_scale()));
}

uint16_t TEXTHEIGHT(std::string_view) {
    if (const STROKE_FONT* f = stroke_font()) return STROKE_TEXTHEIGHT(*f, state.char_size);
    return static_cast<uint16_t>(8 * text_scale());
}

void OUTTEXTXY(int16_t x, int16_t y, std::string_view text) {
    if (!graphics_on()) return;
    if (const STROKE_FONT* f = stroke_font()) {
        uint64_t painted = STROKE_OUTTEXT(*f, state.char_size, state.direction, x, y, text, state.colour);
        MACHINE_CHARGE_WORK(WORK::GRAPH_TEXT_CALL);
        MACHINE_CHARGE_WORK(WORK::LINE_PIXEL, painted);
        MACHINE_CHANGED();
        return;
    }
    const int scale = text_scale();
    const int length = static_cast<int>(text.size());
    uint64_t cell_pixels = 0;
    for (int i = 0; i < length; ++i) {
        const uint8_t* glyph = FONT_8X8[static_cast<uint8_t>(text[i])];
        for (int gy = 0; gy < 8; ++gy) {
            for (int gx = 0; gx < 8; ++gx) {
                if (!(glyph[gy] & (0x80 >> gx))) continue;  // only the glyph's own pixels
                // Vertical text reads upwards: the glyph turned a quarter left.
                int px = state.direction == HORIZDIR ? x + (i * 8 + gx) * scale : x + gy * scale;
                // In vertical text (x, y) is still the top left corner of the whole text, and the
                // first character lies lowest. With two characters at scale 1, the first covers
                // rows y + 8 to y + 15 and the second y to y + 7.
                int py = state.direction == HORIZDIR ? y + gy * scale : y + ((length - i) * 8 - 1 - gx) * scale;
                for (int by = 0; by < scale; ++by)
                    for (int bx = 0; bx < scale; ++bx)
                        if (on_screen(px + bx, py + by)) pixel(px + bx, py + by) = state.colour;
            }
        }
        // Whole cells are charged, not just the pixels set: at size 2 each character counts 256.
        cell_pixels += static_cast<uint64_t>(64 * scale * scale);
    }
    MACHINE_CHARGE_WORK(WORK::GRAPH_TEXT_CALL);
    MACHINE_CHARGE_WORK(WORK::GRAPH_TEXT_PIXEL, cell_pixels);
    MACHINE_CHANGED();
}

int16_t REGISTERBGIDRIVER(const BGI_DRIVER* driver) {
    if (driver != &EGAVGA_DRIVER) {
        state.result = GRINVALIDDRIVER;
        return GRINVALIDDRIVER;
    }
    return driver->NUMBER;
}

int16_t REGISTERBGIFONT(const STROKE_FONT* font) {
    int16_t number = STROKE_REGISTER(font);
    // A negative number is an error code, recorded for GRAPHRESULT as well as returned.
    if (number < 0) state.result = number;
    return number;
}
