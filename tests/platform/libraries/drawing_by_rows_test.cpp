// Drawing done a row of pixels at a time gives what the operations' rules give
// pixel by pixel: saved images, put operations, default-font text, console cells,
// flood fills and the machine time each of them charges, also at the screen's edges.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/libraries/crt.h"
#include "platform/machine/fonts.h"
#include "tests/support/platform_fixture.h"

namespace {

using FRAME = decltype(MACHINE.FRAMEBUFFER);

class BY_ROWS : public PLATFORM_TEST {
protected:
    void SetUp() override {
        PLATFORM_TEST::SetUp();
        START_GRAPHICS();
        for (uint8_t& p : MACHINE.FRAMEBUFFER) p = static_cast<uint8_t>(random() % 16);
    }
    // Machine time as nanoseconds, so that parts of a microsecond count too.
    static uint64_t CLOCK_NS() { return MACHINE.CLOCK_US * 1000 + MACHINE.CLOCK_NS; }
    static uint64_t COST(WORK kind, uint64_t units = 1) {
        return units * WORK_COSTS[static_cast<std::size_t>(kind)].NANOSECONDS;
    }
    std::mt19937 random{1990};
};

bool on_screen(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

// --- The rules pixel by pixel.

std::vector<uint8_t> REFERENCE_GETIMAGE(const FRAME& fb, int x1, int y1, int x2, int y2) {
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1, bytes = (width + 7) / 8;
    std::vector<uint8_t> out(4 + static_cast<std::size_t>(height * 4 * bytes), 0);
    out[0] = static_cast<uint8_t>((width - 1) & 0xFF);
    out[1] = static_cast<uint8_t>((width - 1) >> 8);
    out[2] = static_cast<uint8_t>((height - 1) & 0xFF);
    out[3] = static_cast<uint8_t>((height - 1) >> 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = left + x, sy = top + y;
            const uint8_t c = on_screen(sx, sy) ? fb[sy * SCREEN_WIDTH + sx] : 0;
            for (int plane = 0; plane < 4; ++plane)
                if (c & (1 << plane)) out[4 + (y * 4 + plane) * bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    return out;
}

void REFERENCE_PUTIMAGE(FRAME& fb, int x0, int y0, const std::vector<uint8_t>& in, uint16_t op) {
    const int width = (in[0] | (in[1] << 8)) + 1, height = (in[2] | (in[3] << 8)) + 1, bytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!on_screen(x0 + x, y0 + y)) continue;
            uint8_t c = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (in[4 + (y * 4 + plane) * bytes + x / 8] & (0x80 >> (x % 8))) c |= static_cast<uint8_t>(1 << plane);
            uint8_t& d = fb[(y0 + y) * SCREEN_WIDTH + x0 + x];
            switch (op) {
                case XORPUT: d ^= c; break;
                case ORPUT: d |= c; break;
                case ANDPUT: d &= c; break;
                case NOTPUT: d = static_cast<uint8_t>(~c & 0x0F); break;
                default: d = c; break;
            }
        }
}

void REFERENCE_OUTTEXTXY(FRAME& fb, int x, int y, const std::string& text, uint8_t colour, int scale, bool vertical) {
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < length; ++i)
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx) {
                if (!(FONT_8X8[static_cast<uint8_t>(text[i])][gy] & (0x80 >> gx))) continue;
                const int px = vertical ? x + gy * scale : x + (i * 8 + gx) * scale;
                const int py = vertical ? y + ((length - i) * 8 - 1 - gx) * scale : y + gy * scale;
                for (int by = 0; by < scale; ++by)
                    for (int bx = 0; bx < scale; ++bx)
                        if (on_screen(px + bx, py + by)) fb[(py + by) * SCREEN_WIDTH + px + bx] = colour;
            }
}

