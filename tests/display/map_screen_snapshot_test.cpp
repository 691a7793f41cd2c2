// The whole map screen of a game in progress, as a person sees it; the PNG
// snapshots are left in the build directory for a look.
#include <filesystem>

#include "display/figures.h"
#include "display_fixture.h"
#include "platform/libraries/crt.h"
#include "platform/machine/snapshot.h"

namespace {

// Deals a ten-player game on the built map and edits the records directly, so each test must call
// REDRAW_MAP before it looks at the screen.
class MapScreenSnapshotTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        USE_BUILT_MAP();
        DEAL(10);
        for (int16_t p = 1; p <= 10; ++p) PLAYERS[p].CARD_ARRAY = {0, static_cast<uint8_t>(p % 3), 1, 0, 0};
        // Player 6 has been wiped out: his regions went to player 5.
        for (int16_t r = 1; r <= MAX_REG; ++r)
            if (REGIONS[r].PLAYER == 6) {
                // The region's owner and player 5's totals change together, because the status
                // panel prints the totals and does not count regions.
                REGIONS[r].PLAYER = 5;
                PLAYERS[5].REGS++;
                PLAYERS[5].ARMIES += REGIONS[r].ARMIES;
            }
        // Clearing the record after the loop also drops the cards given above; with no regions
        // left, the panel shows hyphens for player 6.
        PLAYERS[6] = PLAYER_REC{};
        std::filesystem::create_directories(SNAPSHOTS);
    }
    void MESSAGE(const std::string& text) {
        GOTOXY(1, 25);
        WRITE(text);
    }
    const std::string SNAPSHOTS = std::string(VELMORIA_RUN_DIR) + "/../snapshots";
};

TEST_F(MapScreenSnapshotTest, AComputerGameOfTenPlayers) {
    REDRAW_MAP();
    MESSAGE("Player 3 attacks Alaska from Okhotsk");
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        // SAVE_AREA holds the colour and figure last drawn for each region, so a region the redraw
        // skipped shows up here.
        EXPECT_EQ(SAVE_AREA[r].REGION_COLOUR, PLAYER_COLS[REGIONS[r].PLAYER]) << r;
        EXPECT_EQ(SAVE_AREA[r].VALUE, REGIONS[r].ARMIES) << r;
    }
    EXPECT_EQ(PIXEL_AT(0, 0), 15) << "the icon bar's frame";
    EXPECT_EQ(TEXT_ROW(23).substr(1, 3), "r 5");
    // Player 6's field starts at column 2 of row 24, which is index 1 of the string.
    EXPECT_EQ(TEXT_ROW(24).substr(1, 15), "---------------");
    EXPECT_EQ(TEXT_ROW(25).substr(0, 9), "Player 3 ");
    EXPECT_TRUE(WRITE_PNG_SNAPSHOT(SNAPSHOTS + "/ten_players.png"));
}

TEST_F(MapScreenSnapshotTest, LevelThreeHidesWhatTheHumanCannotSee) {
    GAME.LEVEL = 3;
    GAME.HUMAN_PLAYER = 2;
    // Marks every region that borders one of player 2's but is not his own; this must come before
    // the redraw, which reads the marks.
    for (int16_t r = 1; r <= MAX_REG; ++r)
        for (int l = 1; l <= NUM_LINKS[r]; ++l)
            if (REGIONS[LINKS[r][l]].PLAYER == 2 && REGIONS[r].PLAYER != 2) REG_DANGER[r] = FRONT_LINE;
    REDRAW_MAP();
    int grey = 0;
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const bool seen = REGIONS[r].PLAYER == 2 || REG_DANGER[r] == FRONT_LINE;
        EXPECT_EQ(SAVE_AREA[r].REGION_COLOUR, seen ? PLAYER_COLS[REGIONS[r].PLAYER] : HIDDEN_COLOUR) << r;
        grey += !seen;
    }
    // Without this, the loop would also pass on a map where nothing was hidden.
    EXPECT_GT(grey, 10);
    MESSAGE("Select region to attack from");
    EXPECT_TRUE(WRITE_PNG_SNAPSHOT(SNAPSHOTS + "/level_three.png"));
}

}  // namespace
