// The graphics library: mode entry, drawing, flood fill, images and text.
#include <algorithm>
#include <array>
#include <deque>
#include <random>
#include <vector>

#include "platform/libraries/graph.h"
#include "platform/machine/fonts.h"
#include "tests/support/platform_fixture.h"

namespace {

// Tests the graphics library by drawing through its calls and reading back the shared MACHINE
// state: the framebuffer, one byte per pixel, along with the palette, text memory and simulated
// clock. Tests on the GRAPH fixture start in graphics mode, while those on PLATFORM_TEST call
// INITGRAPH themselves or look only at drivers and font tables. Flood fills are compared with a
// plain breadth-first fill run on a copy of the screen, and most other expectations are pixel
// counts or single pixels worked out by hand. Drawing order matters, since each call paints over
// what earlier ones left.
class GRAPH : public PLATFORM_TEST {
protected:
    void SetUp() override {
        PLATFORM_TEST::SetUp();
        START_GRAPHICS();
    }
    // Counts over the whole screen, so a stray pixel anywhere changes the result. It only measures
    // a shape drawn in a nonzero colour on a screen of zeros, hence the CLEARDEVICE between
    // shapes.
    static int COUNT_NONZERO() {
        int n = 0;
        for (uint8_t p : MACHINE.FRAMEBUFFER) n += p != 0;
        return n;
    }
};

// The fill as its rule says it, pixel by pixel: everything 4-connected to the
// seed that is not of the border colour.
void REFERENCE_FILL(std::vector<uint8_t>& fb, int sx, int sy, uint8_t border, uint8_t colour) {
    // The seed must be on the screen, because this index is not checked. A seed on the border
    // returns with nothing painted.
    if (fb[sy * SCREEN_WIDTH + sx] == border) return;
    // Visited pixels need their own marks: the fill colour may already be on the screen, so a
    // pixel's colour cannot tell whether the fill has been there.
    std::vector<bool> seen(fb.size());
    std::deque<std::pair<int, int>> todo{{sx, sy}};
    seen[sy * SCREEN_WIDTH + sx] = true;
    while (!todo.empty()) {
        auto [x, y] = todo.front();
        todo.pop_front();
        fb[y * SCREEN_WIDTH + x] = colour;
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            int nx = x + dx[k], ny = y + dy[k];
            // Checked before the index is formed, since x = -1 would otherwise name the last pixel
            // of the row above.
            if (nx < 0 || ny < 0 || nx >= SCREEN_WIDTH || ny >= SCREEN_HEIGHT) continue;
            int i = ny * SCREEN_WIDTH + nx;
            // Painted pixels are already marked as seen, so the border test only ever decides on
            // original colours, even when the fill colour equals the border colour.
            if (seen[i] || fb[i] == border) continue;
            // Marked when queued, not when painted, so a pixel with several painted neighbours
            // enters the queue once.
            seen[i] = true;
            todo.push_back({nx, ny});
        }
    }
}

TEST_F(GRAPH, FloodFillSpreadsThroughPixelsAlreadyOfTheFillColour) {
    MACHINE.FRAMEBUFFER.fill(1);
    SETCOLOR(0);
    RECTANGLE(100, 100, 200, 150);
    SETCOLOR(3);
    LINE(150, 101, 150, 149);  // a wall of the fill colour across the box
    SETCOLOR(7);
    // Drawn after the wall, so the crossing at (150, 130) has colour 7, not 3.
    LINE(101, 130, 199, 130);
    SETFILLSTYLE(SOLIDFILL, 3);
    FLOODFILL(120, 120, 0);
    // In order: the seed, beyond the wall, beyond both lines, their crossing, and the last pixel
    // inside the bottom right corner.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{120, 120}, {180, 120}, {180, 140}, {150, 130}, {199, 149}})
        EXPECT_EQ(PIXEL(x, y), 3) << x << "," << y;
    EXPECT_EQ(PIXEL(100, 100), 0);
    EXPECT_EQ(PIXEL(200, 125), 0);
    EXPECT_EQ(PIXEL(99, 120), 1);
    EXPECT_EQ(PIXEL(201, 120), 1);
}

