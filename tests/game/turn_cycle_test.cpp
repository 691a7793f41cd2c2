// The turn cycle of the rules alone, with nothing installed to show or ask.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/turn_cycle.h"
#include "game/world_data.h"
#include "tests/support/turn_cycle_fixture.h"

using TurnCycle = TURN_CYCLE_TEST;

// Drives the turn rules directly on the global game state and checks what they leave there.
// GAME_INIT resets that state, and each MAIN_GAME_PASS then moves on to the next player and plays
// that turn. The reinforcement and megapower rules are called on their own with tables of cases;
// the megapower rule reads and updates GAME.MEGAPOWER and GAME.MEGA_COUNT.
TEST_F(TurnCycle, NewGameOpensWithPlayerTwoAndCountsRounds) {
    GAME.NUM_PLAYERS = 4;
    // Leftovers of an earlier game, which GAME_INIT has to clear.
    GAME_HISTORY[0].TURN_NUM = 7;
    GAME_HISTORY[7] = {3, 1, 2, 5, 2, 4, 1};
    GAME.MEGAPOWER = 3;
    GAME.MEGA_COUNT = 2;
    GAME_INIT();
    EXPECT_EQ(GAME_HISTORY, GAME_HISTORY_ARRAY{});
    EXPECT_EQ(CURR_PLAYER, 1);
    EXPECT_EQ(GAME.TURN, 1);
    EXPECT_EQ(GAME.MEGAPOWER, 0);
    EXPECT_EQ(GAME.MEGA_COUNT, 0);

    std::vector<std::pair<int, int>> seen;  // player whose turn it was, round after the pass
    for (int pass = 0; pass < 9; ++pass) {
        ASSERT_FALSE(MAIN_GAME_PASS());
        seen.emplace_back(CURR_PLAYER, GAME.TURN);
    }
    // The round goes up within the pass of the highest-numbered player, so the third pass already
    // shows {4, 2} and player 1 first plays in round 2.
    const std::vector<std::pair<int, int>> expected = {{2, 1}, {3, 1}, {4, 2}, {1, 2}, {2, 2},
                                                       {3, 2}, {4, 3}, {1, 3}, {2, 3}};
    EXPECT_EQ(seen, expected);
    // The first round's end adopts the test's result, whatever it is.
    EXPECT_EQ(GAME.MEGAPOWER, TEMP_MEGAPOWER);
}

TEST_F(TurnCycle, EliminatedPlayerHasNoTurn) {
    GAME.NUM_PLAYERS = 2;
    PLAYER_ATTACK = true;
    GAME_TURN(1);
    // A turn that ran would have consumed the flag.
    EXPECT_TRUE(PLAYER_ATTACK);
}

TEST_F(TurnCycle, ReinforcementTable) {
    struct CASE {
        int16_t REGS, PLAYERS, ARMIES;
    };
    // Fractions are dropped before the limits apply: at a third, 14 regions give 4 and 15 give 5;
    // at two fifths, 7 give 2 and 8 give 3. 52 regions would give 17 or 20 and are cut to 10.
    const CASE cases[] = {
        // fewer than 6 players: a third of the regions, 3 to 10
        {1, 5, 3}, {8, 4, 3}, {11, 5, 3}, {12, 5, 4}, {14, 5, 4}, {15, 5, 5},
        {29, 5, 9}, {30, 5, 10}, {40, 3, 10}, {2, 3, 3}, {52, 2, 10},
        // 6 or more players: two fifths of the regions, 2 to 10
        {1, 6, 2}, {7, 6, 2}, {8, 6, 3}, {9, 6, 3}, {10, 8, 4},
        {24, 6, 9}, {25, 6, 10}, {52, 10, 10},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(REINFORCEMENTS_FOR(c.REGS, c.PLAYERS), c.ARMIES) << c.REGS << " regions, " << c.PLAYERS << " players";
}

TEST_F(TurnCycle, PlayersPastTheGameDoNotWin) {
    GAME.NUM_PLAYERS = 2;
    GIVE_REGIONS(3, 40);
    EXPECT_FALSE(CHECK_END_CONDITION());
}

TEST_F(TurnCycle, MegapowerAgeing) {
    struct CASE {
        const char* WHAT;
        int16_t MEGAPOWER, COUNT, QUALIFYING;
        int16_t NEW_MEGAPOWER, NEW_COUNT;
    };
    // Confirming the standing megapower sets the count back to 5. Otherwise a count above 0 drops
    // by one and the megapower stays; at 0 the qualifying player, or nobody, takes over and the
    // count starts again at 5.
    const CASE cases[] = {
        {"first round adopts a megapower", 0, 0, 3, 3, 5},
        {"first round adopts none, and waits", 0, 0, 0, 0, 5},
        {"standing megapower confirmed", 3, 2, 3, 3, 5},
        {"confirmed at count 0", 3, 0, 3, 3, 5},
        {"another player qualifies: count runs down", 3, 3, 4, 3, 2},
        {"nobody qualifies: count runs down", 3, 3, 0, 3, 2},
        {"none designated, none qualifies", 0, 2, 0, 0, 1},
        {"count at 0: replaced", 3, 0, 4, 4, 5},
        {"count at 0: dropped", 3, 0, 0, 0, 5},
    };
    for (const CASE& c : cases) {
        GAME.MEGAPOWER = c.MEGAPOWER;
        GAME.MEGA_COUNT = c.COUNT;
        AGE_MEGAPOWER(c.QUALIFYING);
        EXPECT_EQ(GAME.MEGAPOWER, c.NEW_MEGAPOWER) << c.WHAT;
        EXPECT_EQ(GAME.MEGA_COUNT, c.NEW_COUNT) << c.WHAT;
    }
}

TEST_F(TurnCycle, RivalReplacesTheMegapowerOnlyAfterTheCountRunsOut) {
    GAME.MEGAPOWER = 3;
    GAME.MEGA_COUNT = 3;
    std::vector<std::pair<int, int>> seen;
    for (int round = 0; round < 4; ++round) {
        AGE_MEGAPOWER(4);
        seen.emplace_back(GAME.MEGAPOWER, GAME.MEGA_COUNT);
    }
    // The count of 3 keeps player 3 in place for three calls; the fourth finds it at 0 and hands
    // over to player 4.
    const std::vector<std::pair<int, int>> expected = {{3, 2}, {3, 1}, {3, 0}, {4, 5}};
    EXPECT_EQ(seen, expected);
}
