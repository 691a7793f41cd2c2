// The text console. In text mode the characters go into the text memory; on the
// graphics screen they are drawn as 8x14 cells, as the video BIOS does, and kept
// as text in MACHINE.GRAPHICS_TEXT.
#include "platform/libraries/crt.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/vector_paths.h"
#include "platform/machine/fonts.h"
#include "platform/machine/machine.h"
#include "platform/machine/pixel_rows.h"

uint8_t TEXTATTR = 0x07;

namespace {

bool scan_pending = false;
uint8_t pending_scan = 0;

uint8_t background() { return TEXTATTR >> 4; }

// MACHINE.CELL_PAINTED keeps what the pixels of each cell of the graphics screen
// show. Text written again as it stands there (the turn line, a status field)
// is then not painted again; its time is charged all the same.
constexpr uint16_t NOT_PAINTED = 0;

// While painting is held, cells written are recorded and charged, and painted
// only when the hold ends, if they then show something else. The cells waiting
// are bits, column c of a row in bit c % 64 of its word c / 64, with a mask of
// the rows that have any: a status field marks its run of cells in a step or two.
bool painting_held = false;
constexpr int PENDING_WORDS = 2;
static_assert(TEXT_COLUMNS > 64 && TEXT_COLUMNS <= 64 * PENDING_WORDS);
std::array<std::array<uint64_t, PENDING_WORDS>, TEXT_ROWS> pending_bits{};
uint32_t pending_rows = 0;

// The lowest `count` bits of a word (0..64).
uint64_t low_bits(int count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

// Cells column..column+count-1 of a row (count >= 1, all on the row) wait to be
// painted. Inline: every status field comes this way several times.
[[gnu::always_inline]] inline void mark_pending(int row, int column, int count) {
    uint64_t* bits = pending_bits[row].data();
    const int end = column + count;
    if (end <= 64) {
        bits[0] |= low_bits(count) << column;
    } else if (column >= 64) {
        bits[1] |= low_bits(count) << (column - 64);
    } else {
        bits[0] |= ~uint64_t{0} << column;
        bits[1] |= low_bits(end - 64);
    }
    pending_rows |= 1u << row;
}

// 1 + character + 256 * attribute, in 16 bits: the text memory's two bytes of a
// cell read as one little-endian word, plus one.
uint16_t cell_value(uint8_t c, uint8_t attribute) { return static_cast<uint16_t>(1 + c + (attribute << 8)); }

// Each glyph of the cell font as the pixel masks of its rows, made once.
static_assert(CELL_WIDTH == 8, "a cell row is one group of pixels");
using CELL_MASKS = std::array<std::array<uint64_t, CELL_HEIGHT>, 256>;
const CELL_MASKS cell_masks = [] {
    CELL_MASKS masks{};
    for (int c = 0; c < 256; ++c)
        for (int y = 0; y < CELL_HEIGHT; ++y) masks[c][y] = ROW_MASKS[FONT_8X14[c][y]];
    return masks;
}();

// A cell's colours as groups of pixels: the background, and what turns it into
// the foreground where the glyph sets a pixel.
struct CELL_COLOURS {
    uint64_t BACKGROUND, TO_FOREGROUND;
};

CELL_COLOURS cell_colours(uint8_t attribute) {
    const uint64_t background = (attribute >> 4) * EACH_PIXEL;
    return {background, ((attribute & 0x0F) * EACH_PIXEL) ^ background};
}

// The rows of a cell on the graphics screen, from its top left pixel.
void paint_rows(uint8_t* p, uint8_t c, CELL_COLOURS colours) {
    const std::array<uint64_t, CELL_HEIGHT>& masks = cell_masks[c];
#if VELMORIA_SSE2()
    // Two rows at a time.
    static_assert(CELL_HEIGHT % 2 == 0);
    const __m128i background = _mm_set1_epi64x(static_cast<long long>(colours.BACKGROUND));
    const __m128i to_foreground = _mm_set1_epi64x(static_cast<long long>(colours.TO_FOREGROUND));
    for (int y = 0; y < CELL_HEIGHT; y += 2) {
        const __m128i rows = _mm_xor_si128(
            background, _mm_and_si128(to_foreground, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&masks[y]))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + y * SCREEN_WIDTH), rows);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + (y + 1) * SCREEN_WIDTH), _mm_unpackhi_epi64(rows, rows));
    }