TEST_F(GRAPH, FloodFillMatchesThePixelRuleOnRandomMazes) {
    // A fixed seed gives the same mazes on each run, so a failing round number can be reproduced.
    std::mt19937 random(1990);
    for (int round = 0; round < 12; ++round) {
        for (uint8_t& p : MACHINE.FRAMEBUFFER) {
            uint32_t r = random() % 100;
            // About 38 in 100 pixels become border. The rest take 1 to 15: r = 38 gives 1 + 8 = 9,
            // and r = 44 gives 1 + 14 = 15.
            p = r < 38 ? 0 : static_cast<uint8_t>(1 + r % 15);  // borders, and every other colour
        }
        // The seed may fall on a border pixel; both fills must then leave the screen alone.
        int sx = static_cast<int>(random() % SCREEN_WIDTH), sy = static_cast<int>(random() % SCREEN_HEIGHT);
        // Colour 0 can come up too, which makes the painted pixels look like border.
        uint8_t colour = static_cast<uint8_t>(random() % 16);
        // Copied before FLOODFILL runs, so both fills start from the same maze.
        std::vector<uint8_t> expected(MACHINE.FRAMEBUFFER.begin(), MACHINE.FRAMEBUFFER.end());
        REFERENCE_FILL(expected, sx, sy, 0, colour);
        SETFILLSTYLE(SOLIDFILL, colour);
        FLOODFILL(static_cast<int16_t>(sx), static_cast<int16_t>(sy), 0);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), MACHINE.FRAMEBUFFER.begin())) << "round " << round;
    }
}

TEST_F(GRAPH, FloodFillFollowsWindingCorridors) {
    // A spiral: the fill must turn back up and down repeatedly.
    MACHINE.FRAMEBUFFER.fill(5);
    SETCOLOR(0);
    for (int i = 0; i < 8; ++i) {
        int a = 10 + i * 10;
        RECTANGLE(a, a, 300 - a, 300 - a);
        PUTPIXEL(a, a + 5, 5);  // a gap into the next ring, alternately on each side
        PUTPIXEL(300 - a, 300 - a - 5, 5);
    }
    std::vector<uint8_t> expected(MACHINE.FRAMEBUFFER.begin(), MACHINE.FRAMEBUFFER.end());
    // The innermost ring spans 80 to 220, so the seed at (150, 150) lies inside all eight and the
    // fill has to work its way outwards.
    REFERENCE_FILL(expected, 150, 150, 0, 12);
    SETFILLSTYLE(SOLIDFILL, 12);
    FLOODFILL(150, 150, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), MACHINE.FRAMEBUFFER.begin()));
    EXPECT_EQ(PIXEL(5, 5), 12);  // reached the outside through the gaps
}

TEST_F(GRAPH, FloodFillFromABorderPixelOrOffTheScreenPaintsNothing) {
    MACHINE.FRAMEBUFFER.fill(2);
    SETCOLOR(0);
    LINE(0, 10, 639, 10);
    auto before = MACHINE.FRAMEBUFFER;
    SETFILLSTYLE(SOLIDFILL, 9);
    FLOODFILL(50, 10, 0);
    FLOODFILL(-1, 5, 0);
    // Rows run from 0 to 349, so 350 is the first one below the screen.
    FLOODFILL(100, 350, 0);
    EXPECT_EQ(MACHINE.FRAMEBUFFER, before);
    FLOODFILL(50, 5, 0);
    EXPECT_EQ(PIXEL(639, 0), 9);
    EXPECT_EQ(PIXEL(50, 11), 2);  // the line keeps the fill above it
}

TEST_F(GRAPH, FloodFillWithTheEmptyPatternPaintsTheBackground) {
    MACHINE.FRAMEBUFFER.fill(6);
    SETFILLSTYLE(EMPTYFILL, 14);
    // No pixel has the border colour 15, so the fill covers the whole screen. The empty pattern
    // paints 0 and the colour 14 goes unused.
    FLOODFILL(3, 3, 15);
    EXPECT_EQ(COUNT_NONZERO(), 0);
}

