// The graphics library on the machine's EGA 640x350 16-colour framebuffer.
#include "platform/libraries/graph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/vector_paths.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/stroke_fonts.h"
#include "platform/machine/fonts.h"
#include "platform/machine/machine.h"
#include "platform/machine/pixel_rows.h"

const BGI_DRIVER EGAVGA_DRIVER = {"EGAVGA", EGA};

namespace {

constexpr int16_t MAX_DRIVER_NUMBER = 10;  // the drivers a BGI program may name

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
GRAPH_STATE state;

bool graphics_on() {
    if (MACHINE.GRAPHICS_ON) return true;
    state.result = GRNOINITGRAPH;
    return false;
}

bool on_screen(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

uint8_t& pixel(int x, int y) { return MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]; }

// What the inline text sizes read: the style's scale while its font is the default one.
void note_text_style() {
    graph_detail::DEFAULT_FONT_SCALE = state.font == DEFAULTFONT ? static_cast<uint16_t>(std::max<int>(state.char_size, 1)) : 0;
}

void restore_defaults() {
    state.colour = 15;
    state.fill_pattern = SOLIDFILL;
    state.fill_colour = 15;
    state.font = DEFAULTFONT;
    state.direction = HORIZDIR;
    state.char_size = 1;
    note_text_style();
}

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

// Marks of the pixels the current flood fill has painted: a pixel may already
// have the fill colour, so the colour cannot tell what is done.
std::vector<uint8_t> fill_marks(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
uint8_t fill_generation = 0;

// The pixels from x on, `count` of them (1..16, all in one row), that the fill
// cannot enter: of the border colour or painted already. Bit k stands for x + k.
uint32_t closed_pixels(const uint8_t* fb_row, const uint8_t* marks_row, int x, int count, uint8_t border,
                       uint8_t mark) {
#if VELMORIA_SSE2()
    if (x + 16 <= SCREEN_WIDTH) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fb_row + x));
        const __m128i marked = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks_row + x));
        const __m128i closed = _mm_or_si128(_mm_cmpeq_epi8(pixels, _mm_set1_epi8(static_cast<char>(border))),
                                            _mm_cmpeq_epi8(marked, _mm_set1_epi8(static_cast<char>(mark))));
        return static_cast<uint32_t>(_mm_movemask_epi8(closed)) & ((1u << count) - 1);
    }
#endif
    uint32_t bits = 0;
    for (int k = 0; k < count; ++k)
        if (fb_row[x + k] == border || marks_row[x + k] == mark) bits |= 1u << k;
    return bits;
}

struct SPAN_SEED {
    int16_t x, y;
};

// Pixel scale of the default font at the current size.
int text_scale() { return std::max<int>(state.char_size, 1); }

// The stroked font of the current text style, or null for the default font.
const STROKE_FONT* stroke_font() { return state.font == DEFAULTFONT ? nullptr : STROKE_FONT_NUMBERED(state.font); }

int row_bytes(int width) { return (width + 7) / 8; }

// The columns [first, last) of a box of `width` pixels at `left` that lie on the screen.
struct COLUMN_SPAN {
    int first, last;
};
COLUMN_SPAN columns_on_screen(int left, int width) {
    return {std::max(0, -left), std::min(width, SCREEN_WIDTH - left)};
}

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

// Each default-font glyph's rows as masks of its own pixels, looked up once
// here rather than for every row drawn.
using GLYPH_MASK = std::array<uint64_t, 8>;
const std::array<GLYPH_MASK, 256> GLYPH_MASKS = [] {
    std::array<GLYPH_MASK, 256> masks{};
    for (int c = 0; c < 256; ++c)
        for (int gy = 0; gy < 8; ++gy) masks[c][gy] = ROW_MASKS[FONT_8X8[c][gy]];
    return masks;
}();

// Default-font text at size 1 along a row, wholly on the screen, its top left
// pixel at `at`: each glyph's own pixels take the colour. Two glyphs side by
// side go a row of 16 pixels at a time.
void draw_text_by_rows(uint8_t* at, std::string_view text, uint8_t colour_number) {
    const uint8_t* c = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* const end = c + text.size();
#if VELMORIA_SSE2()
    const __m128i colour_2 = _mm_set1_epi8(static_cast<char>(colour_number));
    for (; end - c >= 2; c += 2, at += 16) {
        const GLYPH_MASK& first = GLYPH_MASKS[c[0]];
        const GLYPH_MASK& second = GLYPH_MASKS[c[1]];
        uint8_t* p = at;
        for (int gy = 0; gy < 8; ++gy, p += SCREEN_WIDTH) {
            const __m128i mask = _mm_set_epi64x(static_cast<long long>(second[gy]), static_cast<long long>(first[gy]));
            const __m128i screen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_or_si128(_mm_andnot_si128(mask, screen), _mm_and_si128(mask, colour_2)));
        }
    }
    if (c == end) return;  // else one glyph is left
#endif
    const uint64_t colour = colour_number * EACH_PIXEL;
    for (; c != end; ++c, at += 8) {
        const GLYPH_MASK& glyph = GLYPH_MASKS[*c];
        uint8_t* p = at;
        for (int gy = 0; gy < 8; ++gy, p += SCREEN_WIDTH)
            STORE_PIXELS(p, (LOAD_PIXELS(p) & ~glyph[gy]) | (colour & glyph[gy]));
    }
}

}  // namespace

uint16_t graph_detail::DEFAULT_FONT_SCALE = 1;  // the default style's

namespace {
const RESET_WITH_MACHINE reset_with_machine{RESET_STEP::GRAPHICS, GRAPH_RESET};
}  // namespace

void GRAPH_RESET() {
    state = GRAPH_STATE{};
    note_text_style();
    MACHINE.GRAPHICS_ON = false;
}

void GRAPH_FAIL_NEXT_INIT(int16_t code) { state.fail_next_init = code; }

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
        state.result = error;
        driver = error;
        return;
    }
    if (!MACHINE.GRAPHICS_ON) state.text_mode_before = MACHINE.VIDEO_MODE;
    MACHINE.GRAPHICS_ON = true;
    MACHINE.BIOS_ROUTE = true;
    MACHINE.VIDEO_MODE = VIDEO_MODE_EGA_HIGH;
    MACHINE.FRAMEBUFFER.fill(0);
    MACHINE.GRAPHICS_TEXT.fill(0);
    CONSOLE_CELLS_OVERDRAWN(0, SCREEN_HEIGHT - 1);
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

int16_t GETGRAPHMODE() { return MACHINE.GRAPHICS_ON ? EGAHI : GRNOINITGRAPH; }
uint16_t GETMAXCOLOR() { return 15; }
int16_t GETMAXX() { return SCREEN_WIDTH - 1; }
int16_t GETMAXY() { return SCREEN_HEIGHT - 1; }

void SETCOLOR(uint16_t colour) { state.colour = colour & 0x0F; }
uint16_t GETCOLOR() { return state.colour; }

void CLEARDEVICE() {
    if (!graphics_on()) return;
    MACHINE.FRAMEBUFFER.fill(0);
    MACHINE.GRAPHICS_TEXT.fill(0);
    CONSOLE_CELLS_OVERDRAWN(0, SCREEN_HEIGHT - 1);
    MACHINE_CHARGE_WORK(WORK::CLEAR_DEVICE);
    MACHINE_CHANGED();
}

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

void SETFILLSTYLE(uint16_t pattern, uint16_t colour) {
    if (pattern > USERFILL) {
        state.result = GRERROR;
        return;
    }
    state.fill_pattern = pattern;
    state.fill_colour = colour & 0x0F;
}