#else
    for (int y = 0; y < CELL_HEIGHT; ++y)
        STORE_PIXELS(p + y * SCREEN_WIDTH, colours.BACKGROUND ^ (colours.TO_FOREGROUND & masks[y]));
#endif
}

uint8_t* cell_pixels(int column, int row) {
    return MACHINE.FRAMEBUFFER.data() + row * CELL_HEIGHT * SCREEN_WIDTH + column * CELL_WIDTH;
}

// What the console takes on trust, checked in Debug builds: a cell that it
// painted, and that no drawing has said it went over since
// (CONSOLE_CELLS_OVERDRAWN), shows its text pixel for pixel. Wherever a cell is
// left unpainted because it shows its text already, its pixels are read back
// and compared with the glyph's: a drawing that paints over console cells
// without telling the console stops the program there, rather than leave its
// pixels under the text written again.
#if defined(VELMORIA_CHECK_INVARIANTS)
void check_painted_cells(int index, std::size_t count) {
    for (int cell = index; cell < index + static_cast<int>(count); ++cell) {
        const uint16_t painted = MACHINE.CELL_PAINTED[cell];
        if (painted == NOT_PAINTED) continue;
        const uint8_t c = static_cast<uint8_t>((painted - 1) & 0xFF);
        const CELL_COLOURS colours = cell_colours(static_cast<uint8_t>((painted - 1) >> 8));
        const uint8_t* p = cell_pixels(cell % TEXT_COLUMNS, cell / TEXT_COLUMNS);
        for (int y = 0; y < CELL_HEIGHT; ++y)
            if (LOAD_PIXELS(p + y * SCREEN_WIDTH) != (colours.BACKGROUND ^ (colours.TO_FOREGROUND & cell_masks[c][y]))) {
                std::fprintf(stderr,
                             "velmoria: the console cell at column %d, row %d shows other pixels than its text: a "
                             "drawing went over it without telling the console\n",
                             cell % TEXT_COLUMNS + 1, cell / TEXT_COLUMNS + 1);
                std::abort();
            }
    }
}
#else
void check_painted_cells(int, std::size_t) {}
#endif

void paint_cell(int index) {
    const uint8_t* text = MACHINE.GRAPHICS_TEXT.data() + index * 2;
    paint_rows(cell_pixels(index % TEXT_COLUMNS, index / TEXT_COLUMNS), text[0], cell_colours(text[1]));
    MACHINE.CELL_PAINTED[index] = cell_value(text[0], text[1]);
    MACHINE.PAINTED_ROWS |= 1u << (index / TEXT_COLUMNS);
    MACHINE_CHANGED();
}

// Which of the eight cells from `index` on do not show their text: bit i for
// cell index + i.
uint32_t cells_not_showing_text(int index) {
#if VELMORIA_SSE2()
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(MACHINE.GRAPHICS_TEXT.data() + index * 2));
    const __m128i painted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(MACHINE.CELL_PAINTED.data() + index));
    const __m128i same = _mm_cmpeq_epi16(_mm_add_epi16(text, _mm_set1_epi16(1)), painted);
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(same, _mm_setzero_si128()))) & 0xFF;
#else
    uint32_t differ = 0;
    for (int i = 0; i < 8; ++i) {
        const uint8_t* text = MACHINE.GRAPHICS_TEXT.data() + (index + i) * 2;
        if (MACHINE.CELL_PAINTED[index + i] != cell_value(text[0], text[1])) differ |= 1u << i;
    }
    return differ;
#endif
}

