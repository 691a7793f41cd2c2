// The title screen and the registration of the driver and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/title.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/stroke_fonts.h"
#include "tests/display/screen_feeder.h"

namespace {

// Runs the title screen against a scripted keyboard and checks what it drew, pixel by pixel, from
// the shot taken while it waited for its key. Expected positions come from drawing the same text
// alone on a fresh graphics screen and comparing where the ink falls. The shot is a copy, so it
// stays valid after graphics mode is closed and opened again for the reference drawing. Later
// tests cover the key that ends the screen, the exit when graphics cannot start, and the
// registered fonts.
const std::string VERSION = "V 2.00 : November 1990";
constexpr KEY_CODE ENTER{13, 0x1C};
constexpr KEY_CODE ESC{27, 0x01};

struct BOX {
    // The inverted start values let the first matching pixel set all four sides through min and
    // max. If none matches, RIGHT stays -1, which is what EMPTY looks for.
    int LEFT = 10000, TOP = 10000, RIGHT = -1, BOTTOM = -1;
    bool EMPTY() const { return RIGHT < 0; }
};

// Both end rows are included and clamped to the screen, so callers may pass a window that reaches
// past its edges. The pixel source is a parameter, so a saved shot and the live framebuffer are
// measured by the same loop.
template <typename PIXEL_AT>
BOX INK_IN(PIXEL_AT pixel, uint8_t colour, int from_row, int to_row) {
    BOX b;
    for (int y = std::max(from_row, 0); y <= std::min(to_row, SCREEN_HEIGHT - 1); ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (pixel(x, y) == colour) {
                b.LEFT = std::min(b.LEFT, x);
                b.RIGHT = std::max(b.RIGHT, x);
                b.TOP = std::min(b.TOP, y);
                b.BOTTOM = std::max(b.BOTTOM, y);
            }
    return b;
}

BOX SHOT_INK(const SCREEN_SHOT& shot, uint8_t colour, int from_row, int to_row) {
    return INK_IN([&](int x, int y) { return shot.PIXEL(x, y); }, colour, from_row, to_row);
}

// Where the ink of a text starts when the text is drawn at (0, 0) alone.
BOX INK_OF_TEXT_ALONE(uint16_t font, uint16_t size, const std::string& text) {
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    SETTEXTSTYLE(font, HORIZDIR, size);
    SETCOLOR(15);
    // Drawn 100 pixels in from the corner so that ink lying left of or above the text's origin is
    // not cut off; the offset is taken away again below.
    OUTTEXTXY(100, 100, text);
    BOX b = INK_IN([](int x, int y) { return MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]; }, 15, 0, SCREEN_HEIGHT - 1);
    CLOSEGRAPH();
    b.LEFT -= 100, b.RIGHT -= 100, b.TOP -= 100, b.BOTTOM -= 100;
    return b;
}

class Title : public SCREEN_TEST {
protected:
    void SetUp() override {
        SCREEN_TEST::SetUp();
        REGISTER_DRIVERS();
    }
    // The key has to be queued before TITLE_SCREEN runs, because the call returns only after
    // reading one. SHOTS must be empty on entry, since exactly one shot is expected afterwards.
    bool SHOW(const std::string& title, KEY_CODE key = ENTER) {
        FEEDER.KEY(key);
        bool result = TITLE_SCREEN(title, VERSION);
        EXPECT_EQ(FEEDER.SHOTS.size(), 1u);
        EXPECT_EQ(GETGRAPHMODE(), GRNOINITGRAPH) << "graphics closed again";
        return result;
    }
};

struct SIZE_CASE {
    std::string TITLE;
    uint16_t SIZE;
};

void PrintTo(const SIZE_CASE& c, std::ostream* os) { *os << '"' << c.TITLE << "\" at size " << c.SIZE; }

class TitleSize : public Title, public ::testing::WithParamInterface<SIZE_CASE> {};

TEST_P(TitleSize, LargestSizeNarrowerThanTheScreenCentredAndUnderlined) {
    const SIZE_CASE& c = GetParam();
    SHOW(c.TITLE);
    const SCREEN_SHOT& shot = FEEDER.SHOTS[0];
    ASSERT_TRUE(shot.GRAPHICS);

    // The title as it looks at the expected size, drawn on its own.
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    SETTEXTSTYLE(SANSSERIFFONT, HORIZDIR, c.SIZE);
    const int width = TEXTWIDTH(c.TITLE);
    const int underline = 87 + TEXTHEIGHT(c.TITLE) + 10;
    // A title wider than the screen gives a negative start: at width 700, (639 - 700) / 2 is -30,
    // and the text runs off both edges.
    const int start_x = (639 - width) / 2;
    SETCOLOR(14);
    OUTTEXTXY(static_cast<int16_t>(start_x), 87, c.TITLE);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        // The reference drawing has no underline, so this row is left out here and checked by
        // itself below.
        if (y == underline) continue;
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            ASSERT_EQ(shot.PIXEL(x, y) == 14, MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x] == 14)
                << "title pixel at " << x << "," << y;
    }
    CLOSEGRAPH();

    // The underline runs from the title's start to its measured end.
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        // Both ends count, so the line covers width + 1 pixels, less whatever falls off the
        // screen.
        bool on_line = x >= start_x && x <= start_x + width;
        ASSERT_EQ(shot.PIXEL(x, underline) == 14, on_line) << "underline at x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(, TitleSize,
                         ::testing::Values(SIZE_CASE{"War", 10},
                                           SIZE_CASE{"Velmoria", 9},
                                           SIZE_CASE{"The Great Velmoria Strategy Game", 3},
                                           // Too wide even at size 1: drawn at size 1, off both edges.
                                           SIZE_CASE{"Velmoria, the world conquest game of 1990 for MS-DOS", 1}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.SIZE); });

