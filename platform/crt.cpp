// The text console. In text mode the characters go into the text memory; on the
// graphics screen they are drawn as 8x14 cells, as the video BIOS does, and kept
// as text in MACHINE.GRAPHICS_TEXT.
#include "platform/crt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/fonts.h"
#include "platform/machine.h"
#include "platform/pixel_rows.h"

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
// only when the hold ends, if they then show something else.
bool painting_held = false;
std::array<bool, TEXT_ROWS * TEXT_COLUMNS> cell_pending{};
std::vector<int> pending_cells;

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
#if defined(__SSE2__)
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


void paint_cell(int index) {
    const uint8_t* text = MACHINE.GRAPHICS_TEXT.data() + index * 2;
    paint_rows(cell_pixels(index % TEXT_COLUMNS, index / TEXT_COLUMNS), text[0], cell_colours(text[1]));
    MACHINE.CELL_PAINTED[index] = cell_value(text[0], text[1]);
    MACHINE.PAINTED_ROWS |= 1u << (index / TEXT_COLUMNS);
    MACHINE_CHANGED();
}

// The cells written while painting was held that do not show their text yet.
void paint_pending_cells() {
    for (int index : pending_cells) {
        cell_pending[index] = false;
        const uint8_t* text = MACHINE.GRAPHICS_TEXT.data() + index * 2;
        if (MACHINE.CELL_PAINTED[index] != cell_value(text[0], text[1])) paint_cell(index);
    }
    pending_cells.clear();
}

// One character into a cell of the graphics screen: recorded, charged, and
// painted unless the cell shows it already or painting is held. Characters that
// paint nothing are counted in `uncharged` and charged together before the next
// painting, since nothing is drawn between their charges; the caller charges
// what is left.
void put_graphics_cell(int column, int row, uint8_t c, uint8_t attribute, const CELL_COLOURS& colours,
                       uint64_t& uncharged) {
    const int index = row * TEXT_COLUMNS + column;
    uint8_t* text = MACHINE.GRAPHICS_TEXT.data() + index * 2;
    text[0] = c;
    text[1] = attribute;
    // Output all the same: a program that keeps writing is not idle.
    MACHINE.EMPTY_POLLS = 0;
    if (painting_held) {
        if (!cell_pending[index]) {
            cell_pending[index] = true;
            pending_cells.push_back(index);
        }
        ++uncharged;
        return;
    }
    if (MACHINE.CELL_PAINTED[index] == cell_value(c, attribute)) {
        ++uncharged;
        return;
    }
    if (uncharged != 0) MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, uncharged);
    uncharged = 0;
    paint_rows(cell_pixels(column, row), c, colours);
    MACHINE.CELL_PAINTED[index] = cell_value(c, attribute);
    MACHINE.PAINTED_ROWS |= 1u << row;
    MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH);
    MACHINE_CHANGED();
}

void draw_cell(int column, int row, uint8_t c, uint8_t attribute) {
    if (MACHINE.GRAPHICS_ON) {
        uint64_t uncharged = 0;
        put_graphics_cell(column, row, c, attribute, cell_colours(attribute), uncharged);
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

// The characters the console acts on instead of drawing them.
bool is_control(uint8_t c) { return c == 7 || c == 8 || c == 10 || c == 13; }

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

// put() for every character of a text on the graphics screen, where most text
// goes during a game: the colours are the same for the whole text, and the cells
// follow each other along a row up to a control character or the row's end.
void put_on_graphics(std::string_view text) {
    const uint8_t attribute = TEXTATTR;
    const CELL_COLOURS colours = cell_colours(attribute);
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_control(static_cast<uint8_t>(text[i]))) {
            put(static_cast<uint8_t>(text[i++]));
            continue;
        }
        int column = MACHINE.CURSOR_X;
        uint64_t uncharged = 0;  // characters written since the last charge, none painted
        for (; i < text.size(); ++i) {
            const uint8_t c = static_cast<uint8_t>(text[i]);
            if (is_control(c)) break;
            // Most text is written over itself (the turn line, the status panel):
            // such a cell is only recorded here.
            const int index = MACHINE.CURSOR_Y * TEXT_COLUMNS + column;
            if (painting_held || MACHINE.CELL_PAINTED[index] == cell_value(c, attribute)) {
                MACHINE.GRAPHICS_TEXT[index * 2] = c;
                MACHINE.GRAPHICS_TEXT[index * 2 + 1] = attribute;
                MACHINE.EMPTY_POLLS = 0;
                if (painting_held && !cell_pending[index]) {
                    cell_pending[index] = true;
                    pending_cells.push_back(index);
                }
                ++uncharged;
            } else {
                put_graphics_cell(column, MACHINE.CURSOR_Y, c, attribute, colours, uncharged);
            }
            column = static_cast<uint8_t>(column + 1);  // as the cursor counts
            if (column >= TEXT_COLUMNS) {
                if (uncharged != 0) MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, uncharged);
                uncharged = 0;
                MACHINE.CURSOR_X = 0;
                line_feed();
                ++i;
                break;
            }
            MACHINE.CURSOR_X = static_cast<uint8_t>(column);
        }
        if (uncharged != 0) MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH, uncharged);
    }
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