// The scanline fill as a pixel-by-pixel scan makes it, with the runs it paints.
struct FILL_COUNT {
    uint64_t SPANS = 0, PIXELS = 0;
};
FILL_COUNT REFERENCE_SCANLINE_FILL(FRAME& fb, int seed_x, int seed_y, uint8_t border, uint8_t colour) {
    FILL_COUNT count;
    std::vector<bool> painted(fb.size());
    auto open = [&](int i) { return fb[i] != border && !painted[i]; };
    std::vector<std::pair<int, int>> stack{{seed_x, seed_y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        const int row = sy * SCREEN_WIDTH;
        if (!open(row + sx)) continue;
        int left = sx, right = sx;
        while (left > 0 && open(row + left - 1)) --left;
        while (right < SCREEN_WIDTH - 1 && open(row + right + 1)) ++right;
        for (int x = left; x <= right; ++x) {
            fb[row + x] = colour;
            painted[row + x] = true;
        }
        ++count.SPANS;
        count.PIXELS += static_cast<uint64_t>(right - left + 1);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= SCREEN_HEIGHT) continue;
            for (int x = left; x <= right;) {
                if (!open(ny * SCREEN_WIDTH + x)) {
                    ++x;
                    continue;
                }
                stack.push_back({x, ny});
                while (x <= right && open(ny * SCREEN_WIDTH + x)) ++x;
            }
        }
    }
    return count;
}

// --- Saved images

// Corners on the screen, astride each edge, and wholly off it; widths on and off
// whole groups of eight.
constexpr std::array<int, 9> BOX_X = {-40, -9, -3, 0, 5, 301, 617, 633, 650};
constexpr std::array<int, 6> BOX_Y = {-12, -2, 0, 147, 343, 352};
constexpr std::array<int, 12> BOX_WIDTH = {1, 2, 7, 8, 9, 15, 16, 17, 24, 25, 33, 41};

TEST_F(BY_ROWS, GetImageReadsEveryBoxAsThePixelRuleDoes) {
    for (int x : BOX_X)
        for (int y : BOX_Y)
            for (int width : BOX_WIDTH)
                for (int height : {1, 9}) {
                    const int x2 = x + width - 1, y2 = y + height - 1;
                    // The corners may come in either order.
                    const bool swap = (x + y + width) % 2 == 0;
                    const int16_t ax = static_cast<int16_t>(swap ? x2 : x), bx = static_cast<int16_t>(swap ? x : x2);
                    const std::vector<uint8_t> expected = REFERENCE_GETIMAGE(MACHINE.FRAMEBUFFER, ax, y, bx, y2);
                    std::vector<uint8_t> box(IMAGESIZE(ax, static_cast<int16_t>(y), bx, static_cast<int16_t>(y2)), 0xA5);
                    ASSERT_EQ(box.size(), expected.size());
                    const uint64_t start = CLOCK_NS();
                    GETIMAGE(ax, static_cast<int16_t>(y), bx, static_cast<int16_t>(y2), box.data());
                    ASSERT_EQ(box, expected) << x << "," << y << " " << width << "x" << height;
                    ASSERT_EQ(CLOCK_NS() - start,
                              COST(WORK::IMAGE_CALL) + COST(WORK::IMAGE_PIXEL, static_cast<uint64_t>(width) * height));
                }
}

TEST_F(BY_ROWS, PutImageCombinesEveryPixelAsThePixelRuleDoes) {
    for (uint16_t op : {NORMALPUT, XORPUT, ORPUT, ANDPUT, NOTPUT})
        for (int x : BOX_X)
            for (int y : BOX_Y)
                for (int width : BOX_WIDTH) {
                    const int height = 1 + (x + 50 + width) % 10;
                    // Any bits at all, those past the image's right edge included.
                    std::vector<uint8_t> image(IMAGESIZE(0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1)));
                    for (uint8_t& b : image) b = static_cast<uint8_t>(random());
                    image[0] = static_cast<uint8_t>(width - 1);
                    image[1] = 0;
                    image[2] = static_cast<uint8_t>(height - 1);
                    image[3] = 0;
                    FRAME expected = MACHINE.FRAMEBUFFER;
                    REFERENCE_PUTIMAGE(expected, x, y, image, op);
                    const uint64_t start = CLOCK_NS(), serial = MACHINE.FRAME_SERIAL;
                    PUTIMAGE(static_cast<int16_t>(x), static_cast<int16_t>(y), image.data(), op);
                    ASSERT_TRUE(MACHINE.FRAMEBUFFER == expected) << op << ": " << x << "," << y << " " << width << "x" << height;
                    ASSERT_EQ(CLOCK_NS() - start,
                              COST(WORK::IMAGE_CALL) + COST(WORK::IMAGE_PIXEL, static_cast<uint64_t>(width) * height));
                    ASSERT_EQ(MACHINE.FRAME_SERIAL, serial + 1);
                }
}