namespace {

// A painted run of a fill: `length` pixels from framebuffer offset `start`.
struct FILL_RUN {
    int32_t start;
    int32_t length;
};

// Pixels among the sixteen from `start` on (bit i for start + i), taken in one look.
struct FILL_WINDOW {
    int32_t start;
    uint32_t pixels;
};

// The runs the last fill from one seed painted, and the border pixels around
// them: the pixels just left and right of each run and those above and below
// it that it did not paint. While no run holds a border pixel and every pixel
// around them still is one, the fill from that seed reaches exactly these runs
// again, whatever colours they have been painted since.
struct REMEMBERED_FILL {
    bool valid = false;
    int16_t x = 0, y = 0;
    uint8_t border = 0;
    std::vector<FILL_RUN> runs;
    std::vector<FILL_WINDOW> around;  // the border pixels, sixteen pixels of the screen at a time
    uint64_t pixels = 0;
    int top = 0, bottom = 0;  // the rows of the runs
};

// Slots by seed point, in sets of four: a seed point looks for itself in its
// set and otherwise takes a slot of it over, a free one first, else each in turn.
// With one slot a seed, two of the map's seed points that happened to share it
// would each take it from the other at every fill, and neither fill would ever
// be painted from memory.
constexpr std::size_t FILL_SET = 4;
constexpr std::size_t REMEMBERED_FILLS = 256;
std::vector<REMEMBERED_FILL> remembered_fills(REMEMBERED_FILLS);
std::array<uint8_t, REMEMBERED_FILLS / FILL_SET> next_taken_over{};

REMEMBERED_FILL& remembered_fill(int16_t x, int16_t y) {
    const auto key = static_cast<uint32_t>(y) * SCREEN_WIDTH + static_cast<uint32_t>(x);
    const std::size_t set = (key * 2654435761u) >> 26;  // 0..63
    REMEMBERED_FILL* slots = remembered_fills.data() + set * FILL_SET;
    for (std::size_t i = 0; i < FILL_SET; ++i)
        if (slots[i].valid && slots[i].x == x && slots[i].y == y) return slots[i];
    for (std::size_t i = 0; i < FILL_SET; ++i)
        if (!slots[i].valid) return slots[i];
    return slots[next_taken_over[set]++ % FILL_SET];
}

// Whether any of `count` pixels from `p` is of colour `c` (`ANY`), or whether all
// are (`!ANY`); the pixels end at `end`. A check of at least 16 pixels looks at
// its last 16 even where they overlap the ones before, so no pixel is taken one
// at a time; a shorter one looks at 16 pixels and keeps its own, where the
// screen goes on that far: most runs around a fill are a pixel or a few, and a
// loop of varying length over them is mostly mispredicted branches.
template <bool ANY>
bool colour_among(const uint8_t* p, int count, uint8_t c, [[maybe_unused]] const uint8_t* end) {
#if VELMORIA_SSE2()
    const __m128i want = _mm_set1_epi8(static_cast<char>(c));
    auto hits = [&](const uint8_t* at) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), want));
    };
    if (count >= 16) {
        for (int done = 0;; done += 16) {
            const int h = hits(p + std::min(done, count - 16));
            if (ANY ? h != 0 : h != 0xFFFF) return ANY;
            if (done + 16 >= count) return !ANY;
        }
    }
    if (end - p >= 16) {
        const int own = (1 << count) - 1;
        const int h = hits(p) & own;
        return ANY ? h != 0 : h == own;
    }
#endif
    for (; count > 0; ++p, --count)
        if ((*p == c) == ANY) return ANY;
    return !ANY;
}

bool still_encloses(const REMEMBERED_FILL& fill, const uint8_t* fb, int16_t x, int16_t y, uint8_t border) {
    if (!fill.valid || fill.x != x || fill.y != y || fill.border != border) return false;
    const uint8_t* const end = fb + SCREEN_WIDTH * SCREEN_HEIGHT;
    for (const FILL_RUN& run : fill.runs)
        if (colour_among<true>(fb + run.start, run.length, border, end)) return false;
    // Most of the pixels around are a pixel or two at each end of a run, and the
    // screen's bytes between them are looked at once for all that lie within sixteen.
#if VELMORIA_SSE2()
    const __m128i want = _mm_set1_epi8(static_cast<char>(border));
    for (const FILL_WINDOW& window : fill.around) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fb + window.start));
        if ((static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(pixels, want))) & window.pixels) != window.pixels)
            return false;
    }
#else
    for (const FILL_WINDOW& window : fill.around)
        for (uint32_t bits = window.pixels; bits != 0; bits &= bits - 1)
            if (fb[window.start + std::countr_zero(bits)] != border) return false;
#endif
    return true;
}

struct FILL_COUNT {
    uint64_t spans = 0, painted = 0;
    int top = SCREEN_HEIGHT, bottom = -1;  // the rows painted
};

// The ordinary fill on framebuffer `fb`, from a seed that is on screen and not of
// the border colour. With `remember`, it notes the runs it paints and what
// encloses them.
FILL_COUNT scan_fill(uint8_t* fb, int16_t seed_x, int16_t seed_y, uint8_t border, uint8_t colour,
                     REMEMBERED_FILL* remember) {
    if (++fill_generation == 0) {  // the marks wrapped: start them afresh
        std::fill(fill_marks.begin(), fill_marks.end(), 0);
        fill_generation = 1;
    }
    const uint8_t mark = fill_generation;
    uint8_t* marks = fill_marks.data();
    auto closed = [&](int row, int x, int count) { return closed_pixels(fb + row, marks + row, x, count, border, mark); };

    // Scanline fill: paint the whole run through a seed, then seed every open run
    // touching it in the rows above and below. The runs are found sixteen pixels
    // at a time, in the order a pixel-by-pixel scan would find them.
    static std::vector<SPAN_SEED> stack;
    stack.clear();
    stack.push_back({seed_x, seed_y});
    if (remember != nullptr) remember->runs.clear();
    FILL_COUNT count_of;
    while (!stack.empty()) {
        SPAN_SEED s = stack.back();
        stack.pop_back();
        const int row = s.y * SCREEN_WIDTH;
        if (closed(row, s.x, 1)) continue;
        int right = s.x;
        for (int count; (count = std::min(16, SCREEN_WIDTH - 1 - right)) > 0; right += 16) {
            const uint32_t stop = closed(row, right + 1, count) | (~0u << count);  // the screen's edge stops it too
            if (stop != (~0u << 16)) {
                right += std::countr_zero(stop);
                break;
            }
        }
        int left = s.x;
        for (int count; (count = std::min(16, left)) > 0; left -= count) {
            if (const uint32_t stop = closed(row, left - count, count)) {
                left = left - count + std::bit_width(stop);
                break;
            }
        }
        std::memset(fb + row + left, colour, static_cast<std::size_t>(right - left + 1));
        std::memset(marks + row + left, mark, static_cast<std::size_t>(right - left + 1));
        if (remember != nullptr) remember->runs.push_back({row + left, right - left + 1});
        ++count_of.spans;
        count_of.painted += static_cast<uint64_t>(right - left + 1);
        count_of.top = std::min<int>(count_of.top, s.y);
        count_of.bottom = std::max<int>(count_of.bottom, s.y);
        for (int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= SCREEN_HEIGHT) continue;
            const int nrow = ny * SCREEN_WIDTH;
            uint32_t open_before = 0;  // the pixel before the part being looked at, when it is open
            for (int x = left; x <= right; x += 16) {
                const int count = std::min(16, right + 1 - x);
                const uint32_t open = ~closed(nrow, x, count) & ((1u << count) - 1);
                for (uint32_t starts = open & ~((open << 1) | open_before); starts != 0; starts &= starts - 1)
                    stack.push_back({static_cast<int16_t>(x + std::countr_zero(starts)), static_cast<int16_t>(ny)});
                open_before = (open >> (count - 1)) & 1;
            }
        }
    }
    if (remember != nullptr) {
        // Every pixel next to the painted ones that was not painted stopped the
        // fill, so it is of the border colour (or the screen's edge stopped it).
        static std::vector<int32_t> around;
        around.clear();
        for (const FILL_RUN& run : remember->runs) {
            const int y = run.start / SCREEN_WIDTH, left = run.start % SCREEN_WIDTH;
            const int right = left + run.length - 1;
            if (left > 0) around.push_back(run.start - 1);
            if (right < SCREEN_WIDTH - 1) around.push_back(run.start + run.length);
            for (int ny : {y - 1, y + 1}) {
                if (ny < 0 || ny >= SCREEN_HEIGHT) continue;
                for (int at = ny * SCREEN_WIDTH + left, last = ny * SCREEN_WIDTH + right; at <= last; ++at)
                    if (marks[at] != mark) around.push_back(at);
            }
        }
        // Each pixel once, and those within sixteen of the screen's bytes together,
        // the sixteen always wholly on the screen.
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end()), around.end());
        remember->around.clear();
        constexpr int32_t LAST_START = SCREEN_WIDTH * SCREEN_HEIGHT - 16;
        for (int32_t at : around) {
            FILL_WINDOW* last = remember->around.empty() ? nullptr : &remember->around.back();
            if (last == nullptr || at >= last->start + 16) {
                remember->around.push_back({std::min(at, LAST_START), 0});
                last = &remember->around.back();
            }
            last->pixels |= uint32_t{1} << (at - last->start);
        }
        remember->pixels = count_of.painted;
        remember->top = count_of.top;
        remember->bottom = count_of.bottom;
        remember->valid = true;
        remember->x = seed_x;
        remember->y = seed_y;
        remember->border = border;
    }
    return count_of;
}