// The cells written while painting was held that do not show their text yet,
// eight cells of a row compared at a time. Painting a cell touches that cell
// alone and charges nothing, so the order they are painted in shows nowhere.
static_assert(TEXT_COLUMNS % 8 == 0 && 64 % 8 == 0, "groups of eight cells never straddle a row or a word");
void paint_pending_cells() {
    while (pending_rows != 0) {
        const int row = std::countr_zero(pending_rows);
        pending_rows &= pending_rows - 1;
        for (int word = 0; word < PENDING_WORDS; ++word) {
            uint64_t bits = pending_bits[row][word];
            pending_bits[row][word] = 0;
            while (bits != 0) {
                const int shift = std::countr_zero(bits) & ~7;
                const int first = row * TEXT_COLUMNS + 64 * word + shift;
                uint32_t todo = static_cast<uint32_t>(bits >> shift) & 0xFF;
                bits &= ~(uint64_t{0xFF} << shift);
                todo &= cells_not_showing_text(first);
                for (; todo != 0; todo &= todo - 1) paint_cell(first + std::countr_zero(todo));
                check_painted_cells(first, 8);
            }
        }
    }
}

// One character into a cell of the graphics screen: recorded, charged, and
// painted unless the cell shows it already or painting is held. Characters that
// paint nothing are counted in `uncharged` and charged together before the next
// painting, since nothing is drawn between their charges; the caller charges
// what is left.
void put_graphics_cell(int column, int row, uint8_t c, uint8_t attribute, uint64_t& uncharged) {
    const int index = row * TEXT_COLUMNS + column;
    uint8_t* text = MACHINE.GRAPHICS_TEXT.data() + index * 2;
    text[0] = c;
    text[1] = attribute;
    // Output all the same: a program that keeps writing is not idle.
    MACHINE.EMPTY_POLLS = 0;
    if (painting_held) {
        mark_pending(row, column, 1);
        ++uncharged;
        return;
    }
    if (MACHINE.CELL_PAINTED[index] == cell_value(c, attribute)) {
        check_painted_cells(index, 1);
        ++uncharged;
        return;
    }
    if (uncharged != 0) MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, uncharged);
    uncharged = 0;
    paint_rows(cell_pixels(column, row), c, cell_colours(attribute));
    MACHINE.CELL_PAINTED[index] = cell_value(c, attribute);
    MACHINE.PAINTED_ROWS |= 1u << row;
    MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH);
    MACHINE_CHANGED();
}

void draw_cell(int column, int row, uint8_t c, uint8_t attribute) {
    if (MACHINE.GRAPHICS_ON) {
        uint64_t uncharged = 0;
        put_graphics_cell(column, row, c, attribute, uncharged);
        if (uncharged != 0) MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, uncharged);
        return;
    } else {
        const int index = (row * TEXT_COLUMNS + column) * 2;
        uint8_t* memory = ACTIVE_TEXT_MEMORY();
        memory[index] = c;
        memory[index + 1] = attribute;
        MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_TEXT);
    }
    MACHINE_CHANGED();
}

void scroll_up() {
    if (MACHINE.GRAPHICS_ON) {
        paint_pending_cells();  // the text moves up with its pixels
        constexpr int row_pixels = CELL_HEIGHT * SCREEN_WIDTH;
        uint8_t* fb = MACHINE.FRAMEBUFFER.data();
        std::memmove(fb, fb + row_pixels, (TEXT_ROWS - 1) * row_pixels);
        std::memset(fb + (TEXT_ROWS - 1) * row_pixels, background(), row_pixels);
        // Rows 0..349 hold exactly 25 cell rows, so nothing is left below them.
        uint8_t* text = MACHINE.GRAPHICS_TEXT.data();
        std::memmove(text, text + TEXT_COLUMNS * 2, (TEXT_ROWS - 1) * TEXT_COLUMNS * 2);
        std::memset(text + (TEXT_ROWS - 1) * TEXT_COLUMNS * 2, 0, TEXT_COLUMNS * 2);
        std::memmove(MACHINE.CELL_PAINTED.data(), MACHINE.CELL_PAINTED.data() + TEXT_COLUMNS,
                     (TEXT_ROWS - 1) * TEXT_COLUMNS * sizeof MACHINE.CELL_PAINTED[0]);
        std::fill(MACHINE.CELL_PAINTED.end() - TEXT_COLUMNS, MACHINE.CELL_PAINTED.end(), NOT_PAINTED);
        MACHINE.PAINTED_ROWS >>= 1;
        MACHINE_CHARGE_WORK(WORK::CONSOLE_SCROLL_GRAPH);
    } else {
        uint8_t* memory = ACTIVE_TEXT_MEMORY();
        std::memmove(memory, memory + TEXT_COLUMNS * 2, (TEXT_ROWS - 1) * TEXT_COLUMNS * 2);
        for (int i = (TEXT_ROWS - 1) * TEXT_COLUMNS * 2; i < TEXT_MEMORY_SIZE; i += 2) {
            memory[i] = ' ';
            memory[i + 1] = TEXTATTR;
        }
        MACHINE_CHARGE_WORK(WORK::CONSOLE_SCROLL_TEXT);
    }
    MACHINE_CHANGED();
}

