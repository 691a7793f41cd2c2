// The graphics library's flood fill, and the runs each fill keeps for the next.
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
#include "platform/libraries/graph_state.h"
#include "platform/machine/machine.h"

using namespace graph_detail;

namespace {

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

}  // namespace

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
