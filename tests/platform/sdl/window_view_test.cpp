// Where the screen sits in the window, and what the window draws over it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/frontend/window_view.h"
#include "platform/machine/machine.h"

TEST(WindowView, FitsThe43PictureInTheMiddleOfAnyWindow) {
    struct CASE { int W, H; VIEW_RECT VIEW; };
    const CASE cases[] = {
        {640, 480, {0, 0, 640, 480}},         // exactly 4:3
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},   // wide: bars left and right
        {800, 1000, {0, 200, 800, 600}},      // tall: bars above and below
        {641, 480, {0, 0, 640, 480}},         // the odd pixel goes to the bar
        {0, 480, {0, 0, 0, 0}},               // minimised
    };
    for (const CASE& c : cases) EXPECT_EQ(FIT_VIEW(c.W, c.H), c.VIEW) << c.W << "x" << c.H;
}

// Sharp: whole multiples each way, as near 4:3 as they come, centred; an area
// smaller than the screen falls back on the 4:3 fit.
TEST(WindowView, SharpScalingTakesWholeMultiplesOfTheScreen) {
    struct CASE { int W, H; VIEW_RECT VIEW; };
    const CASE cases[] = {
        {640, 480, {0, 65, 640, 350}},          // 1x1: a window of 700 rows would take 1x2
        {1280, 1024, {0, 162, 1280, 700}},      // 2x2: 2x3 needs 1050 rows
        {1280, 1050, {0, 0, 1280, 1050}},       // 2x3
        {1920, 1080, {320, 15, 1280, 1050}},    // 2x3: 3x4 needs 1400 rows
        {2560, 1440, {320, 20, 1920, 1400}},    // 3x4 (4 needs 5 or 6 rows of 350)
        {400, 300, FIT_VIEW(400, 300)},         // smaller than the screen
    };
    for (const CASE& c : cases) EXPECT_EQ(FIT_VIEW(c.W, c.H, true), c.VIEW) << c.W << "x" << c.H;
    // A point maps through the sharp view: the centre of a 2x3 block.
    const SCREEN_POINT p = WINDOW_TO_SCREEN(0 + 2 * 10 + 1, 162 + 2 * 20 + 1, 1280, 1024, true);
    EXPECT_EQ(p.X, 10);
    EXPECT_EQ(p.Y, 20);
}

TEST(WindowView, MapsWindowPointsToScreenPixelsWhateverTheWindowSize) {
    struct CASE { int X, Y, W, H; int16_t SX, SY; };
    const CASE cases[] = {
        {0, 0, 640, 480, 0, 0},
        {639, 479, 640, 480, 639, 349},
        {320, 240, 640, 480, 320, 175},
        {1279, 959, 1280, 960, 639, 349},
        {640, 480, 1280, 960, 320, 175},
        {1, 2, 1280, 960, 0, 0},              // the top-left screen pixel covers 2x2.74 window points
        // A wide window: the picture starts 240 points in.
        {240, 0, 1920, 1080, 0, 0},
        {240 + 720, 540, 1920, 1080, 320, 175},
        {1679, 1079, 1920, 1080, 639, 349},
        {100, 500, 1920, 1080, 0, 162},       // on the left bar: the screen's left edge
        {1800, 500, 1920, 1080, 639, 162},    // on the right bar: its right edge
        // A tall window: the picture starts 200 points down.
        {400, 199, 800, 1000, 320, 0},
        {400, 200 + 300, 800, 1000, 320, 175},
        {400, 999, 800, 1000, 320, 349},
        // Outside the window altogether (a drag that left it).
        {-50, -50, 640, 480, 0, 0},
        {5000, 5000, 640, 480, 639, 349},
    };
    for (const CASE& c : cases) {
        SCREEN_POINT p = WINDOW_TO_SCREEN(c.X, c.Y, c.W, c.H);
        EXPECT_EQ(p.X, c.SX) << c.X << "," << c.Y << " in " << c.W << "x" << c.H;
        EXPECT_EQ(p.Y, c.SY) << c.X << "," << c.Y << " in " << c.W << "x" << c.H;
    }
}