TEST_F(GRAPH, FloodFillChargesTimeForThePixelsItPaints) {
    MACHINE.FRAMEBUFFER.fill(1);
    SETFILLSTYLE(SOLIDFILL, 2);
    uint64_t start = MACHINE.CLOCK_US;
    FLOODFILL(0, 0, 0);
    uint64_t whole_screen = MACHINE.CLOCK_US - start;
    SETCOLOR(0);
    RECTANGLE(10, 10, 20, 20);
    // Read again after RECTANGLE, so the time for the outline is not counted as part of the fill.
    start = MACHINE.CLOCK_US;
    FLOODFILL(15, 15, 0);
    uint64_t small = MACHINE.CLOCK_US - start;
    EXPECT_GE(whole_screen, 10'000u);  // tens of milliseconds on the machine of the period
    EXPECT_LE(whole_screen, 100'000u);
    // The box encloses 9 x 9 = 81 pixels against 640 x 350 = 224,000. The factor of 20 is far
    // below that ratio, which leaves room for a fixed cost per call.
    EXPECT_LT(small * 20, whole_screen);
}

TEST_F(GRAPH, LinesAreInclusiveAndClippedToTheScreen) {
    SETCOLOR(4);
    LINE(10, 10, 14, 10);
    EXPECT_EQ(COUNT_NONZERO(), 5);
    EXPECT_EQ(PIXEL(9, 10), 0);
    EXPECT_EQ(PIXEL(15, 10), 0);
    CLEARDEVICE();
    LINE(0, 0, 9, 3);  // one pixel per column, both ends included
    EXPECT_EQ(COUNT_NONZERO(), 10);
    EXPECT_EQ(PIXEL(0, 0), 4);
    EXPECT_EQ(PIXEL(9, 3), 4);
    CLEARDEVICE();
    LINE(5, 7, 5, 7);
    EXPECT_EQ(COUNT_NONZERO(), 1);
    CLEARDEVICE();
    // Columns 0 to 10 remain after clipping, 11 pixels.
    LINE(-10, 5, 10, 5);
    EXPECT_EQ(COUNT_NONZERO(), 11);
    CLEARDEVICE();
    LINE(630, 0, 700, 70);  // leaves at the right edge without wrapping onto the next rows
    EXPECT_EQ(COUNT_NONZERO(), 10);
    EXPECT_EQ(PIXEL(639, 9), 4);
    CLEARDEVICE();
    // The ends are 65,535 apart, more than a 16-bit signed difference can hold. The visible part
    // is the diagonal from (0, 0) to (349, 349).
    LINE(-32768, -32768, 32767, 32767);
    EXPECT_EQ(COUNT_NONZERO(), 350);
    EXPECT_EQ(PIXEL(349, 349), 4);
}

TEST_F(GRAPH, ARowOfAnyLengthPaintsJustItsPixelsAndChargesThem) {
    // Rows over a patterned screen: every length a map picture's run can have,
    // from both ends of the row and across the edges.
    std::vector<uint8_t> before(MACHINE.FRAMEBUFFER.size());
    // Yields 1 to 13 and never the drawing colour 14, so both a missing and a stray pixel show up
    // in the comparison.
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(1 + i * 7 % 13);
    const int y = 100;
    std::vector<int> lengths = {100, 300, SCREEN_WIDTH};
    for (int length = 1; length <= 80; ++length) lengths.push_back(length);
    for (int length : lengths) {
        // Starts at the left edge, near it, flush with the right edge, half off the right and half
        // off the left. For length 1 the fourth start is 640, wholly off the screen.
        for (int from : {0, 5, SCREEN_WIDTH - length, SCREEN_WIDTH - length / 2, -length / 2}) {
            SCOPED_TRACE(testing::Message() << "length " << length << " from " << from);
            std::copy(before.begin(), before.end(), MACHINE.FRAMEBUFFER.begin());
            SETCOLOR(14);
            // Microseconds and nanoseconds are joined into one figure so that small charges are
            // not lost. It is read after SETCOLOR, leaving only LINE to be measured.
            const uint64_t clock = MACHINE.CLOCK_US * 1000 + MACHINE.CLOCK_NS;
            LINE(static_cast<int16_t>(from), y, static_cast<int16_t>(from + length - 1), y);
            // Length 80 from -40 gives 0 to 39, 40 pixels. Length 1 from 640 gives first = 640 and
            // last = 639, so the loop paints nothing and the pixel count below is 0.
            const int first = std::max(from, 0), last = std::min(from + length - 1, SCREEN_WIDTH - 1);
            std::vector<uint8_t> expected = before;
            for (int x = first; x <= last; ++x) expected[y * SCREEN_WIDTH + x] = 14;
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), MACHINE.FRAMEBUFFER.begin()));
            // The charge is one call plus the visible pixels; the clipped part of the row costs
            // nothing.
            EXPECT_EQ(MACHINE.CLOCK_US * 1000 + MACHINE.CLOCK_NS - clock,
                      WORK_NANOSECONDS(WORK::LINE_CALL) + WORK_NANOSECONDS(WORK::LINE_PIXEL, last - first + 1));
        }
    }
}

