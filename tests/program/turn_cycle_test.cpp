// The turn cycle on the headless machine. Players without regions have turns
// that do nothing, which lets the rotation and the round's end be watched
// without any computer player deciding anything.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "display/pointer.h"
#include "game/turn_cycle.h"
#include "game/world_data.h"
#include "platform/caption.h"
#include "tests/support/scripted_input.h"

namespace {

class TurnCycle : public ::testing::Test {
protected:
    TYPIST typist{TYPIST::WAITS_FOR::BLOCKING_READS};

    void SetUp() override {
        MACHINE_RESET();
        SET_BACKEND(&typist);
        WORLD_DATA_INIT();
        GAME = GAME_DATA_REC{};
        REGIONS = REG_REC_ARRAY{};
        PLAYERS = PLAYER_REC_ARRAY{};
        QUIT = false;
        PLAYER_ATTACK = false;
        GAME.PLAYER_ATTRIBS = DEFAULT_PLAYER_ATTRIBS;
        GAME.END_CONDITION = 30;
        SIMULATION(true);
    }
    void TearDown() override { SET_BACKEND(nullptr); }

    static void SIMULATION(bool on) {
        GAME.SIMULATION_MODE = on;
        if (on) GAME.HUMAN_PLAYER = 0;
    }
    static void GIVE_REGIONS(int16_t player, int16_t count) {
        PLAYERS[player].REGS = count;
        PLAYERS[player].ARMIES = count;
    }
};

}  // namespace

TEST_F(TurnCycle, NewGameOpensWithPlayerTwoAndCountsRounds) {
    GAME.NUM_PLAYERS = 4;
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
    const std::vector<std::pair<int, int>> expected = {{2, 1}, {3, 1}, {4, 2}, {1, 2}, {2, 2},
                                                       {3, 2}, {4, 3}, {1, 3}, {2, 3}};
    EXPECT_EQ(seen, expected);
    // The first round's end adopts the test's result, whatever it is.
    EXPECT_EQ(GAME.MEGAPOWER, TEMP_MEGAPOWER);
}

TEST_F(TurnCycle, SimulationStatusLine) {
    GAME.NUM_PLAYERS = 3;
    GAME_INIT();
    GAME.TURN = 123;
    GAME.MEGAPOWER = 7;
    MAIN_GAME_PASS();
    EXPECT_EQ(AT(SCREEN_TEXT(), 1, 25, 38), "Turn :   123   Current Megapower :  7 ");
}

TEST_F(TurnCycle, NoStatusLineWhileAHumanPlays) {
    GAME.NUM_PLAYERS = 3;
    GAME_INIT();
    SIMULATION(false);
    GAME.HUMAN_PLAYER = 1;
    GAME.PREV_HUMAN = 1;
    GIVE_REGIONS(1, 5);
    MAIN_GAME_PASS();  // player 2's turn
    EXPECT_EQ(AT(SCREEN_TEXT(), 1, 25, 6), "      ");
    EXPECT_EQ(GAME.HUMAN_PLAYER, 1);
}

TEST_F(TurnCycle, EliminatedHumanSwitchesToSimulation) {
    GAME.NUM_PLAYERS = 2;
    GAME_INIT();
    CURR_PLAYER = 2;  // the next turn is the human's, who has nothing left
    SIMULATION(false);
    GAME.HUMAN_PLAYER = 1;
    GAME.PREV_HUMAN = 1;
    GIVE_REGIONS(2, 20);
    EXPECT_FALSE(MAIN_GAME_PASS());
    EXPECT_EQ(CURR_PLAYER, 1);
    EXPECT_TRUE(GAME.SIMULATION_MODE);
    EXPECT_EQ(GAME.HUMAN_PLAYER, 0);
    EXPECT_EQ(GAME.PREV_HUMAN, 1);
    EXPECT_EQ(AT(SCREEN_TEXT(), 1, 25, 37), "Turn :     1   Current Megapower :  0");
}

