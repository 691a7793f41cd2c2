// Map figures: where the number goes, what it saves and puts back, and when it
// is drawn at all; and the colouring of the regions under them.
#include "display/figures.h"
#include "display_fixture.h"
#include "platform/libraries/graph.h"

namespace {

class FigureTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        SCREEN_0();
        // A striped background, so that a restored box can be told from a cleared one.
        for (int y = 150; y < 250; ++y)
            for (int x = 50; x < 150; ++x) MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(2 + (x + y) % 3);
        POS[R][1] = 100;
        POS[R][2] = 200;
        REGIONS[R] = {7, 1};
        SAVE_AREA[R].REGION_COLOUR = PLAYER_COLS[1];
    }
    static constexpr int16_t R = 5;

    struct BOX {
        int X0 = 9999, Y0 = 9999, X1 = -1, Y1 = -1;
    };
    // The smallest box that holds every pixel that differs from `before`.
    static BOX CHANGED_SINCE(const decltype(MACHINE.FRAMEBUFFER)& before) {
        BOX b;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x] != before[y * SCREEN_WIDTH + x]) {
                    b.X0 = std::min(b.X0, x);
                    b.Y0 = std::min(b.Y0, y);
                    b.X1 = std::max(b.X1, x);
                    b.Y1 = std::max(b.Y1, y);
                }
        return b;
    }
};

TEST_F(FigureTest, TheFigureIsCentredOnTheSeedInsideItsBox) {
    struct CASE {
        int16_t ARMIES;
        int X0, X1;
    };
    for (CASE c : {CASE{7, 96, 104}, CASE{45, 92, 108}, CASE{123, 88, 112}}) {
        SCOPED_TRACE(c.ARMIES);
        CLEAR_SAVE_AREA();
        SAVE_AREA[R].REGION_COLOUR = PLAYER_COLS[1];
        REGIONS[R].ARMIES = c.ARMIES;
        const auto before = MACHINE.FRAMEBUFFER;
        ADD_MAP_FIGURE(R);
        EXPECT_EQ(SAVE_AREA[R].X, c.X0);
        EXPECT_EQ(SAVE_AREA[R].Y, 196);
        EXPECT_EQ(SAVE_AREA[R].VALUE, c.ARMIES);
        const BOX b = CHANGED_SINCE(before);
        EXPECT_GE(b.X0, c.X0);
        EXPECT_LE(b.X1, c.X1);
        EXPECT_GE(b.Y0, 196);
        EXPECT_LE(b.Y1, 204);
        // Player 1 is light cyan, on which figures are dark grey.
        int grey = 0;
        for (int y = 196; y <= 204; ++y)
            for (int x = c.X0; x <= c.X1; ++x) grey += PIXEL_AT(x, y) == 8;
        EXPECT_GT(grey, 0);
        REMOVE_MAP_FIGURE(R);
        EXPECT_EQ(SAVE_AREA[R].VALUE, 0);
        EXPECT_TRUE(MACHINE.FRAMEBUFFER == before) << "the box is put back exactly";
    }
}

TEST_F(FigureTest, TheSameNumberIsDrawnOnlyOnce) {
    ADD_MAP_FIGURE(R);
    const auto drawn = MACHINE.FRAMEBUFFER;
    const uint64_t serial = MACHINE.FRAME_SERIAL;
    ADD_MAP_FIGURE(R);
    EXPECT_EQ(MACHINE.FRAME_SERIAL, serial);
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == drawn);
}

TEST_F(FigureTest, RegionNumberAndArmyCountTakeTurns) {
    const auto before = MACHINE.FRAMEBUFFER;
    ADD_MAP_FIGURE(R);
    const auto army_count = MACHINE.FRAMEBUFFER;
    SHOW_REGION(R);
    EXPECT_EQ(SAVE_AREA[R].VALUE, R);
    EXPECT_FALSE(MACHINE.FRAMEBUFFER == army_count);
    ADD_MAP_FIGURE(R);
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == army_count);
    REMOVE_MAP_FIGURE(R);
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == before);

    // Army count equal to the region number: showing region numbers changes nothing.
    REGIONS[R].ARMIES = R;
    ADD_MAP_FIGURE(R);
    const uint64_t serial = MACHINE.FRAME_SERIAL;
    SHOW_REGION(R);
    ADD_MAP_FIGURE(R);
    EXPECT_EQ(MACHINE.FRAME_SERIAL, serial);
}