TEST_F(GRAPH, RectangleIsAOnePixelOutline) {
    SETCOLOR(15);
    RECTANGLE(10, 10, 20, 15);
    // Two rows of 11 pixels, and two sides over the 4 rows between them: 30.
    EXPECT_EQ(COUNT_NONZERO(), 2 * 11 + 2 * 4);
    EXPECT_EQ(PIXEL(10, 10), 15);
    EXPECT_EQ(PIXEL(20, 15), 15);
    EXPECT_EQ(PIXEL(15, 12), 0);
    CLEARDEVICE();
    RECTANGLE(-5, -5, 5, 5);
    EXPECT_EQ(COUNT_NONZERO(), 6 + 6 - 1);  // the right and bottom sides meet at (5, 5)
    CLEARDEVICE();
    RECTANGLE(0, 0, 639, 349);
    EXPECT_EQ(COUNT_NONZERO(), 2 * 640 + 2 * 348);
}

TEST_F(GRAPH, ImagesRoundTripAtOddWidths) {
    std::mt19937 random(7);
    for (uint8_t& p : MACHINE.FRAMEBUFFER) p = static_cast<uint8_t>(random() % 16);
    // Widths on and around multiples of 8, where the number of bytes per plane row changes.
    for (int width : {1, 7, 8, 9, 25, 33}) {
        const int height = 9;
        std::vector<uint8_t> box(IMAGESIZE(100, 50, static_cast<int16_t>(100 + width - 1), 50 + height - 1));
        // A 4-byte header, then four planes per row, each rounded up to whole bytes. Width 9 needs
        // 2 bytes per plane: 4 + 9 * 4 * 2 = 76.
        ASSERT_EQ(box.size(), 4u + height * 4u * ((width + 7) / 8));
        GETIMAGE(100, 50, static_cast<int16_t>(100 + width - 1), 50 + height - 1, box.data());
        // The header holds width and height less one, low byte first.
        EXPECT_EQ(box[0] | (box[1] << 8), width - 1);
        EXPECT_EQ(box[2] | (box[3] << 8), height - 1);
        // The target does not overlap the source, so the source pixels are still intact for the
        // comparison.
        PUTIMAGE(400, 200, box.data(), NORMALPUT);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(PIXEL(400 + x, 200 + y), PIXEL(100 + x, 50 + y)) << width << ": " << x << "," << y;
    }
}

TEST_F(GRAPH, ImageLayoutIsFourPlanesPerRowHighBitFirst) {
    PUTPIXEL(0, 0, 5);   // planes 0 and 2
    PUTPIXEL(9, 0, 8);   // plane 3, second byte
    PUTPIXEL(1, 1, 15);
    std::array<uint8_t, 4 + 2 * 4 * 2> box{};
    GETIMAGE(0, 0, 9, 1, box.data());
    // After the header come planes 0 to 3 of each row, two bytes each. Pixel 9 is bit 0x80 >> 1 =
    // 0x40 of the second byte, and colour 15 at x = 1 sets 0x40 in all four planes.
    const std::array<uint8_t, 20> expected = {9, 0, 1, 0,
                                              0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x40,
                                              0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00};
    EXPECT_EQ(box, expected);
}

TEST_F(GRAPH, PutImageCombinesAndClips) {
    SETFILLSTYLE(SOLIDFILL, 6);
    FLOODFILL(0, 0, 15);
    std::vector<uint8_t> box(IMAGESIZE(0, 0, 9, 9));
    GETIMAGE(0, 0, 9, 9, box.data());
    // 6 XOR 6 is 0, and a second XOR brings back 6. NOTPUT inverts the four colour bits: 6 (0110)
    // becomes 9 (1001).
    PUTIMAGE(300, 100, box.data(), XORPUT);
    EXPECT_EQ(PIXEL(305, 105), 0);
    PUTIMAGE(300, 100, box.data(), XORPUT);
    EXPECT_EQ(PIXEL(305, 105), 6);
    PUTIMAGE(300, 100, box.data(), NOTPUT);
    EXPECT_EQ(PIXEL(305, 105), 9);
    PUTIMAGE(635, 345, box.data(), NORMALPUT);  // partly off the screen
    PUTIMAGE(-5, -5, box.data(), NORMALPUT);
    EXPECT_EQ(PIXEL(639, 349), 6);
}