void line_feed() {
    if (MACHINE.CURSOR_Y + 1 >= TEXT_ROWS) scroll_up();
    else ++MACHINE.CURSOR_Y;
}

// The cursor wraps at once after the last column, so writing the last cell
// of the screen scrolls it: the screen kit writes that cell directly.
void advance_cursor() {
    if (++MACHINE.CURSOR_X >= TEXT_COLUMNS) {
        MACHINE.CURSOR_X = 0;
        line_feed();
    }
}

// The characters the console acts on instead of drawing them: 7, 8, 10 and 13.
constexpr uint32_t CONTROL_CHARACTERS = (1u << 7) | (1u << 8) | (1u << 10) | (1u << 13);
bool is_control(uint8_t c) { return c < 14 && ((CONTROL_CHARACTERS >> c) & 1) != 0; }

void put(uint8_t c) {
    switch (c) {
        case 7: return;  // the bell: no speaker beep on the console route
        case 8:
            if (MACHINE.CURSOR_X > 0) --MACHINE.CURSOR_X;
            return;
        case 10: line_feed(); return;
        case 13: MACHINE.CURSOR_X = 0; return;
        default: break;
    }
    draw_cell(MACHINE.CURSOR_X, MACHINE.CURSOR_Y, c, TEXTATTR);
    advance_cursor();
}

// The cell as the text memory keeps it: character, then attribute.
void record_cell(uint8_t* cell, uint8_t c, uint8_t attribute) {
    cell[0] = c;
    cell[1] = attribute;
}

#if VELMORIA_SSE2()
// Which of the sixteen characters of `chars` are control characters: bit i for
// character i.
uint32_t controls_among_sixteen(__m128i chars) {
    const __m128i controls =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8(7)), _mm_cmpeq_epi8(chars, _mm_set1_epi8(8))),
                     _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8(10)), _mm_cmpeq_epi8(chars, _mm_set1_epi8(13))));
    return static_cast<uint32_t>(_mm_movemask_epi8(controls));
}

// The same of the eight characters in the low half of `chars`.
uint32_t controls_among_eight(__m128i chars) { return controls_among_sixteen(chars) & 0xFF; }

// Which of the eight cells from `index` on show their `words` (character and
// attribute, as the text memory keeps them): each cell's word all ones where it
// does.
__m128i cells_showing(__m128i words, int index) {
    const __m128i painted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(MACHINE.CELL_PAINTED.data() + index));
    return _mm_cmpeq_epi16(_mm_add_epi16(words, _mm_set1_epi16(1)), painted);
}