TEST_F(Title, VersionLineEndsWhereTheTitleAndItsUnderlineEnd) {
    for (const std::string title : {"Velmoria", "War"}) {
        SCOPED_TRACE(title);
        FEEDER.SHOTS.clear();
        SHOW(title);
        const SCREEN_SHOT& shot = FEEDER.SHOTS[0];
        int row = 0, most = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            int n = 0;
            for (int x = 0; x < SCREEN_WIDTH; ++x) n += shot.PIXEL(x, y) == 14;
            // The underline is taken to be the row with the most yellow pixels; on a tie the upper
            // row is kept.
            if (n > most) most = n, row = y;
        }
        const BOX underline = SHOT_INK(shot, 14, row, row);
        EXPECT_TRUE(SHOT_INK(shot, 14, row + 1, 349).EMPTY()) << "nothing yellow below the underline";

        SETTEXTSTYLE(SMALLFONT, HORIZDIR, 5);
        const int small = STROKE_TEXTHEIGHT(SMALL_FONT, 5);
        const BOX version = SHOT_INK(shot, 9, underline.TOP + 1, underline.TOP + 10 + small + 2);
        const BOX alone = INK_OF_TEXT_ALONE(SMALLFONT, 5, VERSION);
        ASSERT_FALSE(version.EMPTY());
        // Ink seldom starts exactly at the drawing origin. Subtracting the offset measured alone
        // gives the origin back: ink at x 403 with an offset of 3 means the text was drawn at 400.
        const int version_x = version.LEFT - alone.LEFT;
        const int version_y = version.TOP - alone.TOP;
        EXPECT_EQ(version_x + STROKE_TEXTWIDTH(SMALL_FONT, 5, VERSION), underline.RIGHT);
        EXPECT_EQ(version_y, underline.TOP + 10) << "10 pixels below the underline";
        EXPECT_EQ(version.RIGHT - version.LEFT, alone.RIGHT - alone.LEFT);
    }
}

TEST_F(Title, TwoCentredLinesAtTheFoot) {
    SHOW("Velmoria");
    const SCREEN_SHOT& shot = FEEDER.SHOTS[0];
    const int h = STROKE_TEXTHEIGHT(SMALL_FONT, 5);
    // The tops lie four and two text heights above row 349, leaving one blank line between them.
    // With h = 10 they are 309 and 329.
    struct { std::string TEXT; int TOP; } lines[] = {{"Press [ESC] to quit", 349 - 4 * h},
                                                   {"or any other key to continue", 349 - 2 * h}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.TEXT);
        const BOX alone = INK_OF_TEXT_ALONE(SMALLFONT, 5, line.TEXT);
        // The window opens three rows early for ink above the origin and closes before the next
        // line's window starts.
        const BOX drawn = SHOT_INK(shot, 9, line.TOP - 3, line.TOP + h - 1);
        // Half the width is rounded down, so a text 101 wide starts at 319 - 50 = 269.
        EXPECT_EQ(drawn.LEFT - alone.LEFT, 319 - STROKE_TEXTWIDTH(SMALL_FONT, 5, line.TEXT) / 2);
        EXPECT_EQ(drawn.TOP - alone.TOP, line.TOP);
        EXPECT_EQ(drawn.RIGHT - drawn.LEFT, alone.RIGHT - alone.LEFT);
    }
    // Nothing else in light blue below the version line.
    const BOX all = SHOT_INK(shot, 9, 349 - 4 * h - 3, 349);
    EXPECT_GE(all.TOP, 349 - 4 * h - 3);
    EXPECT_LE(all.BOTTOM, 349 - h);
}