void TEXTCOLOR(uint8_t colour) { TEXTATTR = static_cast<uint8_t>((TEXTATTR & 0xF0) | (colour & 0x0F)); }

void TEXTBACKGROUND(uint8_t colour) { TEXTATTR = static_cast<uint8_t>((TEXTATTR & 0x0F) | ((colour & 0x0F) << 4)); }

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
        put_on_graphics(text);
        return;
    }
    for (char c : text) put(static_cast<uint8_t>(c));
}

void WRITE(char c) { put(static_cast<uint8_t>(c)); }

void WRITE_NUM(int32_t value, int width) {
    // The field in one text when it fits the buffer, as most do; a wider one
    // starts with the spaces beyond it.
    char field[32];
    constexpr int most = static_cast<int>(sizeof field);
    for (int pad = width - most; pad > 0; --pad) put(' ');
    char digits[11];  // "-2147483648"
    const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    const int length = std::max(count, std::min(width, most));
    std::memset(field, ' ', static_cast<std::size_t>(length - count));
    std::memcpy(field + length - count, digits, static_cast<std::size_t>(count));
    WRITE(std::string_view(field, static_cast<std::size_t>(length)));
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
    top = std::max(top, 0) / CELL_HEIGHT;
    bottom = std::min(bottom, SCREEN_HEIGHT - 1) / CELL_HEIGHT;
    if (top > bottom) return;
    // Most drawing is on the map, where the console has painted nothing.
    const uint32_t rows = static_cast<uint32_t>((uint64_t{2} << bottom) - (uint64_t{1} << top));
    if ((MACHINE.PAINTED_ROWS & rows) == 0 && pending_cells.empty()) return;
    MACHINE.PAINTED_ROWS &= ~rows;
    std::fill(MACHINE.CELL_PAINTED.begin() + top * TEXT_COLUMNS, MACHINE.CELL_PAINTED.begin() + (bottom + 1) * TEXT_COLUMNS,
              NOT_PAINTED);
    if (pending_cells.empty()) return;
    // Text still held back there is the text the drawing went over: it stays unpainted.
    std::fill(cell_pending.begin() + top * TEXT_COLUMNS, cell_pending.begin() + (bottom + 1) * TEXT_COLUMNS, false);
    std::erase_if(pending_cells, [](int index) { return !cell_pending[index]; });
}

void CONSOLE_HOLD_PAINTING() { painting_held = true; }

void CONSOLE_RELEASE_PAINTING() {
    painting_held = false;
    paint_pending_cells();
}

void CRT_RESET() {
    MACHINE.CELL_PAINTED.fill(NOT_PAINTED);
    MACHINE.PAINTED_ROWS = 0;
    cell_pending.fill(false);
    pending_cells.clear();
    painting_held = false;
    TEXTATTR = 0x07;
    scan_pending = false;
    pending_scan = 0;
}