TEST_F(BY_ROWS, AnImagePutBackIsReadAgainAsItWasSaved) {
    for (int x : {-3, 0, 301, 633})
        for (int width : {8, 9, 17, 25}) {
            const int16_t x1 = static_cast<int16_t>(x), x2 = static_cast<int16_t>(x + width - 1);
            std::vector<uint8_t> saved(IMAGESIZE(x1, 100, x2, 108));
            GETIMAGE(x1, 100, x2, 108, saved.data());
            const std::vector<uint8_t> copy = saved;
            SETCOLOR(14);
            OUTTEXTXY(x1, 100, "88");  // a figure drawn over it, then taken off again
            PUTIMAGE(x1, 100, saved.data(), NORMALPUT);
            const uint64_t start = CLOCK_NS();
            std::vector<uint8_t> again(saved.size(), 0xAA);
            GETIMAGE(x1, 100, x2, 108, again.data());
            EXPECT_EQ(again, copy);
            EXPECT_EQ(again, REFERENCE_GETIMAGE(MACHINE.FRAMEBUFFER, x1, 100, x2, 108));
            EXPECT_EQ(CLOCK_NS() - start, COST(WORK::IMAGE_CALL) + COST(WORK::IMAGE_PIXEL, 9ull * width));
        }
}

TEST_F(BY_ROWS, AnImagePutBackIsReadAfreshOnceAnythingIsDrawn) {
    // After the put, a pixel inside the box, a line across it, or another put.
    std::vector<uint8_t> saved(IMAGESIZE(300, 100, 324, 108)), other(IMAGESIZE(0, 0, 24, 8));
    GETIMAGE(0, 0, 24, 8, other.data());
    const std::vector<std::function<void()>> drawings = {
        [] { PUTPIXEL(310, 104, static_cast<uint16_t>((GETPIXEL(310, 104) + 1) % 16)); },
        [] { SETCOLOR(12); LINE(290, 102, 330, 102); },
        [&] { PUTIMAGE(300, 100, other.data(), XORPUT); },
        [] { SETCOLOR(9); OUTTEXTXY(300, 100, "7"); },
    };
    for (const auto& draw : drawings) {
        SETCOLOR(14);
        OUTTEXTXY(300, 100, "88");
        GETIMAGE(300, 100, 324, 108, saved.data());
        PUTIMAGE(300, 100, saved.data(), NORMALPUT);
        draw();
        std::vector<uint8_t> read(saved.size());
        GETIMAGE(300, 100, 324, 108, read.data());
        EXPECT_EQ(read, REFERENCE_GETIMAGE(MACHINE.FRAMEBUFFER, 300, 100, 324, 108));
        EXPECT_NE(read, saved);
    }
    // An image with bits set past its width, put back: the reading leaves them clear.
    std::vector<uint8_t> ragged(IMAGESIZE(0, 0, 4, 1), 0xFF);
    ragged[0] = 4;
    ragged[1] = ragged[2] = ragged[3] = 0;
    ragged[2] = 1;
    PUTIMAGE(40, 40, ragged.data(), NORMALPUT);
    std::vector<uint8_t> read(ragged.size());
    GETIMAGE(40, 40, 44, 41, read.data());
    EXPECT_EQ(read, REFERENCE_GETIMAGE(MACHINE.FRAMEBUFFER, 40, 40, 44, 41));
    EXPECT_NE(read, ragged);
}