// record_unpainted() for a run of eight or more: sixteen cells at a time while
// sixteen are left, then eight at a time, the last eight taken again where the
// rest is no multiple of eight (those already recorded are recorded as they
// stand, so nothing changes).
template <bool HELD>
std::size_t record_unpainted_by_blocks(const uint8_t* text, std::size_t count, int index, uint8_t attribute) {
    uint8_t* const cells = MACHINE.GRAPHICS_TEXT.data() + index * 2;
    const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
    // The cells from `from` on up to the `stop` bit that is set first.
    auto record_up_to = [&](std::size_t from, uint32_t stop) {
        const std::size_t end = from + static_cast<std::size_t>(std::countr_zero(stop));
        for (std::size_t n = from; n < end; ++n) record_cell(cells + n * 2, text[n], attribute);
        return end;
    };
    std::size_t done = 0;
    for (; count - done >= 16; done += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + done));
        const __m128i low = _mm_unpacklo_epi8(chars, attributes), high = _mm_unpackhi_epi8(chars, attributes);
        uint32_t stop = controls_among_sixteen(chars);
        if (!HELD) {
            const int first = index + static_cast<int>(done);
            const __m128i showing = _mm_packs_epi16(cells_showing(low, first), cells_showing(high, first + 8));
            stop |= ~static_cast<uint32_t>(_mm_movemask_epi8(showing)) & 0xFFFF;
        }
        if (stop != 0) return record_up_to(done, stop);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + done * 2), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + done * 2 + 16), high);
    }
    while (done != count) {
        const std::size_t block = std::min(done, count - 8);
        const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + block));
        const __m128i words = _mm_unpacklo_epi8(chars, attributes);
        uint32_t stop = controls_among_eight(chars);
        if (!HELD) {
            const __m128i showing = cells_showing(words, index + static_cast<int>(block));
            stop |= ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(showing, _mm_setzero_si128()))) & 0xFF;
        }
        if (stop != 0) return record_up_to(block, stop);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + block * 2), words);
        done = block + 8;
    }
    return count;
}
#endif

// How many of the `count` characters from `text` on go into the cells from
// `index` on without painting: up to a control character or, unless painting is
// held, a cell that shows something else. Those are recorded here and nothing
// else: the caller charges them. Most text is written over itself (the turn
// line, the status panel), most of it a few characters at a time.
template <bool HELD>
[[gnu::always_inline]] inline std::size_t record_unpainted_run(const uint8_t* text, std::size_t count, int index,
                                                               uint8_t attribute) {
#if VELMORIA_SSE2()
    if (count >= 8) {
        // A line written over other text paints cell after cell: each is seen
        // to need painting at once.
        if (!HELD && MACHINE.CELL_PAINTED[index] != cell_value(text[0], attribute)) return 0;
        return record_unpainted_by_blocks<HELD>(text, count, index, attribute);
    }
#endif
    uint8_t* const cells = MACHINE.GRAPHICS_TEXT.data() + index * 2;
    std::size_t n = 0;
    for (; n < count; ++n) {
        const uint8_t c = text[n];
        if (is_control(c)) break;
        if (!HELD && MACHINE.CELL_PAINTED[index + n] != cell_value(c, attribute)) break;
        record_cell(cells + n * 2, c, attribute);
    }
    return n;
}

// The same, with the cells it left unpainted checked (check_painted_cells).
template <bool HELD>
[[gnu::always_inline]] inline std::size_t record_unpainted(const uint8_t* text, std::size_t count, int index,
                                                           uint8_t attribute) {
    const std::size_t n = record_unpainted_run<HELD>(text, count, index, attribute);
    if (!HELD) check_painted_cells(index, n);
    return n;
}

