// A fill over the runs a region's last fill found paints exactly what the
// ordinary fill finds afresh, pixel by pixel and charge by charge: on a screen
// whose outlines have been opened or closed since, and on the map of played games.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>

#include "display/map_screen.h"
#include "display/map_view.h"
#include "game/world_data.h"
#include "platform/libraries/graph.h"
#include "platform/machine/machine.h"
#include "game/computer_game.h"

namespace {

// Fills from (x, y) in `colour` both ways from the present screen and expects the
// same pixels and the same machine time; leaves the screen as the fill left it.
void EXPECT_FILLS_ALIKE(int16_t x, int16_t y, uint16_t colour, const std::string& where) {
    const auto before = std::make_unique<MACHINE_STATE>(MACHINE);
    SETFILLSTYLE(SOLIDFILL, colour);
    FLOODFILL_BY_SCAN(x, y, 0);
    const auto expected = std::make_unique<MACHINE_STATE>(MACHINE);
    MACHINE = *before;
    FLOODFILL(x, y, 0);
    ASSERT_TRUE(MACHINE.FRAMEBUFFER == expected->FRAMEBUFFER) << where;
    EXPECT_EQ(MACHINE.CLOCK_US, expected->CLOCK_US) << where;
    EXPECT_EQ(MACHINE.CLOCK_NS, expected->CLOCK_NS) << where;
}

TEST(FILL_REUSE, ARefillFollowsEveryChangeOfTheOutlineAroundIt) {
    // A box with a wall across it; the fill from the left half is remembered, then
    // the screen is changed and the same seed filled again.
    struct CHANGE {
        const char* WHAT;
        std::function<void()> MAKE;
    };
    const CHANGE changes[] = {
        {"nothing but the colour", [] {}},
        {"a figure drawn inside", [] { SETCOLOR(15); OUTTEXTXY(110, 110, "88"); }},
        {"a gap in the wall", [] { PUTPIXEL(150, 125, 7); }},
        {"a gap in the outer outline", [] { PUTPIXEL(100, 120, 7); }},
        {"the box cut in two", [] { SETCOLOR(0); LINE(101, 120, 149, 120); }},
        {"a border pixel inside", [] { PUTPIXEL(120, 130, 0); }},
        {"the seed's own run shortened", [] { PUTPIXEL(145, 140, 0); }},
    };
    for (const CHANGE& change : changes) {
        MACHINE_RESET();
        int16_t driver = EGA, mode = EGAHI;
        INITGRAPH(driver, mode, "");
        MACHINE.FRAMEBUFFER.fill(1);
        SETCOLOR(0);
        RECTANGLE(100, 100, 200, 150);
        LINE(150, 100, 150, 150);
        EXPECT_FILLS_ALIKE(140, 140, 3, std::string(change.WHAT) + ", first fill");
        change.MAKE();
        EXPECT_FILLS_ALIKE(140, 140, 12, change.WHAT);
        EXPECT_FILLS_ALIKE(140, 140, 3, std::string(change.WHAT) + ", once more");
    }
}

TEST(FILL_REUSE, EveryRegionOfPlayedGamesFillsAsTheOrdinaryFillDoes) {
    // The map screen draws the world's picture from the run directory.
    ASSERT_EQ(chdir(VELMORIA_RUN_DIR), 0);
    // The same seeded game stopped after more and more rounds: each region is
    // refilled in two colours on the map of the position reached, figures and
    // all; the game's own fills went over remembered runs all along.
    for (int16_t rounds = 1; rounds <= 31; rounds += 6) {
        const COMPUTER_GAME game{4, 15, true, 0, rounds};
        PLAY_COMPUTER_GAME(game, MAP_SCREEN_VIEW);
        ASSERT_EQ(ERROR, 0) << "the map picture was not read";
        REDRAW_MAP();  // the game closed the screen at its end
        for (int16_t r = 1; r <= MAX_REG; ++r) {
            for (uint16_t colour : {uint16_t{13}, OWNER_COLOUR(REGIONS[r].PLAYER)}) {
                const std::string where = "round " + std::to_string(rounds) + ", region " + std::to_string(r);
                EXPECT_FILLS_ALIKE(static_cast<int16_t>(POS[r][1]), static_cast<int16_t>(POS[r][2]), colour, where);
                if (POS[r][3] != 0)
                    EXPECT_FILLS_ALIKE(static_cast<int16_t>(POS[r][3]), static_cast<int16_t>(POS[r][4]), colour,
                                       where + ", second piece");
            }
        }
    }
}

}  // namespace