// What every fill shares: no effect without graphics or on a seed off the screen
// or on the border, the machine time charged by the runs and pixels painted.
template <typename PAINT>
void fill_and_charge(int16_t seed_x, int16_t seed_y, uint16_t border_colour, PAINT paint) {
    if (!graphics_on()) return;
    MACHINE_CHARGE_WORK(WORK::FILL_CALL);
    const uint8_t border = border_colour & 0x0F;
    if (!on_screen(seed_x, seed_y) || pixel(seed_x, seed_y) == border) return;
    const uint8_t colour = state.fill_pattern == EMPTYFILL ? 0 : state.fill_colour;
    const FILL_COUNT count = paint(border, colour);
    CONSOLE_CELLS_OVERDRAWN(count.top, count.bottom);
    MACHINE_CHARGE_WORK(WORK::FILL_SPAN, count.spans);
    MACHINE_CHARGE_WORK(WORK::FILL_PIXEL, count.painted);
    MACHINE_CHANGED();
}

}  // namespace

void FLOODFILL(int16_t seed_x, int16_t seed_y, uint16_t border_colour) {
    fill_and_charge(seed_x, seed_y, border_colour, [&](uint8_t border, uint8_t colour) {
        uint8_t* fb = MACHINE.FRAMEBUFFER.data();
        REMEMBERED_FILL& remembered = remembered_fill(seed_x, seed_y);
        // A region refilled in another colour is painted over the runs found last
        // time, once they are seen to be enclosed as they were.
        if (!still_encloses(remembered, fb, seed_x, seed_y, border))
            return scan_fill(fb, seed_x, seed_y, border, colour, &remembered);
#if defined(VELMORIA_CHECK_INVARIANTS)
        std::vector<uint8_t> expected(MACHINE.FRAMEBUFFER.begin(), MACHINE.FRAMEBUFFER.end());
        const FILL_COUNT expected_count = scan_fill(expected.data(), seed_x, seed_y, border, colour, nullptr);
#endif
        for (const FILL_RUN& run : remembered.runs)
            std::memset(fb + run.start, colour, static_cast<std::size_t>(run.length));
        const FILL_COUNT count{remembered.runs.size(), remembered.pixels, remembered.top, remembered.bottom};
#if defined(VELMORIA_CHECK_INVARIANTS)
        if (std::memcmp(expected.data(), fb, expected.size()) != 0 || expected_count.spans != count.spans ||
            expected_count.painted != count.painted) {
            std::fputs("velmoria: a fill over remembered runs differs from the ordinary fill\n", stderr);
            std::abort();
        }
#endif
        return count;
    });
}

void FLOODFILL_BY_SCAN(int16_t seed_x, int16_t seed_y, uint16_t border_colour) {
    fill_and_charge(seed_x, seed_y, border_colour, [&](uint8_t border, uint8_t colour) {
        return scan_fill(MACHINE.FRAMEBUFFER.data(), seed_x, seed_y, border, colour, nullptr);
    });
}

namespace {

// A saved image row holds each plane's bytes in turn; `planes` points at a group's
// byte in the first plane, the other planes follow `bytes` apart.
void pack_group(uint64_t group, uint8_t* planes, int bytes) {
    for (int plane = 0; plane < 4; ++plane) planes[plane * bytes] = GATHER_PIXEL_BITS(group >> plane);
}

#if VELMORIA_SSE2()
void store_two(uint8_t* p, int bits) {
    const uint16_t two = static_cast<uint16_t>(bits);
    std::memcpy(p, &two, sizeof two);
}

// Two groups at once. With the pixels of each group in reverse order, the top bit
// of each byte, after a shift that brings a plane's bit there, is that plane's bit
// for one pixel, and the byte mask collects them leftmost pixel first.
void pack_two_groups(uint64_t first, uint64_t second, uint8_t* planes, int bytes) {
    const __m128i v = _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(second)),
                                     static_cast<long long>(__builtin_bswap64(first)));
    store_two(planes, _mm_movemask_epi8(_mm_slli_epi16(v, 7)));
    store_two(planes + bytes, _mm_movemask_epi8(_mm_slli_epi16(v, 6)));
    store_two(planes + 2 * bytes, _mm_movemask_epi8(_mm_slli_epi16(v, 5)));
    store_two(planes + 3 * bytes, _mm_movemask_epi8(_mm_slli_epi16(v, 4)));
}
#endif

// One image row from `pixels`, which holds 8 * bytes readable pixels of which the
// first `width` belong to the box; the rest read as 0.
void pack_row(const uint8_t* pixels, int width, int bytes, uint8_t* planes) {
    const int last = bytes - 1;
    const uint64_t last_inside = FIRST_PIXELS(width - 8 * last);
    auto group = [&](int b) {
        const uint64_t g = LOAD_PIXELS(pixels + 8 * b);
        return b == last ? g & last_inside : g;
    };
    int b = 0;
#if VELMORIA_SSE2()
    for (; b + 1 < bytes; b += 2) pack_two_groups(group(b), group(b + 1), planes + b, bytes);
#endif
    for (; b < bytes; ++b) pack_group(group(b), planes + b, bytes);
}

// A plane's byte as the bit that plane gives each pixel of a group: ROW_MASKS
// with only the plane's bit kept, so that a group is four look-ups joined.
constexpr std::array<std::array<uint64_t, 256>, 4> PLANE_BITS = [] {
    std::array<std::array<uint64_t, 256>, 4> table{};
    for (int plane = 0; plane < 4; ++plane)
        for (int bits = 0; bits < 256; ++bits) table[plane][bits] = ROW_MASKS[bits] & (EACH_PIXEL << plane);
    return table;
}();

// The image's group of eight pixels that starts at `planes` (see pack_group).
uint64_t unpack_group(const uint8_t* planes, int bytes) {
    return PLANE_BITS[0][planes[0]] | PLANE_BITS[1][planes[bytes]] | PLANE_BITS[2][planes[2 * bytes]] |
           PLANE_BITS[3][planes[3 * bytes]];
}

// One group of pixels put onto the group beneath: each pixel's colour
// combined with the pixel's own, as the put operation says.
template <uint16_t OP>
uint64_t combine(uint64_t screen, uint64_t image) {
    if constexpr (OP == XORPUT) return screen ^ image;
    else if constexpr (OP == ORPUT) return screen | image;
    else if constexpr (OP == ANDPUT) return screen & image;
    else if constexpr (OP == NOTPUT) return image ^ (0x0F * EACH_PIXEL);
    else return image;
}

// A row of an image whose groups all lie on the screen; the pixels past the
// image's right edge keep their colours. Returns the row's last bytes of the
// four planes taken together, read here anyway, for the check of their unused
// bits (reads_as_itself).
template <uint16_t OP>
uint8_t put_row_on_screen(uint8_t* d, const uint8_t* planes, int bytes, uint64_t last_inside) {
    const int last = bytes - 1;
    for (int b = 0; b < last; ++b, d += 8) STORE_PIXELS(d, combine<OP>(LOAD_PIXELS(d), unpack_group(planes + b, bytes)));
    const uint64_t screen = LOAD_PIXELS(d);
    const uint8_t* p = planes + last;
    const uint64_t put = combine<OP>(screen, unpack_group(p, bytes));
    STORE_PIXELS(d, (put & last_inside) | (screen & ~last_inside));
    return static_cast<uint8_t>(p[0] | p[bytes] | p[2 * bytes] | p[3 * bytes]);
}

