// The game's state copied and put back: a game restored from a snapshot plays
// on exactly as it did from the point where the snapshot was taken, turn trace
// line for line, even after another game has been played in between.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/computer_game.h"
#include "game/computer_player.h"
#include "game/deployment.h"
#include "game/snapshot.h"
#include "game/trace.h"
#include "game/turn_cycle.h"
#include "platform/machine/machine.h"
#include "platform/frontend/unattended.h"

namespace {

// Deals a computer-only game and plays its first `passes` turns.
void START(const COMPUTER_GAME& game, int passes) {
    MACHINE_RESET();
    SET_BACKEND(UNATTENDED_BACKEND());
    SETUP_COMPUTER_GAME(game);
    QUIT = false;
    // The computer player starts without memory, as in a fresh program.
    if (COMPUTER_PLAYER->MEMORY_SIZE != 0) std::memset(COMPUTER_PLAYER->MEMORY, 0, COMPUTER_PLAYER->MEMORY_SIZE);
    INIT_REGIONS();
    GAME_INIT();
    for (int i = 0; i < passes; ++i) ASSERT_FALSE(MAIN_GAME_PASS());
}

// The trace lines of the game from here to its end (or 3000 turns).
std::vector<std::string> PLAY_ON() {
    std::vector<std::string> lines;
    for (bool over = false; !over && lines.size() < 3000;) {
        over = MAIN_GAME_PASS();
        lines.push_back(TRACE_LINE(CURR_PLAYER));
    }
    return lines;
}

TEST(SNAPSHOT_TEST, ARestoredGamePlaysOnAsItDidFromTheSnapshot) {
    struct CASE {
        COMPUTER_GAME GAME;
        int PASSES;  // turns played before the snapshot
    };
    const CASE cases[] = {
        {{10, 31, true, 0, 0}, 0},    // straight after the deal
        {{10, 31, true, 0, 0}, 137},  // in the middle of a round
        {{4, 77, false, 0, 0}, 40},
        {{2, 8, true, 0, 0}, 11},
    };
    for (const CASE& c : cases) {
        START(c.GAME, c.PASSES);
        GAME_SNAPSHOT snapshot;
        SAVE_SNAPSHOT(snapshot);
        const std::vector<std::string> first = PLAY_ON();
        ASSERT_GT(first.size(), 10u);

        // Another game, of another size and with other settings, over everything.
        START(COMPUTER_GAME{c.GAME.NUM_PLAYERS == 6 ? int16_t{7} : int16_t{6}, c.GAME.SEED + 1,
                            !c.GAME.RETREAT_ALLOWED, 0, 0},
              25);
        RESTORE_SNAPSHOT(snapshot);
        EXPECT_TRUE(PLAY_ON() == first) << c.GAME.NUM_PLAYERS << " players, seed " << c.GAME.SEED << ", after "
                                        << c.PASSES << " turns";

        // And once more from the same snapshot.
        RESTORE_SNAPSHOT(snapshot);
        EXPECT_TRUE(PLAY_ON() == first);
    }
}

}  // namespace