TEST_F(GRAPH, DefaultFontPaintsOnlyTheGlyphPixels) {
    // A nonzero background shows whether the unset glyph pixels keep what was under them.
    MACHINE.FRAMEBUFFER.fill(2);
    SETCOLOR(14);
    OUTTEXTXY(100, 50, "7");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(PIXEL(100 + x, 50 + y), (FONT_8X8[uint8_t{'7'}][y] & (0x80 >> x)) ? 14 : 2) << x << "," << y;
    EXPECT_EQ(TEXTWIDTH("123"), 24);
    EXPECT_EQ(TEXTHEIGHT("123"), 8);
    SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 2);
    EXPECT_EQ(TEXTWIDTH("123"), 48);
    EXPECT_EQ(TEXTHEIGHT("123"), 16);
}

TEST_F(GRAPH, InitGraphRestoresTheDefaults) {
    SETCOLOR(3);
    SETPALETTE(4, 58);
    SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 3);
    PUTPIXEL(1, 1, 9);
    MACHINE.GRAPHICS_TEXT[0] = 'X';
    // Entering graphics again must undo each change made above. A text size still at 3 would make
    // "A" 24 wide instead of 8.
    START_GRAPHICS();
    EXPECT_EQ(GETCOLOR(), 15);
    EXPECT_EQ(MACHINE.PALETTE, DEFAULT_PALETTE);
    EXPECT_EQ(TEXTWIDTH("A"), 8);
    EXPECT_EQ(PIXEL(1, 1), 0);
    EXPECT_EQ(MACHINE.GRAPHICS_TEXT[0], 0);
    EXPECT_EQ(GETGRAPHMODE(), EGAHI);
    EXPECT_EQ(MACHINE.VIDEO_MODE, VIDEO_MODE_EGA_HIGH);
    EXPECT_TRUE(MACHINE.BIOS_ROUTE);
    EXPECT_EQ(GETMAXCOLOR(), 15);
    EXPECT_EQ(GETMAXX(), 639);
    EXPECT_EQ(GETMAXY(), 349);
}

TEST_F(GRAPH, PaletteRegistersHoldSixBitValues) {
    SETPALETTE(4, 58);
    EXPECT_EQ(MACHINE.PALETTE[4], 58);
    // As an int8_t this is -1; keeping its low six bits gives 63.
    SETPALETTE(4, static_cast<int8_t>(0xFF));
    EXPECT_EQ(MACHINE.PALETTE[4], 63);
    // One past the last register, 15; the failure is reported through GRAPHRESULT.
    SETPALETTE(16, 1);
    EXPECT_EQ(GRAPHRESULT(), GRERROR);
}

TEST_F(GRAPH, CloseGraphReturnsToAClearedTextMode) {
    MACHINE.TEXT_MEMORY[0] = 'Z';
    CLOSEGRAPH();
    EXPECT_FALSE(MACHINE.GRAPHICS_ON);
    EXPECT_EQ(MACHINE.VIDEO_MODE, VIDEO_MODE_TEXT_COLOUR);
    EXPECT_EQ(GETGRAPHMODE(), GRNOINITGRAPH);
    EXPECT_EQ(CELL_CHAR(1, 1), ' ');
    EXPECT_EQ(CELL_ATTR(1, 1), 0x07);
    EXPECT_TRUE(MACHINE.BIOS_ROUTE);  // console output keeps the BIOS route for the run
    PUTPIXEL(1, 1, 5);  // no graphics, no drawing
    EXPECT_EQ(GRAPHRESULT(), GRNOINITGRAPH);
    EXPECT_EQ(PIXEL(1, 1), 0);
}

// A driver and mode to request, and the GRAPHRESULT code that INITGRAPH must leave.
struct INIT_CASE {
    int16_t DRIVER, MODE, RESULT;
};

TEST_F(PLATFORM_TEST, InitGraphAcceptsOnlyTheEgaHighMode) {
    const INIT_CASE cases[] = {
        // driver  mode   result
        {EGA,     EGAHI, GROK},
        {DETECT,  0,     GROK},
        {EGA,     0,     GRINVALIDMODE},
        {EGA,     2,     GRINVALIDMODE},
        {9,       EGAHI, GRNOTDETECTED},
        {1,       0,     GRNOTDETECTED},
        {42,      EGAHI, GRINVALIDDRIVER},
        {-3,      EGAHI, GRINVALIDDRIVER},
    };
    for (const INIT_CASE& c : cases) {
        // Each row needs a fresh machine, or a successful row would leave graphics on and
        // BIOS_ROUTE set for the failing rows after it.
        MACHINE_RESET();
        // Copies, because INITGRAPH writes its outcome back into both: the detected driver and
        // mode on success, the error code in driver on failure.
        int16_t driver = c.DRIVER, mode = c.MODE;
        INITGRAPH(driver, mode, "");
        EXPECT_EQ(GRAPHRESULT(), c.RESULT) << c.DRIVER << "/" << c.MODE;
        EXPECT_EQ(GRAPHRESULT(), GROK);  // read once, then reset
        EXPECT_EQ(MACHINE.GRAPHICS_ON, c.RESULT == GROK);
        if (c.RESULT == GROK) {
            EXPECT_EQ(driver, EGA);
            EXPECT_EQ(mode, EGAHI);
        } else {
            EXPECT_EQ(driver, c.RESULT);
            EXPECT_FALSE(MACHINE.BIOS_ROUTE);
        }
    }
}