// A row partly off the screen: only the pixels on the screen and inside the image change.
template <uint16_t OP>
[[gnu::noinline]] void put_row_clipped(uint8_t* row, int x0, const uint8_t* planes, int bytes, COLUMN_SPAN cols) {
    for (int b = cols.first / 8; b * 8 < cols.last; ++b) {
        const int x = b * 8;
        const uint64_t image = unpack_group(planes + b, bytes);
        for (int k = std::max(x, cols.first); k < std::min(x + 8, cols.last); ++k) {
            uint8_t& d = row[x0 + k];
            d = static_cast<uint8_t>(combine<OP>(d, (image >> (8 * (k - x))) & 0xFF));
        }
    }
}

// The rows of an image that lies wholly on the screen across. BYTES, when not 0,
// is the bytes per plane row known in advance: the small images of the map's
// figures then go row by row without a loop over their few groups.
// Returns the last bytes of every row's planes taken together when all the rows
// lie on the screen, else NOT_ALL_ROWS.
constexpr int NOT_ALL_ROWS = -1;
template <uint16_t OP, int BYTES>
int put_rows_on_screen(int x0, int y0, int height, const uint8_t* p, int bytes, uint64_t last_inside) {
    if constexpr (BYTES != 0) bytes = BYTES;
    const int first = std::max(0, -y0), last = std::min(height, SCREEN_HEIGHT - y0);  // rows on the screen
    if (first >= last) return NOT_ALL_ROWS;
    uint8_t* d = MACHINE.FRAMEBUFFER.data() + (y0 + first) * SCREEN_WIDTH + x0;
    p += first * 4 * bytes;
    uint8_t last_bytes = 0;
    for (int y = first; y < last; ++y, p += 4 * bytes, d += SCREEN_WIDTH)
        last_bytes |= put_row_on_screen<OP>(d, p, bytes, last_inside);
    return first == 0 && last == height ? last_bytes : NOT_ALL_ROWS;
}

// Puts the rows; returns what put_rows_on_screen does when the image lies wholly
// on the screen, else NOT_ALL_ROWS.
template <uint16_t OP>
int put_rows(int x0, int y0, int width, int height, const uint8_t* p) {
    const int bytes = row_bytes(width);
    const uint64_t last_inside = FIRST_PIXELS(width - 8 * (bytes - 1));
    const COLUMN_SPAN cols = columns_on_screen(x0, width);
    if (cols.first >= cols.last) return NOT_ALL_ROWS;
    if (x0 >= 0 && x0 + 8 * bytes <= SCREEN_WIDTH) {
        switch (bytes) {
            case 1: return put_rows_on_screen<OP, 1>(x0, y0, height, p, bytes, last_inside);
            case 2: return put_rows_on_screen<OP, 2>(x0, y0, height, p, bytes, last_inside);
            case 3: return put_rows_on_screen<OP, 3>(x0, y0, height, p, bytes, last_inside);
            case 4: return put_rows_on_screen<OP, 4>(x0, y0, height, p, bytes, last_inside);
            default: return put_rows_on_screen<OP, 0>(x0, y0, height, p, bytes, last_inside);
        }
    }
    for (int y = 0; y < height; ++y, p += 4 * bytes) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= SCREEN_HEIGHT) continue;
        put_row_clipped<OP>(MACHINE.FRAMEBUFFER.data() + dy * SCREEN_WIDTH, x0, p, bytes, cols);
    }
    return NOT_ALL_ROWS;
}

// GETIMAGE's reading of the screen, without the charge.
void read_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* out) {
    int left = std::min(x1, x2), top = std::min(y1, y2);
    int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    out[0] = static_cast<uint8_t>((width - 1) & 0xFF);
    out[1] = static_cast<uint8_t>((width - 1) >> 8);
    out[2] = static_cast<uint8_t>((height - 1) & 0xFF);
    out[3] = static_cast<uint8_t>((height - 1) >> 8);
    uint8_t* p = out + 4;
    const int bytes = row_bytes(width);
    const COLUMN_SPAN cols = columns_on_screen(left, width);
    const bool whole_groups_on_screen = left >= 0 && left + 8 * bytes <= SCREEN_WIDTH;
    static std::vector<uint8_t> clipped;  // a row partly off the screen
    for (int y = 0; y < height; ++y, p += 4 * bytes) {
        const int sy = top + y;
        if (sy < 0 || sy >= SCREEN_HEIGHT || cols.first >= cols.last) {
            std::memset(p, 0, static_cast<std::size_t>(4 * bytes));  // off the screen reads as 0
            continue;
        }
        const uint8_t* row = MACHINE.FRAMEBUFFER.data() + sy * SCREEN_WIDTH;
        if (whole_groups_on_screen) {
            pack_row(row + left, width, bytes, p);
        } else {
            clipped.assign(static_cast<std::size_t>(8 * bytes), 0);
            std::memcpy(clipped.data() + cols.first, row + left + cols.first,
                        static_cast<std::size_t>(cols.last - cols.first));
            pack_row(clipped.data(), width, bytes, p);
        }
    }
}

// --- Images kept beside the pixels they stand for.
//
// A map figure's box is read once and then put back, and read again, each time
// the figure's number changes. Unpacking the four planes of every group costs
// far more than the box's few rows of pixels, so each small image read from the
// screen, or put wholly onto it, is kept with those pixels in a slot found by the
// address of the buffer that holds it. A later PUTIMAGE of that buffer copies the
// rows: the very pixels unpacking would give. The address proves nothing on its
// own (the buffer may have been changed or filled from elsewhere since), so the
// buffer's bytes are compared with the kept ones in full first.
constexpr int KEPT_WIDTH = 32, KEPT_HEIGHT = 16;  // a figure's box of up to three digits fits
// The packed bytes, and room for a row packed four bytes a plane at a time.
constexpr std::size_t KEPT_BYTES = 4 + KEPT_HEIGHT * 4 * (KEPT_WIDTH / 8) + 4;
constexpr uint32_t KEPT_MIN_SIZE = 16;  // the copies and comparisons go 16 bytes at a time
// A figure's change reads the slot from its start through the rows its box
// has, so what it asks first lies together in front.
struct KEPT_IMAGE {
    uint32_t size = 0;  // of the packed image; 0 for a slot not used yet
    // What a text of `spared_glyphs` written over the image spares (TEXT_OVER_SAVED_BOX):
    // the pixels of colour `spared_colour` among the first 8 * spared_glyphs of each of
    // the first eight rows, as bits, and how many. -1: not worked out for these pixels.
    int8_t spared_colour = -1;
    uint8_t spared_glyphs = 0;
    uint32_t spared_count = 0;
    std::array<uint32_t, 8> spared_rows{};
    alignas(16) std::array<uint8_t, KEPT_BYTES> packed{};
    alignas(16) std::array<uint8_t, KEPT_HEIGHT * KEPT_WIDTH> pixels{};  // rows KEPT_WIDTH apart
};
// A prime number of slots, so that buffers of one size lying side by side (the
// save areas of the figures) each have a slot of their own.
constexpr std::size_t KEPT_SLOTS = 251;
// Each slot on cache lines of its own: a figure's change reads the first few.
static_assert(sizeof(KEPT_IMAGE) % 64 == 0);
alignas(64) std::array<KEPT_IMAGE, KEPT_SLOTS> kept_images;

KEPT_IMAGE& kept_slot(const void* buffer) {
    return kept_images[reinterpret_cast<std::uintptr_t>(buffer) % KEPT_SLOTS];
}

bool may_keep(int width, int height, uint32_t size) {
    return width <= KEPT_WIDTH && height <= KEPT_HEIGHT && size >= KEPT_MIN_SIZE;
}

#if VELMORIA_SSE2()
__m128i load_16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store_16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