TEST(WindowView, StartsAt43SizeThatFitsTheDesktop) {
    struct CASE { int DW, DH; int W, H; };
    const CASE cases[] = {
        {1280, 1024, 1120, 840},
        {1920, 1080, 1120, 840},
        {2560, 1440, 1600, 1200},
        {1024, 768, 800, 600},
        {800, 600, 640, 480},    // a small desktop still gets the classic size
        {640, 400, 533, 400},    // a smaller one a picture that fits
    };
    for (const CASE& c : cases) {
        WINDOW_SIZE size = INITIAL_WINDOW_SIZE(c.DW, c.DH);
        EXPECT_EQ(size.W, c.W) << c.DW << "x" << c.DH;
        EXPECT_EQ(size.H, c.H) << c.DW << "x" << c.DH;
        EXPECT_LE(size.W, c.DW);
        EXPECT_LE(size.H, c.DH);
    }
}

TEST(WindowView, PrescalesByWholeFactorsThatCoverTheView) {
    WINDOW_SIZE a = PRESCALE_SIZE({0, 0, 640, 480});
    EXPECT_EQ(a.W, 640);
    EXPECT_EQ(a.H, 700);
    WINDOW_SIZE b = PRESCALE_SIZE({0, 0, 1120, 840});
    EXPECT_EQ(b.W, 1280);
    EXPECT_EQ(b.H, 1050);
    WINDOW_SIZE c = PRESCALE_SIZE({0, 0, 320, 240});  // smaller than the screen: no enlargement
    EXPECT_EQ(c.W, 640);
    EXPECT_EQ(c.H, 350);
}

TEST(WindowView, TextCursorFollowsTheCursorShape) {
    EXPECT_TRUE(TEXT_CURSOR_SHOWN(6, 7));
    EXPECT_TRUE(TEXT_CURSOR_SHOWN(12, 13));
    EXPECT_TRUE(TEXT_CURSOR_SHOWN(0, 13));   // a block
    EXPECT_FALSE(TEXT_CURSOR_SHOWN(48, 0));  // bit 5 of the start line: switched off
    EXPECT_FALSE(TEXT_CURSOR_SHOWN(0x20, 7));
    EXPECT_FALSE(TEXT_CURSOR_SHOWN(8, 7));   // start below end
}

class WindowOverlays : public ::testing::Test {
protected:
    void SetUp() override {
        MACHINE_RESET();
        pixels.assign(SCREEN_WIDTH * SCREEN_HEIGHT, BACKGROUND);
    }
    uint32_t at(int x, int y) const { return pixels[y * SCREEN_WIDTH + x]; }
    int count_changed() const {
        int n = 0;
        for (uint32_t p : pixels) n += p != BACKGROUND;
        return n;
    }
    static constexpr uint32_t BACKGROUND = 0x123456;
    std::vector<uint32_t> pixels;
};

TEST(WindowCursor, TextCursorIsABarOverItsScanLinesInTheForegroundColour) {
    MACHINE_RESET();
    MACHINE.CURSOR_X = 10;
    MACHINE.CURSOR_Y = 3;
    MACHINE.CURSOR_START = 6;
    MACHINE.CURSOR_END = 7;
    MACHINE.TEXT_MEMORY[(3 * TEXT_COLUMNS + 10) * 2 + 1] = 0x1E;  // yellow on blue
    CURSOR_BAR bar = TEXT_CURSOR_BAR(MACHINE);
    ASSERT_TRUE(bar.SHOWN);
    // The colour card's underline (lines 6-7 of 8) sits at the bottom of the 14-line cell.
    EXPECT_EQ(bar.RECT, (VIEW_RECT{10 * CELL_WIDTH, 3 * CELL_HEIGHT + 12, CELL_WIDTH, 2}));
    EXPECT_EQ(bar.RGB, 0xFFFF55u);

    MACHINE.CURSOR_START = 12;  // the monochrome shape is meant for 14 lines already
    MACHINE.CURSOR_END = 13;
    EXPECT_EQ(TEXT_CURSOR_BAR(MACHINE).RECT, (VIEW_RECT{10 * CELL_WIDTH, 3 * CELL_HEIGHT + 12, CELL_WIDTH, 2}));

    MACHINE.CURSOR_START = 0;  // a block, and an end line past the cell's 14
    MACHINE.CURSOR_END = 15;
    EXPECT_EQ(TEXT_CURSOR_BAR(MACHINE).RECT, (VIEW_RECT{10 * CELL_WIDTH, 3 * CELL_HEIGHT, CELL_WIDTH, CELL_HEIGHT}));
}