TEST_F(PLATFORM_TEST, ATestCanMakeTheNextInitGraphFail) {
    GRAPH_FAIL_NEXT_INIT(GRNOTDETECTED);
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    EXPECT_EQ(GRAPHRESULT(), GRNOTDETECTED);
    EXPECT_FALSE(MACHINE.GRAPHICS_ON);
    // The failed call overwrote driver with its error code, so it must be set again before the
    // retry. The forced failure applies to one call only.
    driver = EGA;
    INITGRAPH(driver, mode, "");
    EXPECT_EQ(GRAPHRESULT(), GROK);
    EXPECT_EQ(GRAPHERRORMSG(GROK), "No error");
    EXPECT_NE(GRAPHERRORMSG(GRNOTDETECTED), GRAPHERRORMSG(GRINVALIDMODE));
}

TEST_F(PLATFORM_TEST, LinkedDriverAndFontsRegister) {
    EXPECT_GE(REGISTERBGIDRIVER(&EGAVGA_DRIVER), 0);
    for (const STROKE_FONT* font : {&GOTHIC_FONT, &SANSSERIF_FONT, &SMALL_FONT, &TRIPLEX_FONT})
        EXPECT_GE(REGISTERBGIFONT(font), 0);
    EXPECT_LT(REGISTERBGIFONT(nullptr), 0);
    EXPECT_LT(REGISTERBGIDRIVER(nullptr), 0);
}

TEST_F(PLATFORM_TEST, FontsHoldEveryCodePage437Glyph) {
    for (int c = 1; c < 256; ++c) {
        if (c == ' ' || c == 255) continue;  // the two blanks
        // One nonzero row is enough to count a glyph as present, in each font separately.
        bool tall = false, small = false;
        for (uint8_t row : FONT_8X14[c]) tall |= row != 0;
        for (uint8_t row : FONT_8X8[c]) small |= row != 0;
        EXPECT_TRUE(tall && small) << "character " << c;
    }
    for (uint8_t row : FONT_8X14[0]) EXPECT_EQ(row, 0);
    for (uint8_t row : FONT_8X14[uint8_t{' '}]) EXPECT_EQ(row, 0);
}

// Frames are double-ruled: the double box characters must not be their
// single-line look-alikes, and a single rule must meet a frame's junction.
TEST_F(PLATFORM_TEST, DoubleBoxCharactersAreDoubleAndJoinTheSingleOnes) {
    auto same = [](int a, int b) {
        for (int r = 0; r < 14; ++r)
            if (FONT_8X14[a][r] != FONT_8X14[b][r]) return false;
        return true;
    };
    EXPECT_FALSE(same(205, 196));  // = and -
    EXPECT_FALSE(same(186, 179));  // || and |
    int lines = 0;
    for (uint8_t row : FONT_8X14[205]) lines += row == 0xFF;
    EXPECT_EQ(lines, 2);
    // The single rule's row reaches the junction's edges: 199 on the left side of
    // a frame, 182 on the right.
    int rule_row = -1;
    // Finds the row where the single rule spans all 8 pixels. It stays -1 if there is none, and
    // the ASSERT then stops the test before it is used as an index.
    for (int r = 0; r < 14; ++r)
        if (FONT_8X14[196][r] == 0xFF) rule_row = r;
    ASSERT_GE(rule_row, 0);
    // Bit 0x01 is the rightmost pixel of a glyph and 0x80 the leftmost, so these are the edges
    // facing into the frame, where the rule arrives.
    EXPECT_TRUE(FONT_8X14[199][rule_row] & 0x01);
    EXPECT_TRUE(FONT_8X14[182][rule_row] & 0x80);
    // The frame's side runs on unbroken through the junction.
    for (int r = 0; r < 14; ++r) EXPECT_EQ(FONT_8X14[199][r] & FONT_8X14[186][r], FONT_8X14[186][r]) << r;
}

}  // namespace