// Whether `count` bytes (at least 16) are alike. The last 16 are taken as one
// piece even where they overlap the ones before.
bool same_bytes(const uint8_t* a, const uint8_t* b, std::size_t count) {
#if VELMORIA_SSE2()
    auto differ_at = [&](std::size_t i) { return _mm_xor_si128(load_16(a + i), load_16(b + i)); };
    __m128i differ = differ_at(count - 16);
    std::size_t i = 0;
    for (; i + 32 < count; i += 32) differ = _mm_or_si128(differ, _mm_or_si128(differ_at(i), differ_at(i + 16)));
    if (i + 16 < count) differ = _mm_or_si128(differ, differ_at(i));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
#else
    return std::memcmp(a, b, count) == 0;
#endif
}

// `count` bytes copied between buffers apart; at least 16 go 16 at a time.
void copy_bytes(uint8_t* to, const uint8_t* from, std::size_t count) {
#if VELMORIA_SSE2()
    if (count >= 16) {
        const __m128i last = load_16(from + count - 16);
        std::size_t i = 0;
        for (; i + 32 < count; i += 32) {
            const __m128i first = load_16(from + i), second = load_16(from + i + 16);
            store_16(to + i, first);
            store_16(to + i + 16, second);
        }
        if (i + 16 < count) store_16(to + i, load_16(from + i));
        store_16(to + count - 16, last);
        return;
    }
#endif
    std::memcpy(to, from, count);
}

// Rows of `width` pixels (1..KEPT_WIDTH) copied, each as pieces of 16 or 8 that
// overlap as the width needs, so that nothing beside a row is read or written.
// COLOUR_ONLY keeps the four bits of the colour, as a packed image does.
template <bool COLOUR_ONLY>
void copy_rows(uint8_t* to, int to_stride, const uint8_t* from, int from_stride, int width, int height) {
#if VELMORIA_SSE2()
    if (width >= 16) {
        const __m128i colour_bits = _mm_set1_epi8(0x0F);
        for (int y = 0; y < height; ++y, to += to_stride, from += from_stride) {
            __m128i first = load_16(from), last = load_16(from + width - 16);
            if constexpr (COLOUR_ONLY) {
                first = _mm_and_si128(first, colour_bits);
                last = _mm_and_si128(last, colour_bits);
            }
            store_16(to, first);
            store_16(to + width - 16, last);
        }
        return;
    }
#endif
    constexpr uint64_t bits = COLOUR_ONLY ? 0x0F * EACH_PIXEL : ~uint64_t{0};
    if (width >= 8) {
        for (int y = 0; y < height; ++y, to += to_stride, from += from_stride) {
            const uint64_t last = LOAD_PIXELS(from + width - 8) & bits;
            for (int x = 0; x + 8 < width; x += 8) STORE_PIXELS(to + x, LOAD_PIXELS(from + x) & bits);
            STORE_PIXELS(to + width - 8, last);
        }
        return;
    }
    for (int y = 0; y < height; ++y, to += to_stride, from += from_stride)
        for (int x = 0; x < width; ++x) to[x] = static_cast<uint8_t>(from[x] & bits);
}

// The slot for `buffer` now holds `size` bytes of image and the screen's box at
// (left, top) as its pixels. A slot taken over from the image put back last
// leaves no image put back.
template <bool COLOUR_ONLY>
KEPT_IMAGE& keep_image(const uint8_t* buffer, uint32_t size, int left, int top, int width, int height) {
    KEPT_IMAGE& slot = kept_slot(buffer);
    if (state.put_back_packed == slot.packed.data()) state.put_back_valid = false;
    slot.spared_colour = -1;
    slot.size = size;
    copy_bytes(slot.packed.data(), buffer, size);
    copy_rows<COLOUR_ONLY>(slot.pixels.data(), KEPT_WIDTH, &pixel(left, top), SCREEN_WIDTH, width, height);
    return slot;
}

// The slot of the image at `in`, a box `width` x `height`, when it holds just that image.
KEPT_IMAGE* kept_image_of(const uint8_t* in, int width, int height) {
    const uint32_t size = graph_detail::IMAGE_BYTES(width, height);
    if (!may_keep(width, height, size)) return nullptr;
    KEPT_IMAGE& slot = kept_slot(in);
    return slot.size == size && same_bytes(slot.packed.data(), in, size) ? &slot : nullptr;
}

// The box of GETIMAGE is the one the last image was put into, and nothing has
// been drawn since. The corners come in either order.
bool box_holds_put_back_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!state.put_back_valid || state.put_back_frame != MACHINE.FRAME_SERIAL) return false;
    const int16_t left = state.put_back_x, right = state.put_back_x2, top = state.put_back_y, bottom = state.put_back_y2;
    return ((x1 == left && x2 == right) || (x1 == right && x2 == left)) &&
           ((y1 == top && y2 == bottom) || (y1 == bottom && y2 == top));
}

// The bits of a row's last byte that stand for no pixel of a box `width` wide.
uint8_t unused_bits(int width) { return static_cast<uint8_t>(0xFF >> (width - 8 * (row_bytes(width) - 1))); }

// An image can stand in for a reading of the screen under it when it lies wholly
// on the screen and holds nothing in the unused bits of its rows' last bytes,
// which a reading leaves clear. `last_bytes`, when not NOT_ALL_ROWS, is those
// bytes taken together, as put_rows found them on an image wholly on the screen.
bool reads_as_itself(int x0, int y0, int width, int height, const uint8_t* in, int last_bytes) {
    const uint8_t unused = unused_bits(width);
    if (last_bytes != NOT_ALL_ROWS) return (last_bytes & unused) == 0;
    if (x0 < 0 || y0 < 0 || x0 + width > SCREEN_WIDTH || y0 + height > SCREEN_HEIGHT) return false;
    const int bytes = row_bytes(width);
    if (unused == 0) return true;
    // All the last bytes taken together: an image put back has none set, so
    // stopping at the first one set would gain nothing.
    uint8_t set = 0;
    const uint8_t* last = in + 4 + bytes - 1;
    for (int row = 0; row < 4 * height; ++row, last += bytes) set |= *last;
    return (set & unused) == 0;
}

bool box_on_screen(int left, int top, int width, int height) {
    return left >= 0 && top >= 0 && left + width <= SCREEN_WIDTH && top + height <= SCREEN_HEIGHT;
}

// What every put ends with: the console's cells drawn over, the charge, the
// frame changed.
void end_put(int y0, int width, int height) {
    CONSOLE_CELLS_OVERDRAWN(y0, y0 + height - 1);
    MACHINE_CHARGE_WORK(WORK::IMAGE_CALL);
    MACHINE_CHARGE_WORK(WORK::IMAGE_PIXEL, static_cast<uint64_t>(width) * height);
    MACHINE_CHANGED();
}

void remember_put_back(int16_t x0, int16_t y0, int width, int height, const uint8_t* packed, uint32_t size) {
    state.put_back_valid = true;
    state.put_back_packed = packed;
    state.put_back_size = size;
    state.put_back_pixels = static_cast<uint32_t>(width * height);
    state.put_back_x = x0;
    state.put_back_y = y0;
    state.put_back_x2 = static_cast<int16_t>(x0 + width - 1);
    state.put_back_y2 = static_cast<int16_t>(y0 + height - 1);
    state.put_back_frame = MACHINE.FRAME_SERIAL;
}

// A put of an image not kept, or not wholly on the screen, or not plain.
[[gnu::noinline]] void put_unpacking(int16_t x0, int16_t y0, const uint8_t* in, int width, int height, uint16_t op,
                                     bool plain_put) {
    int last_bytes = NOT_ALL_ROWS;  // of a plain put, for reads_as_itself
    switch (op) {
        case XORPUT: put_rows<XORPUT>(x0, y0, width, height, in + 4); break;
        case ORPUT: put_rows<ORPUT>(x0, y0, width, height, in + 4); break;
        case ANDPUT: put_rows<ANDPUT>(x0, y0, width, height, in + 4); break;
        case NOTPUT: put_rows<NOTPUT>(x0, y0, width, height, in + 4); break;
        default: last_bytes = put_rows<NORMALPUT>(x0, y0, width, height, in + 4); break;
    }
    end_put(y0, width, height);
    state.put_back_valid = plain_put && reads_as_itself(x0, y0, width, height, in, last_bytes);
    if (!state.put_back_valid) return;
    const uint32_t size = graph_detail::IMAGE_BYTES(width, height);
    if (may_keep(width, height, size)) {
        // The screen's box now holds the image's pixels: the next put of it copies them.
        remember_put_back(x0, y0, width, height, keep_image<false>(in, size, x0, y0, width, height).packed.data(), size);
    } else {
        state.put_back_image.assign(in, in + size);
        remember_put_back(x0, y0, width, height, state.put_back_image.data(), size);
    }
}