// A box read from the screen is put again by copying the pixels it was read from,
// when the buffer still holds exactly that image; any change to the buffer,
// even a single bit, and the put unpacks the buffer's own image.
TEST_F(BY_ROWS, AnImageReadEarlierIsPutAsTheBufferHoldsIt) {
    struct CASE {
        const char* WHAT;
        int WIDTH, HEIGHT;
        std::function<void(std::vector<uint8_t>&)> CHANGE;  // done to the buffer before the put
    };
    const std::vector<uint8_t> other = REFERENCE_GETIMAGE(MACHINE.FRAMEBUFFER, 200, 200, 224, 208);
    const std::vector<CASE> cases = {
        {"as read", 25, 9, [](std::vector<uint8_t>&) {}},
        {"a bit of the last row's last plane", 25, 9, [](std::vector<uint8_t>& b) { b.back() ^= 0x80; }},
        {"a bit of the first row", 17, 9, [](std::vector<uint8_t>& b) { b[4] ^= 0x01; }},
        {"the height", 9, 9, [](std::vector<uint8_t>& b) { b[2] = 7; }},
        {"another image of the size", 25, 9, [&](std::vector<uint8_t>& b) { b = other; }},
        {"a box of one row", 32, 1, [](std::vector<uint8_t>&) {}},
        {"the widest box kept", 32, 16, [](std::vector<uint8_t>& b) { b[40] ^= 0x10; }},
        {"a box too wide to keep", 33, 9, [](std::vector<uint8_t>&) {}},
        {"a box too high to keep", 8, 17, [](std::vector<uint8_t>&) {}},
        {"a narrow box", 3, 12, [](std::vector<uint8_t>&) {}},
    };
    for (const CASE& c : cases)
        for (int put_x : {301, 40, 636}) {  // where it was read, elsewhere, partly off the screen
            const int16_t x2 = static_cast<int16_t>(300 + c.WIDTH), y2 = static_cast<int16_t>(100 + c.HEIGHT - 1);
            std::vector<uint8_t> buffer(IMAGESIZE(301, 100, x2, y2));
            GETIMAGE(301, 100, x2, y2, buffer.data());
            c.CHANGE(buffer);
            SETCOLOR(14);
            OUTTEXTXY(301, 100, "888");  // a figure over the box, and over the place of the put
            OUTTEXTXY(static_cast<int16_t>(put_x), 100, "888");
            FRAME expected = MACHINE.FRAMEBUFFER;
            REFERENCE_PUTIMAGE(expected, put_x, 100, buffer, NORMALPUT);
            const uint64_t start = CLOCK_NS(), serial = MACHINE.FRAME_SERIAL;
            PUTIMAGE(static_cast<int16_t>(put_x), 100, buffer.data(), NORMALPUT);
            const int width = (buffer[0] | (buffer[1] << 8)) + 1, height = (buffer[2] | (buffer[3] << 8)) + 1;
            ASSERT_TRUE(MACHINE.FRAMEBUFFER == expected) << c.WHAT << " at " << put_x;
            ASSERT_EQ(CLOCK_NS() - start, COST(WORK::IMAGE_CALL) + COST(WORK::IMAGE_PIXEL, 1ull * width * height));
            ASSERT_EQ(MACHINE.FRAME_SERIAL, serial + 1);
        }
    // Only a pixel's four colour bits are saved, whatever else its byte holds.
    MACHINE.FRAMEBUFFER[100 * SCREEN_WIDTH + 310] = 0x3B;
    std::vector<uint8_t> box(IMAGESIZE(301, 100, 325, 108));
    GETIMAGE(301, 100, 325, 108, box.data());
    PUTIMAGE(40, 100, box.data(), NORMALPUT);
    EXPECT_EQ(PIXEL(49, 100), 0x0B);
}

// Images are kept by the address of their buffer, in a few hundred places: some
// buffers share a place, and the one read later takes it over. Every distance
// between two buffers up to a few hundred bytes is tried.
TEST_F(BY_ROWS, BuffersThatShareAPlaceKeepTheirOwnImages) {
    for (std::size_t apart = 0; apart < 400; ++apart) {
        const std::size_t size = IMAGESIZE(0, 0, 24, 8);
        std::vector<uint8_t> buffers(apart + 2 * size);
        uint8_t* first = buffers.data();
        uint8_t* second = buffers.data() + apart + size;
        GETIMAGE(100, 50, 124, 58, first);
        const std::vector<uint8_t> first_image(first, first + size);
        PUTIMAGE(400, 200, first, NORMALPUT);  // the screen at (400, 200) now holds the first image
        GETIMAGE(500, 300, 524, 308, second);
        // The box just put back is read as the screen holds it.
        std::vector<uint8_t> read(size);
        GETIMAGE(400, 200, 424, 208, read.data());
        ASSERT_EQ(read, first_image) << apart;
        ASSERT_EQ(read, REFERENCE_GETIMAGE(MACHINE.FRAMEBUFFER, 400, 200, 424, 208)) << apart;
        // And each buffer puts its own image.
        SETCOLOR(3);
        OUTTEXTXY(10, 10, "999");
        OUTTEXTXY(300, 10, "999");
        FRAME expected = MACHINE.FRAMEBUFFER;
        REFERENCE_PUTIMAGE(expected, 10, 10, first_image, NORMALPUT);
        REFERENCE_PUTIMAGE(expected, 300, 10, std::vector<uint8_t>(second, second + size), NORMALPUT);
        PUTIMAGE(10, 10, first, NORMALPUT);
        PUTIMAGE(300, 10, second, NORMALPUT);
        ASSERT_TRUE(MACHINE.FRAMEBUFFER == expected) << apart;
    }
}

