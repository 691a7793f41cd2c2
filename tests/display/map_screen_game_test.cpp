// Whole computer-only games drawn on the map screen of the headless machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include "display/map_view.h"
#include "display/pointer.h"
#include "display/map_screen.h"
#include "tests/support/computer_game.h"

namespace {

// A round limit of our own, far above the length of an ordinary game, so that
// a stalemate cannot hang the suite.
constexpr int16_t ROUND_LIMIT = 2000;

TEST(COMPUTER_GAME_TEST, EveryNumberOfPlayersPlaysToTheEndOnTheMapScreen) {
    // The map screen draws the world's picture from the run directory.
    ASSERT_EQ(chdir(VELMORIA_RUN_DIR), 0);
    USING_MOUSE = false;  // the general-command poll reads the keyboard
    for (int16_t players = 2; players <= 10; ++players) {
        const COMPUTER_GAME game{players, static_cast<uint32_t>(100 + players), players % 2 == 0, 0, ROUND_LIMIT};
        const GAME_OUTCOME outcome = PLAY_CHECKED_COMPUTER_GAME(game, MAP_SCREEN_VIEW);
        EXPECT_EQ(outcome.FAULT, "") << "seed " << game.SEED;
        EXPECT_NE(outcome.WINNER, 0) << players << " players";
        EXPECT_FALSE(outcome.HIT_ROUND_LIMIT) << players << " players";
        EXPECT_GT(outcome.TURNS, 0);
        EXPECT_EQ(ERROR, 0) << "the map picture was not read";
    }
}

}  // namespace
