// The turn cycle as the map screen's view shows it and the human's prompts ask:
// the status line, the window's caption, the quit between turns and the
// winner's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/pointer.h"
#include "game/turn_cycle.h"
#include "game/world_data.h"
#include "platform/frontend/caption.h"
#include "tests/support/scripted_input.h"
#include "tests/support/turn_cycle_fixture.h"

namespace {

class TurnCycleShown : public TURN_CYCLE_TEST {
protected:
    TYPIST typist{TYPIST::WAITS_FOR::BLOCKING_READS};

    void SetUp() override {
        TURN_CYCLE_TEST::SetUp();
        SET_BACKEND(&typist);
    }
    void TearDown() override { SET_BACKEND(nullptr); }
};

}  // namespace

TEST_F(TurnCycleShown, SimulationStatusLine) {
    GAME.NUM_PLAYERS = 3;
    GAME_INIT();
    GAME.TURN = 123;
    GAME.MEGAPOWER = 7;
    MAIN_GAME_PASS();
    EXPECT_EQ(AT(SCREEN_TEXT(), 1, 25, 38), "Turn :   123   Current Megapower :  7 ");
}

TEST_F(TurnCycleShown, NoStatusLineWhileAHumanPlays) {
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

TEST_F(TurnCycleShown, EliminatedHumanSwitchesToSimulation) {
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

TEST_F(TurnCycleShown, EachTurnIsCaptionedForTheWindowButAnEliminatedPlayersIsNot) {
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

TEST_F(TurnCycleShown, QuitEndsTheLoopAtTheEndOfThePassWithoutTheEndTest) {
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

TEST_F(TurnCycleShown, EndConditionNeedsExactlyOneWinner) {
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

TEST_F(TurnCycleShown, WinnerMessageWaitsForSpace) {
    GAME.NUM_PLAYERS = 3;
    GAME.TURN = 17;
    GIVE_REGIONS(2, 31);
    typist.SCRIPT({"x", " "});
    EXPECT_TRUE(CHECK_END_CONDITION());
    ASSERT_EQ(typist.CELLS.size(), 2u);  // the x did not end the wait
    EXPECT_EQ(AT(typist.CELLS[0], 1, 25, 69), "Player 2 has conquered 31 regions in 17 turns. Press [SPACE] to exit ");
}
