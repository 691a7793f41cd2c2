// Keeping the pointer off drawings, identifying the region under a point and
// selecting a region with the mouse, on a small map drawn here and on the
// generated map of World 1990.
#include "display/figures.h"
#include "mouse_fixture.h"

namespace {

// Nine regions. Region 1 is a long strip whose seed point sits at its far left
// end; regions 2..8 are boxes in a row above its right half, each sharing its
// side walls with the next; region 9 stands apart. Player r holds region r, so
// every region has a colour of its own.
//
//      x 400 420 440 460 480 500 520 540
//  y 60  +---+---+---+---+---+---+---+
//        | 2 | 3 | 4 | 5 | 6 | 7 | 8 |   seeds at (410 + 20 (r - 2), 75)
//  y 90  +---+---+---+---+---+---+---+
//  y 100 +------------------------------------------------+   x 100..600
//        |* 1                                              |   seed (105, 105)
//  y 110 +------------------------------------------------+
class SmallMapTest : public MouseTest {
protected:
    static constexpr uint8_t PROBE_SENTINEL = 33;

    void SetUp() override {
        MouseTest::SetUp();
        MAX_REG = 9;
        POS = POSITION_ARRAY{};
        POS[1] = {0, 105, 105, 0, 0};
        for (int16_t r = 2; r <= 8; ++r) POS[r] = {0, static_cast<uint16_t>(410 + 20 * (r - 2)), 75, 0, 0};
        POS[9] = {0, 150, 200, 0, 0};
        GAME.NUM_PLAYERS = 9;
        for (int16_t r = 1; r <= 9; ++r) {
            REGIONS[r] = {static_cast<int16_t>(r + 2), r};
            PLAYERS[r].REGS = 1;
            PLAYERS[r].ARMIES = r + 2;
        }
        SETCOLOR(SEA_COLOUR);
        for (int16_t y = MIN_Y + 1; y <= MAX_Y; ++y) LINE(0, y, MAX_X, y);
        SETCOLOR(OUTLINE_COLOUR);
        RECTANGLE(100, 100, 600, 110);
        for (int16_t r = 2; r <= 8; ++r)
            RECTANGLE(static_cast<int16_t>(400 + 20 * (r - 2)), 60, static_cast<int16_t>(420 + 20 * (r - 2)), 90);
        RECTANGLE(100, 150, 200, 250);
        COLOUR_MAP_REGIONS();
        SETPALETTE(PROBE_COLOUR, PROBE_SENTINEL);
        SHOW_MOUSE();  // as the map screen leaves it
        PICTURE = MACHINE.FRAMEBUFFER;
        PALETTE = MACHINE.PALETTE;
    }

    static uint8_t LOOK_OF(int16_t r) { return static_cast<uint8_t>(COL_CONVERSION[PLAYER_COLS[r]]); }
    // The picture and the palette are as before, except palette entry 4.
    void EXPECT_PICTURE_KEPT() const {
        EXPECT_EQ(MACHINE.FRAMEBUFFER, PICTURE);
        for (int i = 0; i < 16; ++i) {
            if (i != PROBE_COLOUR) {
                EXPECT_EQ(MACHINE.PALETTE[i], PALETTE[i]) << "entry " << i;
            }
        }
        EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0) << "the pointer is shown again";
    }

    std::array<uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> PICTURE{};
    std::array<uint8_t, 16> PALETTE{};
};

TEST_F(SmallMapTest, AClickOnASeedPointUnderItsFigureFindsTheRegionAtOnce) {
    for (int16_t r = 1; r <= 9; ++r) {
        SCOPED_TRACE("region " + std::to_string(r));
        // The figure's ink covers part of its box: some of the clicks land on a digit.
        const REGION_SAVE_REC& s = SAVE_AREA[r];
        int inked = 0;
        for (uint16_t y = s.Y; y <= s.Y + 8; ++y)
            for (uint16_t x = s.X; x <= s.X + 8; ++x) {
                if (PIXEL_AT(x, y) != PLAYER_COLS[r]) ++inked;
                ASSERT_EQ(IDENTIFY_REGION(x, y), r) << x << "," << y;
            }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(MACHINE.PALETTE[PROBE_COLOUR], LOOK_OF(r)) << "one probe, of the region itself";
        EXPECT_TRUE(HAND.SILENT());
        EXPECT_PICTURE_KEPT();
    }
}