// put() for every character of a text on the graphics screen, where most text
// goes during a game: the colours are the same for the whole text, and the cells
// follow each other along a row up to a control character or the row's end.
// The charges and the cursor are what put() gives at every charge, so that a
// paced window sees the same; only characters that paint nothing are charged
// together, before the next painting, the row's end or a control character.
[[gnu::noinline]] void put_on_graphics(std::string_view text) {
    const uint8_t attribute = TEXTATTR;
    const uint8_t* chars = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        if (is_control(chars[i])) {
            put(chars[i++]);
            continue;
        }
        // Output all the same: a program that keeps writing is not idle.
        MACHINE.EMPTY_POLLS = 0;
        const int row = MACHINE.CURSOR_Y;
        int column = MACHINE.CURSOR_X;
        const std::size_t row_end = i + std::min<std::size_t>(size - i, static_cast<std::size_t>(TEXT_COLUMNS - column));
        uint64_t uncharged;  // characters written since the last charge, none painted
        if (painting_held) {
            const std::size_t n = record_unpainted<true>(chars + i, row_end - i, row * TEXT_COLUMNS + column, attribute);
            mark_pending(row, column, static_cast<int>(n));  // n >= 1: chars[i] is no control character
            i += n;
            column += static_cast<int>(n);
            uncharged = n;
        } else {
            uncharged = 0;
            for (;;) {
                const std::size_t n =
                    record_unpainted<false>(chars + i, row_end - i, row * TEXT_COLUMNS + column, attribute);
                i += n;
                column += static_cast<int>(n);
                uncharged += n;
                if (i == row_end || is_control(chars[i])) break;
                // A cell that shows something else.
                MACHINE.CURSOR_X = static_cast<uint8_t>(column);
                put_graphics_cell(column, row, chars[i], attribute, uncharged);
                ++i;
                ++column;
                if (i == row_end) break;
            }
        }
        if (column >= TEXT_COLUMNS) {
            MACHINE.CURSOR_X = TEXT_COLUMNS - 1;
            if (uncharged != 0) MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, uncharged);
            MACHINE.CURSOR_X = 0;
            line_feed();
            continue;
        }
        MACHINE.CURSOR_X = static_cast<uint8_t>(column);
        if (uncharged != 0) MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, uncharged);
    }
}

// Whether any of the `count` characters from `text` on is a control character.
bool holds_control(const uint8_t* text, std::size_t count) {
#if VELMORIA_SSE2()
    if (count >= 8) {
        for (std::size_t done = 0;;) {
            const std::size_t block = std::min(done, count - 8);
            const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + block));
            if (controls_among_eight(chars) != 0) return true;
            done = block + 8;
            if (done == count) return false;
        }
    }
#endif
    for (std::size_t n = 0; n < count; ++n)
        if (is_control(text[n])) return true;
    return false;
}

// Records the `count` characters from `text` on (no control character among
// them) in the cells from `index` on, all on one row, in colours `attribute`,
// and paints those that then do not show their text. Eight cells at a time where
// there are eight, compared as they are recorded rather than read back (a read
// of cells just stored, eight at a time, would wait for the stores); the last
// eight are taken again where the run is no multiple of eight, when those
// painted already show their text.
void record_and_paint(const uint8_t* text, std::size_t count, int index, uint8_t attribute) {
    uint8_t* const cells = MACHINE.GRAPHICS_TEXT.data() + index * 2;
#if VELMORIA_SSE2()
    if (count >= 8) {
        const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
        for (std::size_t done = 0;;) {
            const std::size_t block = std::min(done, count - 8);
            const __m128i words =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + block)), attributes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + block * 2), words);
            const int first = index + static_cast<int>(block);
            const __m128i painted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(MACHINE.CELL_PAINTED.data() + first));
            const __m128i same = _mm_cmpeq_epi16(_mm_add_epi16(words, _mm_set1_epi16(1)), painted);
            for (uint32_t todo = ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(same, _mm_setzero_si128()))) & 0xFF;
                 todo != 0; todo &= todo - 1)
                paint_cell(first + std::countr_zero(todo));
            done = block + 8;
            if (done == count) return;
        }
    }
#endif
    for (std::size_t n = 0; n < count; ++n) {
        record_cell(cells + n * 2, text[n], attribute);
        const int cell = index + static_cast<int>(n);
        if (MACHINE.CELL_PAINTED[cell] != cell_value(text[n], attribute)) paint_cell(cell);
    }
}

// The text as most of it comes: short of the row's end, with no control
// character, painting nothing. Such a text is recorded and charged in one step;
// any other is left to put_on_graphics(), which records the same cells again.
template <bool HELD>
bool write_within_row(std::string_view text) {
    const std::size_t size = text.size();
    const int column = MACHINE.CURSOR_X;
    if (size == 0 || size >= static_cast<std::size_t>(TEXT_COLUMNS - column)) return false;
    const int row = MACHINE.CURSOR_Y;
    if (record_unpainted<HELD>(reinterpret_cast<const uint8_t*>(text.data()), size, row * TEXT_COLUMNS + column,
                               TEXTATTR) != size)
        return false;
    MACHINE.EMPTY_POLLS = 0;  // output all the same: a program that keeps writing is not idle
    if (HELD) mark_pending(row, column, static_cast<int>(size));
    MACHINE.CURSOR_X = static_cast<uint8_t>(column + static_cast<int>(size));
    MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, size);
    return true;
}

}  // namespace