struct KEY_CASE {
    const char* NAME;
    KEY_CODE KEY;
    bool GO_ON;
};

void PrintTo(const KEY_CASE& c, std::ostream* os) { *os << c.NAME; }

class TitleKey : public Title, public ::testing::WithParamInterface<KEY_CASE> {};

TEST_P(TitleKey, OnlyEscAloneEnds) {
    EXPECT_EQ(SHOW("Velmoria", GetParam().KEY), GetParam().GO_ON);
    // An extended key arrives as a 0 followed by its scan code. Reading only the 0 would leave the
    // second code waiting for whatever asks next.
    EXPECT_FALSE(MACHINE_KEY_WAITING()) << "both codes of an extended key are taken";
}

INSTANTIATE_TEST_SUITE_P(, TitleKey,
                         ::testing::Values(KEY_CASE{"Esc", ESC, false}, KEY_CASE{"Enter", ENTER, true},
                                           KEY_CASE{"Space", {' ', 0x39}, true},
                                           KEY_CASE{"Letter", {'q', 0x10}, true},
                                           KEY_CASE{"F1", {0, 0x3B}, true},
                                           // Alt+Esc style: first code 0, second the Esc scan code.
                                           KEY_CASE{"Extended1", {0, 0x01}, true}),
                         [](const auto& info) { return std::string(info.param.NAME); });

TEST_F(Title, WithoutGraphicsTheProgramEndsAndTheScreenStaysInTextMode) {
    // Must come before TITLE_SCREEN, as it makes the next attempt to enter graphics fail with this
    // code.
    GRAPH_FAIL_NEXT_INIT(GRNOTDETECTED);
    try {
        TITLE_SCREEN("Velmoria", VERSION);
        FAIL() << "the program went on";
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 1);
    }
    EXPECT_FALSE(MACHINE.GRAPHICS_ON);
    EXPECT_EQ(GETGRAPHMODE(), GRNOINITGRAPH);
    EXPECT_TRUE(FEEDER.SHOTS.empty()) << "no title shown, no key awaited";
    EXPECT_NE(TEXT_SNAPSHOT().find("Fatal error while entering EGA graphics mode: " + GRAPHERRORMSG(GRNOTDETECTED)),
              std::string::npos);
}

TEST_F(Title, AbortNamesTheItemAndTheGraphicsError) {
    // A copy has the same contents as the registered font but another address, and registering it
    // is expected to return an error.
    const STROKE_FONT unknown = GOTHIC_FONT;
    int16_t error = REGISTERBGIFONT(&unknown);
    ASSERT_LT(error, 0);
    try {
        // ABORT is given only the item's name, so the error text has to come from the failure the
        // graphics library still remembers from the registration above.
        ABORT("Gothic");
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 1);
    }
    // The 8 is the length of "Gothic: "; cutting the row there plus the message length drops the
    // blanks that fill the rest.
    EXPECT_EQ(TEXT_ROW(1).substr(0, 8 + GRAPHERRORMSG(error).size()), "Gothic: " + GRAPHERRORMSG(error));
    EXPECT_EQ(WHEREY(), 2) << "the message ends its line";
}

TEST_F(Title, RegisteredFontsNeedNoFile) {
    // REGISTER_DRIVERS ran in SetUp; every font now sets up without a file.
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    for (uint16_t font : {TRIPLEXFONT, SMALLFONT, SANSSERIFFONT, GOTHICFONT}) {
        SETTEXTSTYLE(font, HORIZDIR, 4);
        EXPECT_EQ(GRAPHRESULT(), GROK);
        // Matching the font's own measured height shows that the requested font is the one in use,
        // beyond the call having reported no error.
        EXPECT_EQ(TEXTHEIGHT("A"), STROKE_TEXTHEIGHT(*STROKE_FONT_NUMBERED(font), 4));
    }
    CLOSEGRAPH();
}

}  // namespace