TEST_F(TurnCycle, EachTurnIsCaptionedForTheWindowButAnEliminatedPlayersIsNot) {
    GAME.NUM_PLAYERS = 3;
    GAME_INIT();
    // Players 2 and 3 share the map; player 1 holds nothing.
    for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {3, static_cast<int16_t>(2 + r % 2)};
    for (int16_t p = 2; p <= 3; ++p) {
        PLAYERS[p].REGS = static_cast<int16_t>(p == 2 ? MAX_REG / 2 : MAX_REG - MAX_REG / 2);
        PLAYERS[p].ARMIES = 3 * PLAYERS[p].REGS;
    }
    RECOUNT_HOLDINGS();
    SET_CAPTION(DEFAULT_CAPTION);
    MAIN_GAME_PASS();
    EXPECT_EQ(CURRENT_CAPTION(), "Velmoria \u2014 turn 1 \u2014 player 2 (green) to move \u2014 simulation");
    MAIN_GAME_PASS();
    const std::string third = "Velmoria \u2014 turn 1 \u2014 player 3 (light red) to move \u2014 simulation";
    EXPECT_EQ(CURRENT_CAPTION(), third);
    MAIN_GAME_PASS();  // player 1, who holds nothing
    EXPECT_EQ(CURRENT_CAPTION(), third);
}

TEST_F(TurnCycle, EliminatedPlayerHasNoTurn) {
    GAME.NUM_PLAYERS = 2;
    PLAYER_ATTACK = true;
    GAME_TURN(1);
    // A turn that ran would have consumed the flag.
    EXPECT_TRUE(PLAYER_ATTACK);
}

TEST_F(TurnCycle, QuitEndsTheLoopAtTheEndOfThePassWithoutTheEndTest) {
    GAME.NUM_PLAYERS = 2;
    GAME_INIT();
    GIVE_REGIONS(1, 35);  // would win if the end condition were tested
    // The general-command poll after player 2's turn finds Q; its confirmation
    // is typed when asked, since a key already waiting behind Q would be read
    // with it as the second code of an extended key.
    USING_MOUSE = false;  // the poll reads the keyboard, not the icon bar
    TYPE_AHEAD("Q");
    typist.ADD("Y ");
    MAIN_GAME_LOOP();
    EXPECT_TRUE(QUIT);
    EXPECT_EQ(CURR_PLAYER, 2);
    EXPECT_EQ(GAME.TURN, 2);  // the rest of the pass, round end included, still ran
    EXPECT_EQ(SCREEN_TEXT().find("has conquered"), std::string::npos);
    const std::string left = KEYS_LEFT();
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), ' ');
}

TEST_F(TurnCycle, ReinforcementTable) {
    struct CASE {
        int16_t REGS, PLAYERS, ARMIES;
    };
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

TEST_F(TurnCycle, EndConditionNeedsExactlyOneWinner) {
    struct CASE {
        const char* WHAT;
        std::vector<int16_t> REGS;  // players 1.. of the game
        bool ENDS;
    };
    const CASE cases[] = {
        {"nobody at the mark", {29, 10, 3}, false},
        {"one player at the mark", {5, 30, 7}, true},
        {"two players at once", {30, 31, 0}, false},
        {"three players at once", {30, 31, 32}, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        SetUp();
        GAME.NUM_PLAYERS = static_cast<int16_t>(c.REGS.size());
        for (std::size_t p = 0; p < c.REGS.size(); ++p) GIVE_REGIONS(static_cast<int16_t>(p + 1), c.REGS[p]);
        TYPE_AHEAD("z ");
        EXPECT_EQ(CHECK_END_CONDITION(), c.ENDS);
        EXPECT_EQ(KEYS_LEFT(), c.ENDS ? "" : "z ");
    }
}

TEST_F(TurnCycle, PlayersPastTheGameDoNotWin) {
    GAME.NUM_PLAYERS = 2;
    GIVE_REGIONS(3, 40);
    EXPECT_FALSE(CHECK_END_CONDITION());
}

TEST_F(TurnCycle, WinnerMessageWaitsForSpace) {
    GAME.NUM_PLAYERS = 3;
    GAME.TURN = 17;
    GIVE_REGIONS(2, 31);
    typist.SCRIPT({"x", " "});
    EXPECT_TRUE(CHECK_END_CONDITION());
    ASSERT_EQ(typist.CELLS.size(), 2u);  // the x did not end the wait
    EXPECT_EQ(AT(typist.CELLS[0], 1, 25, 69), "Player 2 has conquered 31 regions in 17 turns. Press [SPACE] to exit ");
}

TEST_F(TurnCycle, MegapowerAgeing) {
    struct CASE {
        const char* WHAT;
        int16_t MEGAPOWER, COUNT, QUALIFYING;
        int16_t NEW_MEGAPOWER, NEW_COUNT;
    };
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
    const std::vector<std::pair<int, int>> expected = {{3, 2}, {3, 1}, {3, 0}, {4, 5}};
    EXPECT_EQ(seen, expected);
}
