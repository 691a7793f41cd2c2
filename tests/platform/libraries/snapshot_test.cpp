// Snapshots: text as UTF-8, the display as RGB and PNG, code page 437.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/libraries/crt.h"
#include "platform/machine/cp437.h"
#include "platform/machine/fonts.h"
#include "platform/machine/snapshot.h"
#include "tests/support/platform_fixture.h"

namespace {

using SNAPSHOT = PLATFORM_TEST;

TEST_F(SNAPSHOT, TextSnapshotIs25LinesOfUtf8) {
    GOTOXY(1, 1);
    WRITE(std::string("\xC9\xCD\xBB abc"));
    // Two bytes make a cell, the character first, so index 160 is the first character of the
    // second row, which TEXT_ROW(2) must still show as 80 spaces.
    MACHINE.TEXT_MEMORY[(1 * 80) * 2] = 0;  // a zero cell shows as a space
    std::string text = TEXT_SNAPSHOT();
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 25u);
    // The count is in bytes: three line-drawing characters of three bytes each, then four plain
    // ones, make 13.
    EXPECT_EQ(TEXT_ROW(1).substr(0, 13), "╔═╗ abc");
    EXPECT_EQ(TEXT_ROW(2), std::string(80, ' '));
    EXPECT_EQ(text.substr(0, TEXT_ROW(1).size() + 1), TEXT_ROW(1) + "\n");
    EXPECT_EQ(TEXT_ROW(0), "");
    EXPECT_EQ(TEXT_ROW(26), "");
}

TEST_F(SNAPSHOT, InGraphicsTheSnapshotReadsTheConsoleTextOnTheScreen) {
    GOTOXY(1, 1);
    WRITE("menu");
    START_GRAPHICS();
    GOTOXY(1, 25);
    WRITE("message");
    EXPECT_EQ(TEXT_ROW(1), std::string(80, ' '));
    EXPECT_EQ(TEXT_ROW(25).substr(0, 7), "message");
}

TEST_F(SNAPSHOT, EgaPaletteValuesToRgb) {
    struct CASE {
        uint8_t VALUE;
        uint32_t RGB;
    };
    // Bits 0 to 2 add 0xAA to blue, green and red, bits 3 to 5 add 0x55 in the same order. So 20
    // is 4 + 16, red at 0xAA with green at 0x55: 0xAA5500.
    const CASE cases[] = {
        {0, 0x000000}, {1, 0x0000AA}, {2, 0x00AA00}, {4, 0xAA0000}, {20, 0xAA5500},
        {7, 0xAAAAAA}, {56, 0x555555}, {57, 0x5555FF}, {62, 0xFFFF55}, {63, 0xFFFFFF},
    };
    for (const CASE& c : cases) EXPECT_EQ(EGA_RGB(c.VALUE), c.RGB) << int(c.VALUE);
}

TEST_F(SNAPSHOT, GraphicsRenderGoesThroughThePalette) {
    START_GRAPHICS();
    PUTPIXEL(10, 10, 4);
    PUTPIXEL(11, 10, 6);
    std::vector<uint32_t> pixels;
    RENDER_SCREEN(pixels);
    ASSERT_EQ(pixels.size(), 640u * 350u);
    EXPECT_EQ(pixels[10 * 640 + 10], 0xAA0000u);
    EXPECT_EQ(pixels[10 * 640 + 11], 0xAA5500u);
    // The pixel is not drawn again: colours are looked up when the screen is rendered, so the same
    // pixel turns from red to green.
    SETPALETTE(4, 2);  // colour 4 made to look green
    RENDER_SCREEN(pixels);
    EXPECT_EQ(pixels[10 * 640 + 10], 0x00AA00u);
}

TEST_F(SNAPSHOT, TextRenderUsesTheCellFontAndBrightBackgrounds) {
    MACHINE.TEXT_MEMORY[0] = 'A';
    MACHINE.TEXT_MEMORY[1] = 0x9E;  // yellow on bright blue
    std::vector<uint32_t> pixels;
    RENDER_SCREEN(pixels);
    // Bit 7 of a font row is its leftmost pixel. Attribute 0x9E gives 14 for the ink and 9 for the
    // paper, its top bit brightening the background.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixels[y * 640 + x], (FONT_8X14[uint8_t{'A'}][y] & (0x80 >> x)) ? 0xFFFF55u : 0x5555FFu);
    EXPECT_EQ(pixels[20 * 640 + 20], 0u);
}

TEST_F(SNAPSHOT, SnapshotFilesAreWritten) {
    SCRATCH_DIRECTORY dir;
    WRITE("hello");
    ASSERT_TRUE(WRITE_TEXT_SNAPSHOT("screen.txt"));
    std::ifstream text("screen.txt", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(text)), {});
    EXPECT_EQ(content, TEXT_SNAPSHOT());
    ASSERT_TRUE(WRITE_PNG_SNAPSHOT("screen.png"));
    std::ifstream png("screen.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), {});
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // After 8 signature bytes come the header chunk's length and type, so width and height start
    // at byte 16, high byte first. The literal holds zero bytes, hence the explicit length of 8.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\x5E", 8));  // 640 x 350
    EXPECT_FALSE(WRITE_PNG_SNAPSHOT("no/such/dir/screen.png"));
    EXPECT_FALSE(WRITE_TEXT_SNAPSHOT("no/such/dir/screen.txt"));
}

TEST(CP437, EveryCharacterRoundTripsThroughUtf8) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    std::string utf8 = CP437_TO_UTF8(all);
    EXPECT_EQ(UTF8_TO_CP437(utf8), all);  // the symbols of cells 1..31 and 127 come back as those cells
    // The euro sign has no cell and gives one question mark for its three bytes; the stray 0xFF is
    // not UTF-8 and gives another.
    EXPECT_EQ(UTF8_TO_CP437("é€\xFF"), "\x82??");
    EXPECT_EQ(CP437_TO_UTF8("\x01\x7F\xDB"), "☺⌂█");
}

}  // namespace