#if VELMORIA_SSE2()
// 32 bytes of 0xFF, then 32 of 0: from 32 - n on, the first n bytes are 0xFF.
constexpr std::array<uint8_t, 64> FIRST_BYTES_SET = [] {
    std::array<uint8_t, 64> bytes{};
    for (int i = 0; i < 32; ++i) bytes[i] = 0xFF;
    return bytes;
}();

// The pixels of two groups, each group's eight in reverse order: then a byte
// mask of each plane's bit, moved to the top of each byte, is that plane's two
// bytes of the groups, the leftmost pixel in the high bit.
__m128i reverse_each_group(__m128i v) {
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);  // the four pairs of each group reversed
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));  // and each pair
}

// The image of the slot's rows of pixels (`width` x `height`, colour bits
// only) packed into the slot, a row's sixteen pixels at a time.
void pack_kept_rows(KEPT_IMAGE& slot, int width, int height) {
    uint8_t* out = slot.packed.data();
    out[0] = static_cast<uint8_t>(width - 1);
    out[1] = 0;
    out[2] = static_cast<uint8_t>(height - 1);
    out[3] = 0;
    const int bytes = row_bytes(width);
    const __m128i inside_first = load_16(FIRST_BYTES_SET.data() + 32 - width);  // pixels past the box read as 0
    const __m128i inside_second = load_16(FIRST_BYTES_SET.data() + 48 - width);
    const uint8_t* row = slot.pixels.data();
    uint8_t* planes = out + 4;
    for (int y = 0; y < height; ++y, row += KEPT_WIDTH, planes += 4 * bytes) {
        const __m128i first = reverse_each_group(_mm_and_si128(load_16(row), inside_first));
        const __m128i second = reverse_each_group(_mm_and_si128(load_16(row + 16), inside_second));
        auto plane_bits = [&](int shift) {
            return static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(first, shift))) |
                   static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(second, shift))) << 16;
        };
        // Each plane's four bytes; those past the row's `bytes` are written over
        // by the next plane, or lie in the room after the image.
        for (int plane = 0; plane < 4; ++plane) {
            const uint32_t bits = plane_bits(7 - plane);
            std::memcpy(planes + plane * bytes, &bits, sizeof bits);
        }
    }
}
#endif

// GETIMAGE of a box not just put back: the screen read, and the image kept.
[[gnu::noinline]] void read_and_keep(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* out) {
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    const uint32_t size = IMAGESIZE(x1, y1, x2, y2);
    if (!box_on_screen(left, top, width, height) || !may_keep(width, height, size)) {
        read_image(x1, y1, x2, y2, out);
        return;
    }
#if VELMORIA_SSE2()
    // A small box: its pixels kept first, and packed from there.
    KEPT_IMAGE& slot = kept_slot(out);
    if (state.put_back_packed == slot.packed.data()) state.put_back_valid = false;
    slot.spared_colour = -1;
    copy_rows<true>(slot.pixels.data(), KEPT_WIDTH, &pixel(left, top), SCREEN_WIDTH, width, height);
    pack_kept_rows(slot, width, height);
    slot.size = size;
    copy_bytes(out, slot.packed.data(), size);
#if defined(VELMORIA_CHECK_INVARIANTS)
    std::vector<uint8_t> read(size);
    read_image(x1, y1, x2, y2, read.data());
    if (std::memcmp(read.data(), out, size) != 0) {
        std::fputs("velmoria: GETIMAGE packed a small box unlike a reading of it\n", stderr);
        std::abort();
    }
#endif
#else
    read_image(x1, y1, x2, y2, out);
    keep_image<true>(out, size, left, top, width, height);
#endif
}

}  // namespace

namespace {

// GETIMAGE without the charge: returns the pixels it reads. `holds_it` says that
// `out` holds the image put back last already, byte for byte; `read`, when not
// null, is told whether the screen was read (and a small box on it kept).
uint64_t get_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* out, bool holds_it,
                   bool* read = nullptr) {
    const bool afresh = !box_holds_put_back_image(x1, y1, x2, y2);
    if (read != nullptr) *read = afresh;
    if (afresh) {
        read_and_keep(x1, y1, x2, y2, out);
        return static_cast<uint64_t>(std::abs(x2 - x1) + 1) * static_cast<uint64_t>(std::abs(y2 - y1) + 1);
    }
    if (!holds_it) copy_bytes(out, state.put_back_packed, state.put_back_size);
#if defined(VELMORIA_CHECK_INVARIANTS)
    std::vector<uint8_t> reading(state.put_back_size);
    read_image(x1, y1, x2, y2, reading.data());
    if (std::memcmp(reading.data(), state.put_back_packed, reading.size()) != 0 ||
        std::memcmp(out, state.put_back_packed, reading.size()) != 0) {
        std::fputs("velmoria: GETIMAGE took an image put back that the screen no longer holds\n", stderr);
        std::abort();
    }
#endif
    return state.put_back_pixels;
}

}  // namespace

void GETIMAGE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* bitmap) {
    if (!graphics_on()) return;
    const uint64_t pixels = get_image(x1, y1, x2, y2, static_cast<uint8_t*>(bitmap), false);
    MACHINE_CHARGE_WORK(WORK::IMAGE_CALL);
    MACHINE_CHARGE_WORK(WORK::IMAGE_PIXEL, pixels);
}

namespace {

// The rows of a kept image wholly on the screen copied there, as a plain put of it.
void copy_kept_rows(const KEPT_IMAGE& kept, int16_t x0, int16_t y0, int width, int height,
                    [[maybe_unused]] const uint8_t* in) {
    if (height > KEPT_HEIGHT) __builtin_unreachable();  // so that the few rows go without a loop
    copy_rows<false>(&pixel(x0, y0), SCREEN_WIDTH, kept.pixels.data(), KEPT_WIDTH, width, height);
#if defined(VELMORIA_CHECK_INVARIANTS)
    // A plain put of the same image again changes nothing if the rows copied
    // are the ones unpacking gives.
    std::vector<uint8_t> copied(static_cast<std::size_t>(width * height));
    copy_rows<false>(copied.data(), width, &pixel(x0, y0), SCREEN_WIDTH, width, height);
    put_rows<NORMALPUT>(x0, y0, width, height, in + 4);
    std::vector<uint8_t> unpacked(copied.size());
    copy_rows<false>(unpacked.data(), width, &pixel(x0, y0), SCREEN_WIDTH, width, height);
    if (copied != unpacked) {
        std::fputs("velmoria: PUTIMAGE copied kept pixels that differ from the image's own\n", stderr);
        std::abort();
    }
#endif
}

// A plain put of a kept image wholly on the screen: its rows copied.
[[gnu::noinline]] void put_kept(const KEPT_IMAGE& kept, int16_t x0, int16_t y0, int width, int height,
                                const uint8_t* in) {
    copy_kept_rows(kept, x0, y0, width, height, in);
    end_put(y0, width, height);
    // A kept image came from a reading, or from a put of one that reads as itself.
    remember_put_back(x0, y0, width, height, kept.packed.data(), kept.size);
}

}  // namespace

void PUTIMAGE(int16_t x0, int16_t y0, const void* bitmap, uint16_t op) {
    if (!graphics_on()) return;
    const uint8_t* in = static_cast<const uint8_t*>(bitmap);
    const int width = (in[0] | (in[1] << 8)) + 1, height = (in[2] | (in[3] << 8)) + 1;
    const bool plain_put = op != XORPUT && op != ORPUT && op != ANDPUT && op != NOTPUT;
    const KEPT_IMAGE* kept = plain_put && box_on_screen(x0, y0, width, height) ? kept_image_of(in, width, height) : nullptr;
    if (kept != nullptr)
        put_kept(*kept, x0, y0, width, height, in);
    else
        put_unpacking(x0, y0, in, width, height, op, plain_put);
}