TEST_F(SmallMapTest, AClickOnTheSeaIsRefusedAtOnceWithABeep) {
    EXPECT_EQ(IDENTIFY_REGION(300, 200), 0);
    EXPECT_TRUE(HAND.BEEPED());
    EXPECT_EQ(MACHINE.PALETTE[PROBE_COLOUR], PROBE_SENTINEL) << "no probe";
    EXPECT_PICTURE_KEPT();
}

TEST_F(SmallMapTest, AClickOnAnOutlineProbesTheNearestRegionOnce) {
    // Nearest seeds to (330, 100): region 2 at 105, region 3 at 125.
    EXPECT_EQ(IDENTIFY_REGION(330, 100), 0);
    EXPECT_TRUE(HAND.BEEPED());
    EXPECT_EQ(MACHINE.PALETTE[PROBE_COLOUR], LOOK_OF(2));
    EXPECT_PICTURE_KEPT();
}

TEST_F(SmallMapTest, OfTwoSeedPointsAtTheSameDistanceTheLowerRegionIsProbedFirst) {
    // (480, 75) is the wall between regions 5 and 6, 10 from either seed.
    EXPECT_EQ(IDENTIFY_REGION(480, 75), 0);
    EXPECT_EQ(MACHINE.PALETTE[PROBE_COLOUR], LOOK_OF(5));
    EXPECT_PICTURE_KEPT();
}

TEST_F(SmallMapTest, ARegionIsFoundAsTheSeventhNearestButNotAsTheEighth) {
    // From (330, 105) regions 2..7 lie at 110..210 and region 1's seed at 225.
    EXPECT_EQ(IDENTIFY_REGION(330, 105), 1);
    EXPECT_TRUE(HAND.SILENT());
    EXPECT_PICTURE_KEPT();
    // From (350, 105) regions 2..8 lie at 90..210, nearer than region 1's 245:
    // the seventh probe, of region 8, is the last.
    EXPECT_EQ(IDENTIFY_REGION(350, 105), 0);
    EXPECT_TRUE(HAND.BEEPED());
    EXPECT_EQ(MACHINE.PALETTE[PROBE_COLOUR], LOOK_OF(8));
    EXPECT_PICTURE_KEPT();
}

TEST_F(SmallMapTest, AWorldOfFewerThanSevenRegionsProbesRegionOneAgain) {
    MAX_REG = 3;  // a click on the strip's far end is nearer to 2 and 3, outside them
    EXPECT_EQ(IDENTIFY_REGION(590, 105), 1);
    EXPECT_EQ(IDENTIFY_REGION(109, 150), 0) << "region 9's outline, probing regions 1, 2, 3";
    EXPECT_EQ(MACHINE.PALETTE[PROBE_COLOUR], LOOK_OF(1));
}

// --- Selecting a region

TEST_F(SmallMapTest, SelectionShowsThePromptIgnoresTheFirstSampleAndClearsTheLine) {
    std::vector<std::string> prompts;
    HAND.ON_READ = [&] { prompts.push_back(TEXT_ROW(25)); };
    HAND.LEFT(150, 200);  // held from before the prompt
    HAND.MOVE(300, 200, 3);
    HAND.LEFT(430, 75);
    EXPECT_EQ(GET_POINTER_REGION("Select region to attack", false), 3);
    EXPECT_TRUE(HAND.STATES.empty());
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.front().substr(0, 24), "Select region to attack ");
    EXPECT_EQ(TEXT_ROW(25).find_first_not_of(' '), std::string::npos);
}

TEST_F(SmallMapTest, SelectionOfAnOwnRegionIgnoresOtherPlayersRegionsAndBadClicks) {
    GAME.HUMAN_PLAYER = 4;
    HAND.MOVE(0, 0);
    HAND.LEFT(470, 75);   // region 5, another player's
    HAND.RIGHT(450, 75);  // the right button picks no region
    HAND.LEFT(300, 200);  // the sea: a beep
    HAND.LEFT(450, 30);   // the top row of the map area counts as the bar (no probe)
    HAND.MOVE(450, 30);   // the bar's second read
    HAND.LEFT(450, 80);   // region 4
    EXPECT_EQ(GET_POINTER_REGION("Initial player setup : 1 Army to allocate, select Region :", true), 4);
    EXPECT_TRUE(HAND.STATES.empty());
    EXPECT_TRUE(HAND.BEEPED()) << "one beep, for the sea";
    EXPECT_EQ(MACHINE.FRAMEBUFFER, PICTURE);
}