void GOTOXY(int16_t x, int16_t y) {
    if (x < 1 || x > TEXT_COLUMNS || y < 1 || y > TEXT_ROWS) return;
    MACHINE.CURSOR_X = static_cast<uint8_t>(x - 1);
    MACHINE.CURSOR_Y = static_cast<uint8_t>(y - 1);
    MACHINE_CHANGED();
}

int16_t WHEREX() { return MACHINE.CURSOR_X + 1; }
int16_t WHEREY() { return MACHINE.CURSOR_Y + 1; }

void CLRSCR() {
    if (MACHINE.GRAPHICS_ON) {
        MACHINE.FRAMEBUFFER.fill(background());
        MACHINE.GRAPHICS_TEXT.fill(0);
        CONSOLE_CELLS_OVERDRAWN(0, SCREEN_HEIGHT - 1);
        MACHINE_CHARGE_WORK(WORK::CONSOLE_CLEAR_GRAPH);
    } else {
        uint8_t* memory = ACTIVE_TEXT_MEMORY();
        for (int i = 0; i < TEXT_MEMORY_SIZE; i += 2) {
            memory[i] = ' ';
            memory[i + 1] = TEXTATTR;
        }
        MACHINE_CHARGE_WORK(WORK::CONSOLE_CLEAR_TEXT);
    }
    MACHINE.CURSOR_X = MACHINE.CURSOR_Y = 0;
    MACHINE_CHANGED();
}

void CLREOL() {
    for (int x = MACHINE.CURSOR_X; x < TEXT_COLUMNS; ++x) draw_cell(x, MACHINE.CURSOR_Y, ' ', TEXTATTR);
}

void TEXTMODE(int16_t mode) {
    uint8_t video_mode = MACHINE.MONO_DISPLAY ? VIDEO_MODE_TEXT_MONO
                         : (mode & 0xFF) == BW80 ? static_cast<uint8_t>(BW80)
                                                 : VIDEO_MODE_TEXT_COLOUR;
    MACHINE_SET_TEXT_MODE(video_mode);
    TEXTATTR = 0x07;
}

void WRITE(std::string_view text) {
    if (MACHINE.GRAPHICS_ON) {
        if (!(painting_held ? write_within_row<true>(text) : write_within_row<false>(text))) put_on_graphics(text);
        return;
    }
    for (char c : text) put(static_cast<uint8_t>(c));
}

void WRITE(char c) { put(static_cast<uint8_t>(c)); }

void WRITE_NUM(int32_t value, int width) {
    // The field in one text when it fits the buffer, as most do; a wider one
    // starts with the spaces beyond it. The digits go in from the right.
    constexpr int most = 32;
    for (int pad = width - most; pad > 0; --pad) put(' ');
    char field[most];
    std::memset(field, ' ', sizeof field);
    char* const end = field + most;
    char* first = end;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = '-';
    first = std::min(first, end - std::clamp(width, 0, most));
    WRITE(std::string_view(first, static_cast<std::size_t>(end - first)));
}

void WRITELN(std::string_view text) {
    WRITE(text);
    put(13);
    put(10);
}

char READKEY() {
    if (scan_pending) {
        scan_pending = false;
        return static_cast<char>(pending_scan);
    }
    while (!MACHINE_KEY_WAITING()) MACHINE_INPUT_WAIT();
    uint16_t key = MACHINE_POP_KEY();
    uint8_t c = key & 0xFF;
    if (c == 0) {
        scan_pending = true;
        pending_scan = static_cast<uint8_t>(key >> 8);
    }
    return static_cast<char>(c);
}

bool KEYPRESSED() {
    MACHINE_INPUT_POLL();
    return KEY_WAITING();
}

bool KEY_WAITING() { return scan_pending || MACHINE_KEY_WAITING(); }