// --- Text

TEST_F(BY_ROWS, DefaultFontTextPaintsThePixelRulesGlyphsAnywhere) {
    const std::string texts[] = {"7", "42", "999", "Velmoria 1990", std::string("\x00\xFF\xDB", 3)};
    for (const std::string& text : texts)
        for (int x : {-20, -5, 0, 100, 600, 633, 641})
            for (int y : {-6, 0, 170, 342, 345})
                for (int scale : {1, 2})
                    for (bool vertical : {false, true}) {
                        const uint8_t colour = static_cast<uint8_t>(random() % 16);
                        SETCOLOR(colour);
                        SETTEXTSTYLE(DEFAULTFONT, vertical ? VERTDIR : HORIZDIR, static_cast<uint16_t>(scale));
                        FRAME expected = MACHINE.FRAMEBUFFER;
                        REFERENCE_OUTTEXTXY(expected, x, y, text, colour, scale, vertical);
                        const uint64_t start = CLOCK_NS();
                        OUTTEXTXY(static_cast<int16_t>(x), static_cast<int16_t>(y), text);
                        ASSERT_TRUE(MACHINE.FRAMEBUFFER == expected)
                            << text << " at " << x << "," << y << " size " << scale << (vertical ? " up" : "");
                        ASSERT_EQ(CLOCK_NS() - start,
                                  COST(WORK::GRAPH_TEXT_CALL) +
                                      COST(WORK::GRAPH_TEXT_PIXEL, 64ull * scale * scale * text.size()));
                    }
}

TEST_F(BY_ROWS, ConsoleTextDrawsEachCellLikeOneCharacterAtATime) {
    // Control characters, a wrap at column 80 and a scroll at the last cell, in
    // one text, against the same characters written one by one: on cells that
    // show other text and, written again with a few characters changed, on cells
    // that mostly show it already; plainly and with painting held, where a
    // drawing over the first row written keeps that row's text from showing.
    std::string text = "Turn : 12";
    text += '\r';
    text += "ab\bc\x07" + std::string(75, '*');
    text += '\n';
    text += std::string(200, '#') + "\xDB\x01";
    std::string again = text;
    for (std::size_t i = 3; i < again.size(); i += 37)
        if (again[i] == '*' || again[i] == '#') again[i] = 'o';
    TEXTBACKGROUND(1);
    TEXTCOLOR(11);
    const auto before = std::make_unique<MACHINE_STATE>(), one_by_one = std::make_unique<MACHINE_STATE>();
    for (bool held : {false, true})
        for (int start_row : {1, 10, 24, 25}) {
            const auto write = [&](const std::string& s, bool by_character) {
                GOTOXY(70, static_cast<int16_t>(start_row));
                if (held) CONSOLE_HOLD_PAINTING();
                const std::size_t split = held ? s.size() / 3 : s.size();
                const auto overdraw = [&] {
                    const int16_t y = static_cast<int16_t>((start_row - 1) * CELL_HEIGHT + 5);
                    SETCOLOR(14);
                    LINE(0, y, 639, y);
                };
                if (by_character) {
                    for (std::size_t i = 0; i < s.size(); ++i) {
                        if (i == split) overdraw();
                        WRITE(s[i]);
                    }
                } else {
                    WRITE(std::string_view(s).substr(0, split));
                    if (held) {
                        overdraw();
                        WRITE(std::string_view(s).substr(split));
                    }
                }
                if (held) CONSOLE_RELEASE_PAINTING();
            };
            for (const std::string* s : {&text, &again}) {
                SCOPED_TRACE(testing::Message() << (held ? "held " : "") << "row " << start_row
                                                << (s == &again ? " again" : ""));
                *before = MACHINE;
                write(*s, true);
                *one_by_one = MACHINE;
                MACHINE = *before;
                write(*s, false);
                EXPECT_TRUE(MACHINE.FRAMEBUFFER == one_by_one->FRAMEBUFFER);
                EXPECT_EQ(MACHINE.GRAPHICS_TEXT, one_by_one->GRAPHICS_TEXT);
                EXPECT_EQ(MACHINE.CELL_PAINTED, one_by_one->CELL_PAINTED);
                EXPECT_EQ(MACHINE.CURSOR_X, one_by_one->CURSOR_X);
                EXPECT_EQ(MACHINE.CURSOR_Y, one_by_one->CURSOR_Y);
                EXPECT_EQ(MACHINE.CLOCK_US, one_by_one->CLOCK_US);
                EXPECT_EQ(MACHINE.CLOCK_NS, one_by_one->CLOCK_NS);
                EXPECT_EQ(MACHINE.FRAME_SERIAL, one_by_one->FRAME_SERIAL);
            }
        }
    // And a cell is the glyph in its two colours.
    GOTOXY(1, 1);
    TEXTCOLOR(12);
    TEXTBACKGROUND(9);
    WRITE("g");
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x)
            ASSERT_EQ(PIXEL(x, y), (FONT_8X14[uint8_t{'g'}][y] & (0x80 >> x)) ? 12 : 9) << x << "," << y;
}