void SETPALETTE(uint16_t colour_number, int8_t value) {
    if (!graphics_on()) return;
    if (colour_number > 15) {
        state.result = GRERROR;
        return;
    }
    MACHINE.PALETTE[colour_number] = static_cast<uint8_t>(value) & 0x3F;
    MACHINE_CHARGE_WORK(WORK::PALETTE);
    MACHINE_CHANGED();
}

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
    note_text_style();
}

uint16_t graph_detail::STROKED_TEXTWIDTH(std::string_view text) {
    if (const STROKE_FONT* f = stroke_font()) return STROKE_TEXTWIDTH(*f, state.char_size, text);
    return static_cast<uint16_t>(text.size() * 8 * static_cast<std::size_t>(text_scale()));
}

uint16_t graph_detail::STROKED_TEXTHEIGHT() {
    if (const STROKE_FONT* f = stroke_font()) return STROKE_TEXTHEIGHT(*f, state.char_size);
    return static_cast<uint16_t>(8 * text_scale());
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

namespace {

// How many bits are set: std::popcount is a library call on the baseline x86-64
// target, which has no instruction for it.
uint32_t bits_set(uint32_t v) {
    v -= (v >> 1) & 0x55555555u;
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// Which of the 8 * `glyphs` (at most 32) pixels from `row` on are of colour
// `colour` (0..15): bit k for the k-th. `whole_rows` says that the 32 bytes from
// `row` on may be read, whatever the text's length.
uint32_t pixels_of_colour(const uint8_t* row, int glyphs, uint8_t colour, [[maybe_unused]] bool whole_rows) {
    const uint32_t inside = glyphs >= 4 ? ~uint32_t{0} : (uint32_t{1} << (8 * glyphs)) - 1;
#if VELMORIA_SSE2()
    if (whole_rows) {
        const __m128i colour_bits = _mm_set1_epi8(0x0F), wanted = _mm_set1_epi8(static_cast<char>(colour));
        auto matching = [&](const uint8_t* p) {
            return static_cast<uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(load_16(p), colour_bits), wanted)));
        };
        return (matching(row) | matching(row + 16) << 16) & inside;
    }
#endif
    uint32_t bits = 0;
    for (int k = 0; k < 8 * glyphs; ++k)
        if ((row[k] & 0x0F) == colour) bits |= uint32_t{1} << k;
    return bits & inside;
}

// The spared pixels put back the way a caller would: PUTPIXEL by PUTPIXEL, row
// by row and left to right, found in the saved image (its colour planes).
void put_back_spared_by_steps(const uint8_t* image, int16_t left, int16_t top, int width, int height,
                              uint8_t colour) {
    const int box_width = (image[0] | (image[1] << 8)) + 1, box_height = (image[2] | (image[3] << 8)) + 1;
    const int bytes = row_bytes(box_width);
    width = std::min(width, box_width);
    height = std::min(height, box_height);
    for (int gy = 0; gy < height; ++gy) {
        const uint8_t* row = image + 4 + static_cast<std::size_t>(gy) * 4 * bytes;
        for (int gx = 0; gx < width; ++gx) {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (gx % 8));
            uint8_t c = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (row[plane * bytes + gx / 8] & bit) c |= static_cast<uint8_t>(1 << plane);
            if (c == colour) PUTPIXEL(static_cast<int16_t>(left + gx), static_cast<int16_t>(top + gy), colour);
        }
    }
}

// The spared pixels of a text's eight rows from `at` on (bit k of a row for its
// k-th pixel) put back in their colour.
void put_back_spared(uint8_t* at, const std::array<uint32_t, 8>& rows, uint8_t colour) {
    for (int gy = 0; gy < 8; ++gy)
        for (uint32_t bits = rows[gy]; bits != 0; bits &= bits - 1) at[gy * SCREEN_WIDTH + std::countr_zero(bits)] = colour;
}

#if VELMORIA_SSE2()
// A kept box's rows put back at `at` (wholly on the screen) with a default-font
// text of GLYPHS over the first 8 * GLYPHS pixels of its first eight rows, in
// one pass, as the rows' copy and then the text would leave them. Each row's
// pixels right of the text go first, as pieces that may reach back over it,
// and the text's then over them, worked out from the kept pixels: nothing just
// stored is read back.
template <int GLYPHS>
void put_kept_rows_under_text(uint8_t* at, const uint8_t* kept, int width, int height, const uint8_t* c,
                              uint8_t colour_number) {
    constexpr int TEXT_WIDTH = 8 * GLYPHS;
    copy_rows<false>(at + 8 * SCREEN_WIDTH, SCREEN_WIDTH, kept + 8 * KEPT_WIDTH, KEPT_WIDTH, width, height - 8);
    const __m128i colour_2 = _mm_set1_epi8(static_cast<char>(colour_number));
    const uint64_t colour = colour_number * EACH_PIXEL;
    std::array<const uint64_t*, GLYPHS> masks;
    for (int i = 0; i < GLYPHS; ++i) masks[i] = GLYPH_MASKS[c[i]].data();
    const bool right = width > TEXT_WIDTH, wide = width >= 16, wider = width - 16 > TEXT_WIDTH;
    for (int gy = 0; gy < 8; ++gy) {
        uint8_t* const p = at + gy * SCREEN_WIDTH;
        const uint8_t* const q = kept + gy * KEPT_WIDTH;
        if (right) {
            if (wide) {
                store_16(p + width - 16, load_16(q + width - 16));
                if (wider) store_16(p + TEXT_WIDTH, load_16(q + TEXT_WIDTH));
            } else {
                STORE_PIXELS(p + width - 8, LOAD_PIXELS(q + width - 8));
            }
        }
        for (int i = 0; i + 2 <= GLYPHS; i += 2) {
            const __m128i mask = _mm_set_epi64x(static_cast<long long>(masks[i + 1][gy]), static_cast<long long>(masks[i][gy]));
            store_16(p + 8 * i, _mm_or_si128(_mm_andnot_si128(mask, load_16(q + 8 * i)), _mm_and_si128(mask, colour_2)));
        }
        if constexpr (GLYPHS % 2 == 1) {
            const uint64_t mask = masks[GLYPHS - 1][gy];
            STORE_PIXELS(p + TEXT_WIDTH - 8, (LOAD_PIXELS(q + TEXT_WIDTH - 8) & ~mask) | (colour & mask));
        }
    }
}
#endif

// The same for a text of any length (8 * its length at most `width`).
void put_kept_rows_under_text(uint8_t* at, const uint8_t* kept, int width, int height, std::string_view text,
                              uint8_t colour_number) {
#if VELMORIA_SSE2()
    const uint8_t* const c = reinterpret_cast<const uint8_t*>(text.data());
    switch (text.size()) {
        case 1: return put_kept_rows_under_text<1>(at, kept, width, height, c, colour_number);
        case 2: return put_kept_rows_under_text<2>(at, kept, width, height, c, colour_number);
        case 3: return put_kept_rows_under_text<3>(at, kept, width, height, c, colour_number);
        case 4: return put_kept_rows_under_text<4>(at, kept, width, height, c, colour_number);
        default: break;
    }
#endif
    copy_rows<false>(at, SCREEN_WIDTH, kept, KEPT_WIDTH, width, height);
    draw_text_by_rows(at, text, colour_number);
}