TEST_F(SmallMapTest, TheQuitIconLeavesTheSelectionWhileTheOtherIconsDoNot) {
    COPY_BUILT(BAR_ICON_FILE);
    PLACE_ICONS();
    HAND.MOVE(0, 0);
    HAND.LEFT(490, 15);  // a click on quit too short for the bar's own read
    HAND.MOVE(490, 15);
    HAND.LEFT(170, 15, 2);  // attack: the marker moves, the prompt goes on
    HAND.LEFT(490, 15, 2);  // quit, held
    EXPECT_EQ(GET_POINTER_REGION("Select region to attack from", true), POINTER_EXIT);
    EXPECT_TRUE(HAND.STATES.empty());
    EXPECT_EQ(LAST_ICON_NUM, QUIT_ICON);
    EXPECT_TRUE(HAND.SILENT());
}

TEST_F(SmallMapTest, TheRightButtonOnTheBarLeavesOnlyWhenQuitIsMarked) {
    COPY_BUILT(BAR_ICON_FILE);
    PLACE_ICONS();
    LAST_ICON_NUM = QUIT_ICON;
    HAND.MOVE(0, 0);
    HAND.RIGHT(600, 10);  // the right button alone does not reach the bar
    HAND.LEFT(600, 10);   // left on the bar beside the icons...
    HAND.RIGHT(600, 10);  // ...then right at the bar's own read: the marked quit
    EXPECT_EQ(GET_POINTER_REGION("Select destination Region or EXIT", true), POINTER_EXIT);
    EXPECT_TRUE(HAND.STATES.empty());
}

// --- Hiding the pointer near a drawing

struct NEAR_CASE {
    int16_t POINTER_X, POINTER_Y, X, Y;
    bool HIDDEN;
};

TEST_F(MouseTest, ThePointerIsHiddenWhenNearInXOrInY) {
    for (const NEAR_CASE& c : {NEAR_CASE{300, 100, 390, 300, true}, NEAR_CASE{300, 100, 500, 199, true},
                               NEAR_CASE{300, 100, 400, 200, false}, NEAR_CASE{300, 100, 201, 0, true},
                               NEAR_CASE{300, 100, 200, 0, false}, NEAR_CASE{300, 300, 200, 200, false}}) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        SHOW_MOUSE();
        ASSERT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0);
        HAND.MOVE(c.POINTER_X, c.POINTER_Y);
        REMOVE_POINTER(c.X, c.Y);
        EXPECT_EQ(POINTER_HIDDEN, c.HIDDEN);
        EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, c.HIDDEN ? -1 : 0);
        REPLACE_POINTER();
        EXPECT_FALSE(POINTER_HIDDEN);
        EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0) << "a replace after no hide shows nothing";
    }
}

TEST_F(MouseTest, WithoutTheMouseThePointerIsLeftAlone) {
    USING_MOUSE = false;
    SHOW_MOUSE();
    REMOVE_POINTER(0, 0);
    EXPECT_FALSE(POINTER_HIDDEN);
    EXPECT_EQ(MACHINE.MOUSE_READS, 0u);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0);
    POINTER_HIDDEN = true;
    REPLACE_POINTER();
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0);
}

// --- The generated map of World 1990

class WorldMapTest : public MouseTest {
protected:
    void SetUp() override {
        MouseTest::SetUp();
        COPY_BUILT(BAR_ICON_FILE);
        COPY_BUILT("world90.map");
        MAP_FILE_NAME = "world90.map";
        GAME.NUM_PLAYERS = 6;
        for (int16_t r = 1; r <= MAX_REG; ++r) {
            const int16_t p = static_cast<int16_t>((r - 1) % 6 + 1);
            REGIONS[r] = {static_cast<int16_t>(r * 7 % 120 + 1), p};
            PLAYERS[p].REGS++;
            PLAYERS[p].ARMIES += REGIONS[r].ARMIES;
        }
        REDRAW_MAP();
        PICTURE = MACHINE.FRAMEBUFFER;
    }