TEST_F(BY_ROWS, NumberFieldsOfAnyWidth) {
    struct CASE {
        int32_t VALUE;
        int WIDTH;
        std::string TEXT;
    };
    const CASE cases[] = {{7, 0, "7"},   {7, 4, "   7"},     {-45, 2, "-45"}, {12345, 3, "12345"},
                          {0, 1, "0"},   {-2147483647 - 1, 0, "-2147483648"}, {3, 20, std::string(19, ' ') + "3"},
                          {-9, 40, std::string(38, ' ') + "-9"}};
    for (const CASE& c : cases) {
        GOTOXY(1, 3);
        WRITE(std::string(80, '.'));
        GOTOXY(1, 3);
        WRITE_NUM(c.VALUE, c.WIDTH);
        std::string row;
        for (int column = 0; column < TEXT_COLUMNS; ++column) row += static_cast<char>(MACHINE.GRAPHICS_TEXT[(2 * 80 + column) * 2]);
        EXPECT_EQ(row, c.TEXT + std::string(80 - c.TEXT.size(), '.')) << c.VALUE << ":" << c.WIDTH;
        EXPECT_EQ(WHEREX(), static_cast<int16_t>(c.TEXT.size() + 1));
    }
}

// --- Text over a saved box in one step

// The steps the one step stands for, as a map figure was always drawn.
void TEXT_OVER_SAVED_BOX_BY_STEPS(const void* earlier, int16_t earlier_x, int16_t earlier_y, int16_t x1, int16_t y1,
                                  int16_t x2, int16_t y2, uint8_t* save, const std::string& text, uint16_t spared) {
    if (earlier != nullptr) PUTIMAGE(earlier_x, earlier_y, earlier, NORMALPUT);
    GETIMAGE(x1, y1, x2, y2, save);
    if (text.empty()) return;
    OUTTEXTXY(x1, y1, text);
    const int box_width = (save[0] | (save[1] << 8)) + 1, box_height = (save[2] | (save[3] << 8)) + 1;
    const int bytes = (box_width + 7) / 8;
    const int width = std::min<int>(TEXTWIDTH(text), box_width), height = std::min<int>(TEXTHEIGHT(text), box_height);
    for (int gy = 0; gy < height; ++gy)
        for (int gx = 0; gx < width; ++gx) {
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (save[4 + (gy * 4 + plane) * bytes + gx / 8] & (0x80 >> (gx % 8))) colour |= 1 << plane;
            if (colour == (spared & 0x0F))
                PUTPIXEL(static_cast<int16_t>(x1 + gx), static_cast<int16_t>(y1 + gy), spared);
        }
}