TEST_F(FigureTest, AHiddenRegionKeepsItsBoxButShowsNoNumber) {
    SAVE_AREA[R].REGION_COLOUR = HIDDEN_COLOUR;
    const auto before = MACHINE.FRAMEBUFFER;
    ADD_MAP_FIGURE(R);
    EXPECT_EQ(SAVE_AREA[R].VALUE, 7);
    EXPECT_EQ(SAVE_AREA[R].X, 96);
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == before);
    SHOW_REGION(R);
    EXPECT_EQ(SAVE_AREA[R].VALUE, R);
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == before);
}

TEST_F(FigureTest, ARegionWithoutArmiesShowsNoFigure) {
    SHOW_REGION(R);  // a region number is up
    const auto numbered = MACHINE.FRAMEBUFFER;
    REGIONS[R] = {0, 0};
    CLEAR_SAVE_AREA();
    SAVE_AREA[R].REGION_COLOUR = UNOWNED_COLOUR;
    const auto before = MACHINE.FRAMEBUFFER;
    ADD_MAP_FIGURE(R);
    EXPECT_EQ(SAVE_AREA[R].VALUE, 0);
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == before);

    // A figure that is up when the armies go is taken off, and no "0" replaces it.
    MACHINE.FRAMEBUFFER = numbered;
    SAVE_AREA[R].VALUE = 0;
    REGIONS[R] = {3, 1};
    const auto bare = MACHINE.FRAMEBUFFER;
    ADD_MAP_FIGURE(R);
    REGIONS[R] = {0, 0};
    ADD_MAP_FIGURE(R);
    EXPECT_EQ(SAVE_AREA[R].VALUE, 0);
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == bare);
}

// The world loader keeps seed points on the map; should one be far off all the
// same, its figure's box would wrap round to one wider than the save area.
TEST_F(FigureTest, AFigureFarOffTheScreenSavesNothingBeyondItsArea) {
    for (const auto& [x, y] : {std::pair<uint16_t, uint16_t>{32767, 100}, {100, 32767}, {65535, 65535}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        POS[R][1] = x;
        POS[R][2] = y;
        CLEAR_SAVE_AREA();
        ADD_MAP_FIGURE(R);
        const REGION_SAVE_REC& save = SAVE_AREA[R];
        const int width = (save.DATA[0] | (save.DATA[1] << 8)) + 1, height = (save.DATA[2] | (save.DATA[3] << 8)) + 1;
        // The saved image's size, as its header gives it: 4 bytes, then four planes of its rows.
        EXPECT_LE(4 + height * 4 * ((width + 7) / 8), static_cast<int>(save.DATA.size()));
        EXPECT_TRUE(SAVE_AREA[R + 1].DATA == decltype(save.DATA){}) << "the next region's area is untouched";
        EXPECT_EQ(SAVE_AREA[R + 1].VALUE, 0);
        REMOVE_MAP_FIGURE(R);
    }
}

// Colouring on the real picture of the built-in world.
class ColouringTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        USE_BUILT_MAP();
        DEAL(10);
    }
};

TEST_F(ColouringTest, EveryRegionTakesItsOwnersColourAndItsFigure) {
    REDRAW_MAP();
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(SAVE_AREA[r].REGION_COLOUR, PLAYER_COLS[REGIONS[r].PLAYER]);
        EXPECT_EQ(SAVE_AREA[r].VALUE, REGIONS[r].ARMIES);
        if (POS[r][3] != 0) {
            EXPECT_EQ(PIXEL_AT(POS[r][3], POS[r][4]), PLAYER_COLS[REGIONS[r].PLAYER]);
        }
    }
}

