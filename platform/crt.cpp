// The text console. In text mode the characters go into the text memory; on the
// graphics screen they are drawn as 8x14 cells, as the video BIOS does, and kept
// as text in MACHINE.GRAPHICS_TEXT.
#include "platform/crt.h"

#include <cstring>
#include <string>

#include "platform/fonts.h"
#include "platform/machine.h"

uint8_t TEXTATTR = 0x07;

namespace {

bool scan_pending = false;
uint8_t pending_scan = 0;

uint8_t background() { return TEXTATTR >> 4; }

void draw_cell(int column, int row, uint8_t c, uint8_t attribute) {
    int index = (row * TEXT_COLUMNS + column) * 2;
    if (MACHINE.GRAPHICS_ON) {
        uint8_t fg = attribute & 0x0F, bg = attribute >> 4;
        uint8_t* top = MACHINE.FRAMEBUFFER.data() + row * CELL_HEIGHT * SCREEN_WIDTH + column * CELL_WIDTH;
        for (int y = 0; y < CELL_HEIGHT; ++y) {
            uint8_t bits = FONT_8X14[c][y];
            uint8_t* p = top + y * SCREEN_WIDTH;
            for (int x = 0; x < CELL_WIDTH; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
        }
        MACHINE.GRAPHICS_TEXT[index] = c;
        MACHINE.GRAPHICS_TEXT[index + 1] = attribute;
        MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_GRAPH);
    } else {
        uint8_t* memory = ACTIVE_TEXT_MEMORY();
        memory[index] = c;
        memory[index + 1] = attribute;
        MACHINE_CHARGE_WORK(WORK::CONSOLE_CHAR_TEXT);
    }
    MACHINE_CHANGED();
}

void scroll_up() {
    if (MACHINE.GRAPHICS_ON) {
        constexpr int row_pixels = CELL_HEIGHT * SCREEN_WIDTH;
        uint8_t* fb = MACHINE.FRAMEBUFFER.data();
        std::memmove(fb, fb + row_pixels, (TEXT_ROWS - 1) * row_pixels);
        std::memset(fb + (TEXT_ROWS - 1) * row_pixels, background(), row_pixels);
        // Rows 0..349 hold exactly 25 cell rows, so nothing is left below them.
        uint8_t* text = MACHINE.GRAPHICS_TEXT.data();
        std::memmove(text, text + TEXT_COLUMNS * 2, (TEXT_ROWS - 1) * TEXT_COLUMNS * 2);
        std::memset(text + (TEXT_ROWS - 1) * TEXT_COLUMNS * 2, 0, TEXT_COLUMNS * 2);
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
    // The cursor wraps at once after the last column, so writing the last cell
    // of the screen scrolls it: the screen kit writes that cell directly.
    if (++MACHINE.CURSOR_X >= TEXT_COLUMNS) {
        MACHINE.CURSOR_X = 0;
        line_feed();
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
    for (char c : text) put(static_cast<uint8_t>(c));
}

void WRITE(char c) { put(static_cast<uint8_t>(c)); }

void WRITE_NUM(int32_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    WRITE(digits);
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
    return scan_pending || MACHINE_KEY_WAITING();
}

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

void CRT_RESET() {
    TEXTATTR = 0x07;
    scan_pending = false;
    pending_scan = 0;
}