TEST_F(BY_ROWS, TextOverASavedBoxInOneStepIsItsCallsOneByOne) {
    // One figure's buffer through a run of changes: drawn afresh, a number of as
    // many digits (the box kept), of more digits (a new box), the buffer changed
    // behind the library's back, the screen drawn over under the box, hidden, too
    // wide or too tall to keep, at the screen's edges and partly off it, over
    // console text, sparing black or another colour.
    for (uint8_t& p : MACHINE.FRAMEBUFFER)
        if (random() % 4 == 0) p = 0;  // outlines enough to spare
    SETCOLOR(4);
    for (int16_t x = 290; x < 330; x += 7) LINE(x, 140, x, 170);
    GOTOXY(1, 23);
    TEXTBACKGROUND(1);
    WRITE(std::string(160, 'w'));  // rows 23 and 24 painted
    struct STEP {
        const char* TEXT;
        int16_t X, Y;
        int BOX_WIDTH = 0, BOX_HEIGHT = 9;  // 0: one more than the text
        std::function<void(std::vector<uint8_t>&)> BEFORE = {};
        uint16_t SPARED = 0;
        uint16_t CHAR_SIZE = 1;
    };
    const std::vector<STEP> steps = {
        {"7", 300, 150},
        {"8", 300, 150},
        {"12", 296, 150},
        {"13", 296, 150},
        {"14", 296, 150, 0, 9, [](std::vector<uint8_t>& box) { box[9] ^= 0x10; }},
        {"15", 296, 150, 0, 9, [](std::vector<uint8_t>&) { SETCOLOR(0); LINE(280, 153, 330, 153); }},
        {"", 296, 150},
        {"16", 296, 150},
        {"100", 292, 150, 0, 9, {}, 4},
        {"101", 292, 150, 0, 9, {}, 4},
        {"1000", 288, 150},
        {"99", 623, 341},
        {"98", 623, 341},
        {"123", 616, 342, 24, 8},
        {"124", 616, 342, 24, 8},
        {"5", -4, 150},
        {"6", 0, 0},
        {"42", 300, 310},
        {"43", 300, 310},
        {"44", 300, 320, 0, 9, {}, 0},
        {"7", 300, 150, 9, 17},
        {"5", 300, 150, 0, 17, {}, 0, 2},
        {"6", 300, 150, 0, 17, {}, 0, 2},
        {"9", 300, 150},
        // Boxes wider than the text, as another caller may save: the pixels to
        // the text's right go back in pieces of 8 or 16 that reach over it.
        {"5", 300, 150, 12, 9},
        {"6", 300, 150, 12, 9, [](std::vector<uint8_t>&) { SETCOLOR(3); LINE(280, 152, 335, 152); }},
        {"5", 300, 150, 30, 9},
        {"6", 300, 150, 30, 9, [](std::vector<uint8_t>&) { SETCOLOR(3); LINE(280, 152, 335, 152); }},
        {"1234", 290, 150, 32, 9},
        {"4321", 290, 150, 32, 9, [](std::vector<uint8_t>&) { SETCOLOR(3); LINE(280, 157, 335, 157); }},
        {"77", 296, 150, 27, 10},
        {"78", 296, 150, 27, 10, [](std::vector<uint8_t>&) { SETCOLOR(3); LINE(280, 159, 335, 159); }},
    };
    const auto start = std::make_unique<MACHINE_STATE>();
    *start = MACHINE;
    std::vector<std::unique_ptr<MACHINE_STATE>> by_steps;
    std::vector<std::vector<uint8_t>> buffers_by_steps;
    for (bool one_step : {false, true}) {
        MACHINE = *start;
        std::vector<uint8_t> box(510, 0);
        bool shown = false;
        int16_t shown_x = 0, shown_y = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const STEP& step = steps[i];
            if (step.BEFORE) step.BEFORE(box);
            SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, step.CHAR_SIZE);
            const std::string text = step.TEXT;
            const int width = step.BOX_WIDTH != 0 ? step.BOX_WIDTH : TEXTWIDTH(text.empty() ? "0" : text) + 1;
            const int16_t x2 = static_cast<int16_t>(step.X + width - 1), y2 = static_cast<int16_t>(step.Y + step.BOX_HEIGHT - 1);
            SETCOLOR(static_cast<uint16_t>(9 + i % 6));
            const uint64_t serial = MACHINE.FRAME_SERIAL;
            if (one_step)
                TEXT_OVER_SAVED_BOX(shown ? box.data() : nullptr, shown_x, shown_y, step.X, step.Y, x2, y2, box.data(), text,
                                    step.SPARED);
            else
                TEXT_OVER_SAVED_BOX_BY_STEPS(shown ? box.data() : nullptr, shown_x, shown_y, step.X, step.Y, x2, y2,
                                             box.data(), text, step.SPARED);
            shown = true;
            shown_x = step.X;
            shown_y = step.Y;
            if (!one_step) {
                by_steps.push_back(std::make_unique<MACHINE_STATE>(MACHINE));
                buffers_by_steps.push_back(box);
                continue;
            }
            SCOPED_TRACE(testing::Message() << "step " << i << " \"" << text << "\" at " << step.X << "," << step.Y);
            const MACHINE_STATE& expected = *by_steps[i];
            EXPECT_TRUE(MACHINE.FRAMEBUFFER == expected.FRAMEBUFFER);
            EXPECT_EQ(box, buffers_by_steps[i]);
            EXPECT_EQ(MACHINE.CLOCK_US, expected.CLOCK_US);
            EXPECT_EQ(MACHINE.CLOCK_NS, expected.CLOCK_NS);
            EXPECT_EQ(MACHINE.CELL_PAINTED, expected.CELL_PAINTED);
            EXPECT_EQ(MACHINE.PAINTED_ROWS, expected.PAINTED_ROWS);
            EXPECT_GT(MACHINE.FRAME_SERIAL, serial);  // a window shows the change
        }
    }
    SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 1);
}