void DELAY(uint16_t ms) { CURRENT_BACKEND().DELAY(ms); }

void SOUND(uint16_t hz) {
    MACHINE.TONE_HZ = hz;
    CURRENT_BACKEND().TONE_CHANGED();
}

void NOSOUND() {
    MACHINE.TONE_HZ = 0;
    CURRENT_BACKEND().TONE_CHANGED();
}

bool CONSOLE_CODE_PENDING() { return scan_pending; }

void CONSOLE_CELLS_OVERDRAWN(int top, int bottom) {
    // Most drawing is on the map, above every row where the console has painted
    // or holds text back (none: 32 rows down, below the screen).
    if (bottom >= 0 && bottom < CELL_HEIGHT * std::countr_zero(MACHINE.PAINTED_ROWS | pending_rows)) return;
    top = std::max(top, 0) / CELL_HEIGHT;
    bottom = std::min(bottom, SCREEN_HEIGHT - 1) / CELL_HEIGHT;
    if (top > bottom) return;
    const uint32_t rows = static_cast<uint32_t>((uint64_t{2} << bottom) - (uint64_t{1} << top));
    if (((MACHINE.PAINTED_ROWS | pending_rows) & rows) == 0) return;
    // Only rows marked painted hold cells not 0.
    for (uint32_t painted = MACHINE.PAINTED_ROWS & rows; painted != 0; painted &= painted - 1) {
        auto row = MACHINE.CELL_PAINTED.begin() + std::countr_zero(painted) * TEXT_COLUMNS;
        std::fill(row, row + TEXT_COLUMNS, NOT_PAINTED);
    }
    MACHINE.PAINTED_ROWS &= ~rows;
    // Text still held back there is the text the drawing went over: it stays unpainted.
    for (uint32_t held = pending_rows & rows; held != 0; held &= held - 1)
        pending_bits[std::countr_zero(held)].fill(0);
    pending_rows &= ~rows;
}

void CONSOLE_HOLD_PAINTING() { painting_held = true; }

void CONSOLE_RELEASE_PAINTING() {
    painting_held = false;
    paint_pending_cells();
}

bool CONSOLE_WRITE_FIELD(std::string_view shown, std::size_t written, std::size_t cursor_after) {
    if (!MACHINE.GRAPHICS_ON || painting_held) return false;
    const int column = MACHINE.CURSOR_X, row = MACHINE.CURSOR_Y;
    const std::size_t room = static_cast<std::size_t>(TEXT_COLUMNS - column);
    const std::size_t size = shown.size();
    // Text reaching the last cell of the screen would scroll it on the way.
    if (size == 0 || size > room || (size == room && row == TEXT_ROWS - 1) || cursor_after > size) return false;
    const uint8_t* chars = reinterpret_cast<const uint8_t*>(shown.data());
    if (holds_control(chars, size)) return false;
    // The writes charge first; the cells are painted when the last is done.
    MACHINE.EMPTY_POLLS = 0;  // output all the same: a program that keeps writing is not idle
    if (written != 0) MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, written);
    const int index = row * TEXT_COLUMNS + column;
    record_and_paint(chars, size, index, TEXTATTR);
    check_painted_cells(index, size);
    const std::size_t end = static_cast<std::size_t>(column) + cursor_after;
    if (end == TEXT_COLUMNS) {
        MACHINE.CURSOR_X = 0;
        ++MACHINE.CURSOR_Y;  // never past the last row: a text reaching its end is refused
    } else {
        MACHINE.CURSOR_X = static_cast<uint8_t>(end);
    }
    MACHINE_CHANGED();
    return true;
}

namespace {
const RESET_WITH_MACHINE reset_with_machine{RESET_STEP::CONSOLE, CRT_RESET};
}  // namespace

void CRT_RESET() {
    MACHINE.CELL_PAINTED.fill(NOT_PAINTED);
    MACHINE.PAINTED_ROWS = 0;
    for (auto& row : pending_bits) row.fill(0);
    pending_rows = 0;
    painting_held = false;
    TEXTATTR = 0x07;
    scan_pending = false;
    pending_scan = 0;
}