TEST(WindowCursor, TextCursorIsNotShownWhenSwitchedOffOrOnTheGraphicsScreen) {
    MACHINE_RESET();
    MACHINE.CURSOR_START = 48;  // what CURSOR_OFF sets
    MACHINE.CURSOR_END = 0;
    EXPECT_FALSE(TEXT_CURSOR_BAR(MACHINE).SHOWN);
    MACHINE.CURSOR_START = 14;  // both lines below the cell
    MACHINE.CURSOR_END = 15;
    EXPECT_FALSE(TEXT_CURSOR_BAR(MACHINE).SHOWN);
    MACHINE.CURSOR_START = 6;
    MACHINE.CURSOR_END = 7;
    EXPECT_TRUE(TEXT_CURSOR_BAR(MACHINE).SHOWN);
    MACHINE.GRAPHICS_ON = true;
    EXPECT_FALSE(TEXT_CURSOR_BAR(MACHINE).SHOWN);
}

TEST(WindowCursor, ScreenRectanglesLandInTheViewScaled) {
    VIEW_RECT view{240, 0, 1440, 1080};  // 2.25 x 3.086
    EXPECT_EQ(SCREEN_RECT_IN_VIEW({0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}, view), view);
    EXPECT_EQ(SCREEN_RECT_IN_VIEW({80, 98, 8, 2}, view), (VIEW_RECT{420, 302, 18, 6}));
}

TEST_F(WindowOverlays, PointerIsDrawnOnlyWhileTheShowCountMakesItVisible) {
    MACHINE.GRAPHICS_ON = true;
    MACHINE_SET_MOUSE(100, 200, false, false);
    const auto framebuffer = MACHINE.FRAMEBUFFER;
    for (int16_t count : {-1, -2}) {
        MACHINE.MOUSE_SHOW_COUNT = count;
        DRAW_POINTER(pixels, MACHINE);
        EXPECT_EQ(count_changed(), 0) << count;
    }
    MACHINE.MOUSE_SHOW_COUNT = 0;
    DRAW_POINTER(pixels, MACHINE);
    EXPECT_EQ(at(100, 200), 0x000000u);   // the tip, at the pointer's position
    EXPECT_EQ(at(101, 203), 0xFFFFFFu);   // the body below it
    EXPECT_EQ(at(99, 200), BACKGROUND);
    EXPECT_EQ(at(100, 199), BACKGROUND);
    EXPECT_GT(count_changed(), 50);
    EXPECT_EQ(MACHINE.FRAMEBUFFER, framebuffer);  // never part of the machine's picture
}

TEST_F(WindowOverlays, PointerAtTheScreensEdgeIsClipped) {
    MACHINE.GRAPHICS_ON = true;
    MACHINE.MOUSE_SHOW_COUNT = 0;
    MACHINE_SET_MOUSE(639, 349, false, false);
    DRAW_POINTER(pixels, MACHINE);
    EXPECT_EQ(count_changed(), 1);
    EXPECT_EQ(at(639, 349), 0x000000u);
}

TEST_F(WindowOverlays, TextScreenPointerInvertsTheCellUnderIt) {
    MACHINE.GRAPHICS_ON = false;
    MACHINE.CURSOR_START = 48;
    MACHINE.MOUSE_SHOW_COUNT = 0;
    MACHINE_SET_MOUSE(3 * CELL_WIDTH + 5, 2 * CELL_HEIGHT + 13, false, false);
    DRAW_POINTER(pixels, MACHINE);
    EXPECT_EQ(count_changed(), CELL_WIDTH * CELL_HEIGHT);
    EXPECT_EQ(at(3 * CELL_WIDTH, 2 * CELL_HEIGHT), BACKGROUND ^ 0xFFFFFFu);
    EXPECT_EQ(at(4 * CELL_WIDTH - 1, 3 * CELL_HEIGHT - 1), BACKGROUND ^ 0xFFFFFFu);
}

TEST(WindowScreenshot, NamesNeverReuseAnEarlierFile) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("velmoria-shots-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "velmoria-0002.png") << "an earlier screenshot";

    std::string first = RESERVE_SCREENSHOT_NAME(dir.string());
    std::string second = RESERVE_SCREENSHOT_NAME(dir.string());
    std::string third = RESERVE_SCREENSHOT_NAME(dir.string());
    EXPECT_EQ(fs::path(first).filename(), "velmoria-0001.png");
    EXPECT_EQ(fs::path(second).filename(), "velmoria-0003.png");
    EXPECT_EQ(fs::path(third).filename(), "velmoria-0004.png");
    std::ifstream earlier(dir / "velmoria-0002.png");
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "an earlier screenshot");

    EXPECT_EQ(RESERVE_SCREENSHOT_NAME((dir / "missing").string()), "");
    fs::remove_all(dir);
}