    // The region nearest to (x, y) by its first seed point; ties to the lower number.
    static int16_t NEAREST(int x, int y, int16_t skip = 0) {
        int16_t best = 0;
        int best_d = 1 << 30;
        for (int16_t r = 1; r <= MAX_REG; ++r) {
            const int d = std::abs(x - POS[r][1]) + std::abs(y - POS[r][2]);
            if (r != skip && d < best_d) best = r, best_d = d;
        }
        return best;
    }

    std::array<uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> PICTURE{};
};

TEST_F(WorldMapTest, EveryRegionIsFoundAtItsSeedPointsAndUnderItsFigure) {
    ASSERT_EQ(MAX_REG, C_MAX_REG);
    // The map without its figures, to tell which digit pixels cover the region itself.
    for (int16_t r = 1; r <= MAX_REG; ++r) REMOVE_MAP_FIGURE(r);
    const auto bare = MACHINE.FRAMEBUFFER;
    UPDATE_MAP_FIGURES();
    ASSERT_EQ(MACHINE.FRAMEBUFFER, PICTURE);

    for (int16_t r = 1; r <= MAX_REG; ++r) {
        SCOPED_TRACE("region " + std::to_string(r));
        EXPECT_EQ(IDENTIFY_REGION(POS[r][1], POS[r][2]), r);
        if (POS[r][3] != 0) {
            EXPECT_EQ(IDENTIFY_REGION(POS[r][3], POS[r][4]), r);
        }
        const REGION_SAVE_REC& s = SAVE_AREA[r];
        const uint8_t fill = static_cast<uint8_t>(PLAYER_COLS[REGIONS[r].PLAYER]);
        int inked = 0;
        for (int y = s.Y; y < s.Y + 8; ++y)
            for (int x = s.X; x < s.X + 8 * 3; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * SCREEN_WIDTH + x);
                if (bare[i] != fill || PICTURE[i] == fill) continue;  // a digit's pixel over the region
                ++inked;
                ASSERT_EQ(IDENTIFY_REGION(static_cast<uint16_t>(x), static_cast<uint16_t>(y)), r) << x << "," << y;
            }
        EXPECT_GT(inked, 0) << "the figure shows";
    }
    EXPECT_TRUE(HAND.SILENT());
    EXPECT_EQ(MACHINE.FRAMEBUFFER, PICTURE) << "every probe is undone";
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0);
}

TEST_F(WorldMapTest, TheSeaIsRefusedAtOnceAndAnOutlineAfterOneProbe) {
    SETPALETTE(PROBE_COLOUR, 33);
    int sea_x = -1, sea_y = -1, line_x = -1, line_y = -1;
    for (int y = 40; y < MAX_Y && (sea_x < 0 || line_x < 0); ++y)
        for (int x = 0; x <= MAX_X; ++x) {
            if (sea_x < 0 && PIXEL_AT(x, y) == SEA_COLOUR) sea_x = x, sea_y = y;
            // An outline pixel whose two nearest regions look different, so the
            // probe's trace in palette entry 4 tells which was probed.
            const int16_t first = NEAREST(x, y);
            if (line_x < 0 && PIXEL_AT(x, y) == OUTLINE_COLOUR &&
                PLAYER_COLS[REGIONS[first].PLAYER] != PLAYER_COLS[REGIONS[NEAREST(x, y, first)].PLAYER])
                line_x = x, line_y = y;
        }
    ASSERT_GE(sea_x, 0);
    ASSERT_GE(line_x, 0);

    EXPECT_EQ(IDENTIFY_REGION(static_cast<uint16_t>(sea_x), static_cast<uint16_t>(sea_y)), 0);
    EXPECT_TRUE(HAND.BEEPED());
    EXPECT_EQ(MACHINE.PALETTE[PROBE_COLOUR], 33) << "no probe";

    HAND.TONES.clear();
    HAND.DELAYS.clear();
    EXPECT_EQ(IDENTIFY_REGION(static_cast<uint16_t>(line_x), static_cast<uint16_t>(line_y)), 0);
    EXPECT_TRUE(HAND.BEEPED());
    const int16_t nearest = NEAREST(line_x, line_y);
    EXPECT_EQ(MACHINE.PALETTE[PROBE_COLOUR], COL_CONVERSION[PLAYER_COLS[REGIONS[nearest].PLAYER]])
        << "region " << nearest << " alone was probed";
    EXPECT_EQ(MACHINE.FRAMEBUFFER, PICTURE);
}

}  // namespace