// --- Flood fill

TEST_F(BY_ROWS, FloodFillPaintsAndChargesTheRunsOfAPixelScan) {
    for (int round = 0; round < 16; ++round) {
        // Walls of the border colour, the fill colour already here and there, and
        // seeds near the screen's edges.
        for (uint8_t& p : MACHINE.FRAMEBUFFER) {
            const uint32_t r = random() % 100;
            p = r < static_cast<uint32_t>(30 + round) ? 0 : static_cast<uint8_t>(1 + r % 15);
        }
        const int seed_x = round % 4 == 0 ? 639 : static_cast<int>(random() % SCREEN_WIDTH);
        const int seed_y = round % 4 == 1 ? 0 : static_cast<int>(random() % SCREEN_HEIGHT);
        const uint8_t colour = static_cast<uint8_t>(random() % 16);
        FRAME expected = MACHINE.FRAMEBUFFER;
        const bool on_border = expected[seed_y * SCREEN_WIDTH + seed_x] == 0;
        const FILL_COUNT count = on_border ? FILL_COUNT{} : REFERENCE_SCANLINE_FILL(expected, seed_x, seed_y, 0, colour);
        SETFILLSTYLE(SOLIDFILL, colour);
        const uint64_t start = CLOCK_NS();
        FLOODFILL(static_cast<int16_t>(seed_x), static_cast<int16_t>(seed_y), 0);
        ASSERT_TRUE(MACHINE.FRAMEBUFFER == expected) << "round " << round;
        const uint64_t charged = COST(WORK::FILL_CALL) +
                                 (on_border ? 0 : COST(WORK::FILL_SPAN, count.SPANS) + COST(WORK::FILL_PIXEL, count.PIXELS));
        ASSERT_EQ(CLOCK_NS() - start, charged) << "round " << round;
    }
}

TEST_F(BY_ROWS, FloodFillsAfterManyOthersStillSeeTheirOwnPaint) {
    // The marks of painted pixels are counted per fill and start afresh when
    // the count wraps; a fill well past that must still stop at its own paint.
    MACHINE.FRAMEBUFFER.fill(4);
    SETCOLOR(0);
    RECTANGLE(10, 10, 60, 40);
    for (int fill = 0; fill < 300; ++fill) {
        SETFILLSTYLE(SOLIDFILL, static_cast<uint16_t>(fill % 2 == 0 ? 4 : 6));
        FLOODFILL(30, 20, 0);
        ASSERT_EQ(PIXEL(30, 20), fill % 2 == 0 ? 4 : 6) << fill;
        ASSERT_EQ(PIXEL(5, 5), 4) << fill;  // the outside is another area
    }
}

// --- Charges

TEST_F(BY_ROWS, ChargesAddUpAsNanosecondsWhateverTheirMix) {
    // Whole microseconds and parts of one, in any order, from any part already
    // counted: the clock is the sum, and the part stays under a microsecond.
    for (uint32_t start_part : {0u, 999u, 2500u}) {
        MACHINE.CLOCK_US = 7;
        MACHINE.CLOCK_NS = start_part;
        uint64_t expected = 7000 + start_part;
        for (int i = 0; i < 2000; ++i) {
            const WORK kind = static_cast<WORK>(random() % static_cast<uint32_t>(WORK::COUNT));
            const uint64_t units = random() % 3 == 0 ? 1u : random() % 5000u;
            MACHINE_CHARGE_WORK(kind, units);
            expected += COST(kind, units);
            ASSERT_EQ(CLOCK_NS(), expected) << i;
            ASSERT_LT(MACHINE.CLOCK_NS, 1000u) << i;
        }
    }
}

}  // namespace