TEST_F(ColouringTest, ASecondPassWithNoChangeDrawsNothing) {
    REDRAW_MAP();
    const uint64_t serial = MACHINE.FRAME_SERIAL;
    COLOUR_MAP_REGIONS();
    EXPECT_EQ(MACHINE.FRAME_SERIAL, serial);

    // One conquest: only that region is refilled, in both its pieces.
    const int16_t gb = 15;
    const auto before = MACHINE.FRAMEBUFFER;
    REGIONS[gb].PLAYER = REGIONS[gb].PLAYER == 3 ? 4 : 3;
    COLOUR_MAP_REGIONS();
    EXPECT_EQ(SAVE_AREA[gb].REGION_COLOUR, PLAYER_COLS[REGIONS[gb].PLAYER]);
    EXPECT_EQ(PIXEL_AT(POS[gb][3], POS[gb][4]), PLAYER_COLS[REGIONS[gb].PLAYER]);
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        if (r == gb) continue;
        const int at = POS[r][2] * SCREEN_WIDTH + POS[r][1] + 20;  // beside the figure
        EXPECT_EQ(MACHINE.FRAMEBUFFER[at], before[at]) << r;
    }
}

TEST_F(ColouringTest, RedrawRefillsEveryRegion) {
    REDRAW_MAP();
    // Paint a region over by hand; a redraw must refill it although its owner stands.
    SETFILLSTYLE(SOLIDFILL, 13);
    FLOODFILL(static_cast<int16_t>(POS[1][1]), static_cast<int16_t>(POS[1][2]), 0);
    COLOUR_MAP_REGIONS();
    EXPECT_EQ(PIXEL_AT(POS[1][1] + 14, POS[1][2]), 13);
    REDRAW_MAP();
    EXPECT_EQ(PIXEL_AT(POS[1][1] + 14, POS[1][2]), PLAYER_COLS[REGIONS[1].PLAYER]);
}

TEST_F(ColouringTest, AtLevelThreeTheHumanSeesHisRegionsAndTheFrontLineNextToThem) {
    GAME.LEVEL = 3;
    GAME.HUMAN_PLAYER = 1;
    // Region 2 (NW Territory) is player 2's and on the front line next to player 1's
    // Alaska; region 3 (Greenland) is player 3's and quiet.
    REG_DANGER[2] = FRONT_LINE;
    REDRAW_MAP();
    EXPECT_EQ(SAVE_AREA[1].REGION_COLOUR, PLAYER_COLS[1]);
    EXPECT_EQ(SAVE_AREA[2].REGION_COLOUR, PLAYER_COLS[2]);
    EXPECT_EQ(SAVE_AREA[3].REGION_COLOUR, HIDDEN_COLOUR);
    EXPECT_EQ(PIXEL_AT(POS[3][3], POS[3][4]), HIDDEN_COLOUR);

    // Nobody at the keyboard: every region is grey.
    GAME.HUMAN_PLAYER = 0;
    GAME.PREV_HUMAN = 0;
    for (int16_t r = 1; r <= MAX_REG; ++r) EXPECT_FALSE(DISPLAY_REGION_DETAILS(r)) << r;
    // During a simulation the former human player keeps his view.
    GAME.PREV_HUMAN = 1;
    EXPECT_TRUE(DISPLAY_REGION_DETAILS(1));
    EXPECT_TRUE(DISPLAY_REGION_DETAILS(2));
    GAME.LEVEL = 2;
    EXPECT_TRUE(DISPLAY_REGION_DETAILS(3));
}

TEST_F(ColouringTest, ARegionNobodyHoldsShowsAsBareLand) {
    REGIONS[7] = {0, 0};
    REDRAW_MAP();
    EXPECT_EQ(SAVE_AREA[7].REGION_COLOUR, UNOWNED_COLOUR);
    EXPECT_EQ(PIXEL_AT(POS[7][1], POS[7][2]), UNOWNED_COLOUR);
    EXPECT_EQ(SAVE_AREA[7].VALUE, 0);
}

}  // namespace