// The change a map figure makes most: a number of as many digits as before, in
// the box it was shown in, its image kept and what the text spares there known.
// The box's rows go back from the kept pixels with the text over them in one
// pass, the save area already holds what a reading gives, and the spared
// pixels go back as ever: the pixels, saved bytes, cells and charge of the
// calls, with none of the lookups in between. False, with nothing done, for any
// other change.
[[gnu::flatten]] bool figure_in_place(uint8_t* save, int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view text,
                     uint8_t spared_colour) {
    const int glyphs = static_cast<int>(text.size());
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    if (glyphs == 0 || 8 * glyphs > width || height < 8 || width > KEPT_WIDTH || height > KEPT_HEIGHT ||
        !box_on_screen(x1, y1, width, height) || (save[0] | (save[1] << 8)) != width - 1 ||
        (save[2] | (save[3] << 8)) != height - 1 || state.font != DEFAULTFONT || state.char_size > 1 ||
        state.direction != HORIZDIR) [[unlikely]]
        return false;
    const uint32_t size = graph_detail::IMAGE_BYTES(width, height);
    KEPT_IMAGE& slot = kept_slot(save);
    if (size < KEPT_MIN_SIZE || slot.size != size || slot.spared_colour != spared_colour ||
        slot.spared_glyphs != glyphs || !same_bytes(slot.packed.data(), save, size)) [[unlikely]]
        return false;
    uint8_t* const at = &pixel(x1, y1);
    put_kept_rows_under_text(at, slot.pixels.data(), width, height, text, state.colour);
    if (slot.spared_count != 0) put_back_spared(at, slot.spared_rows, spared_colour);
    CONSOLE_CELLS_OVERDRAWN(y1, y2);  // the text's rows lie in the box
    MACHINE_CHANGED();
    remember_put_back(x1, y1, width, height, slot.packed.data(), size);
    MACHINE_CHANGED();
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    MACHINE_CHARGE_NANOSECONDS(2 * (WORK_NANOSECONDS(WORK::IMAGE_CALL) + WORK_NANOSECONDS(WORK::IMAGE_PIXEL, pixels)) +
                               WORK_NANOSECONDS(WORK::GRAPH_TEXT_CALL) +
                               WORK_NANOSECONDS(WORK::GRAPH_TEXT_PIXEL, 64 * static_cast<uint64_t>(glyphs)) +
                               WORK_NANOSECONDS(WORK::PIXEL, slot.spared_count));
    return true;
}

// Any other change of a saved box: the put and the read, each found kept or
// not, the text, and the spared pixels found in the image just saved.
[[gnu::noinline]] void text_over_saved_box_otherwise(const void* earlier, int16_t earlier_x, int16_t earlier_y,
                                                     int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* save,
                                                     std::string_view text, uint16_t spared) {
    uint8_t* out = static_cast<uint8_t*>(save);
    const uint8_t spared_colour = static_cast<uint8_t>(spared & 0x0F);
    const int glyphs = static_cast<int>(text.size());
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    const bool in_one_step = x1 <= x2 && y1 <= y2 && box_on_screen(x1, y1, width, height) &&
                             may_keep(width, height, IMAGESIZE(x1, y1, x2, y2)) &&
                             (glyphs == 0 || (state.font == DEFAULTFONT && state.char_size <= 1 &&
                                              state.direction == HORIZDIR && 8 * glyphs <= width && 8 <= height));
    if (!in_one_step) {
        if (earlier != nullptr) PUTIMAGE(earlier_x, earlier_y, earlier, NORMALPUT);
        GETIMAGE(x1, y1, x2, y2, save);
        if (text.empty()) return;
        const int16_t left = std::min(x1, x2), top = std::min(y1, y2);
        OUTTEXTXY(left, top, text);
        put_back_spared_by_steps(out, left, top, TEXTWIDTH(text), TEXTHEIGHT(text), spared_colour);
        return;
    }
    // The steps' charges summed, and charged at the end.
    uint64_t ns = 0;
    bool holds_it = false;             // `save` holds the image put back, which the box now reads as
    KEPT_IMAGE* background = nullptr;  // a slot whose pixels are the box's now
    if (earlier != nullptr) {
        const uint8_t* in = static_cast<const uint8_t*>(earlier);
        const int put_width = (in[0] | (in[1] << 8)) + 1, put_height = (in[2] | (in[3] << 8)) + 1;
        KEPT_IMAGE* kept = box_on_screen(earlier_x, earlier_y, put_width, put_height)
                               ? kept_image_of(in, put_width, put_height)
                               : nullptr;
        if (kept == nullptr) {
            PUTIMAGE(earlier_x, earlier_y, earlier, NORMALPUT);  // charged on its own, first as ever
        } else {
            copy_kept_rows(*kept, earlier_x, earlier_y, put_width, put_height, in);
            CONSOLE_CELLS_OVERDRAWN(earlier_y, earlier_y + put_height - 1);
            ns += WORK_NANOSECONDS(WORK::IMAGE_CALL) +
                  WORK_NANOSECONDS(WORK::IMAGE_PIXEL, static_cast<uint64_t>(put_width) * put_height);
            MACHINE_CHANGED();
            remember_put_back(earlier_x, earlier_y, put_width, put_height, kept->packed.data(), kept->size);
            holds_it = in == out;  // and its bytes are the kept ones
            // The same box again (a figure of as many digits): its pixels are the kept ones.
            if (holds_it && earlier_x == x1 && earlier_y == y1 && put_width == width && put_height == height)
                background = kept;
        }
    }
    bool read = false;
    ns += WORK_NANOSECONDS(WORK::IMAGE_CALL) +
          WORK_NANOSECONDS(WORK::IMAGE_PIXEL, get_image(x1, y1, x2, y2, out, holds_it, &read));
    if (read) background = &kept_slot(out);  // a small box on the screen, read: kept
    if (glyphs != 0) {
        uint8_t* const at = &pixel(x1, y1);
        // The pixels to spare, as the image just saved holds them.
        std::array<uint32_t, 8> spared_rows;
        uint32_t spared_count = 0;
        if (background != nullptr) {
            KEPT_IMAGE& slot = *background;
            if (slot.spared_colour != spared_colour || slot.spared_glyphs != glyphs) {
                slot.spared_count = 0;
                for (int gy = 0; gy < 8; ++gy) {
                    const uint8_t* row = slot.pixels.data() + gy * KEPT_WIDTH;
                    slot.spared_rows[gy] = pixels_of_colour(row, glyphs, spared_colour, true);
                    slot.spared_count += bits_set(slot.spared_rows[gy]);
                }
                slot.spared_colour = static_cast<int8_t>(spared_colour);
                slot.spared_glyphs = static_cast<uint8_t>(glyphs);
            }
            spared_rows = slot.spared_rows;
            spared_count = slot.spared_count;
        } else {
            // Reading 32 pixels a row stays inside the screen but in its last rows.
            const bool whole_rows = y1 + 8 < SCREEN_HEIGHT || x1 + 32 <= SCREEN_WIDTH;
            for (int gy = 0; gy < 8; ++gy) {
                spared_rows[gy] = pixels_of_colour(at + gy * SCREEN_WIDTH, glyphs, spared_colour, whole_rows);
                spared_count += bits_set(spared_rows[gy]);
            }
        }
        draw_text_by_rows(at, text, state.colour);
        CONSOLE_CELLS_OVERDRAWN(y1, y1 + 7);  // the spared pixels lie in these rows too
        if (spared_count != 0) put_back_spared(at, spared_rows, spared_colour);
        ns += WORK_NANOSECONDS(WORK::GRAPH_TEXT_CALL) +
              WORK_NANOSECONDS(WORK::GRAPH_TEXT_PIXEL, 64 * static_cast<uint64_t>(glyphs)) +
              WORK_NANOSECONDS(WORK::PIXEL, spared_count);
        MACHINE_CHANGED();
    }
    MACHINE_CHARGE_NANOSECONDS(ns);
}

}  // namespace

void TEXT_OVER_SAVED_BOX(const void* earlier, int16_t earlier_x, int16_t earlier_y, int16_t x1, int16_t y1,
                         int16_t x2, int16_t y2, void* save, std::string_view text, uint16_t spared) {
    if (!graphics_on()) return;
    if (earlier == save && earlier_x == x1 && earlier_y == y1 &&
        figure_in_place(static_cast<uint8_t*>(save), x1, y1, x2, y2, text, static_cast<uint8_t>(spared & 0x0F)))
        [[likely]] return;
    text_over_saved_box_otherwise(earlier, earlier_x, earlier_y, x1, y1, x2, y2, save, text, spared);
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
    if (number < 0) state.result = number;
    return number;
}
