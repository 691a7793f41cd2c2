// The turn's caption is made only when it is read, from what it was set with:
// a window is told of it exactly when its text changes, and reads the text of
// the moment it was set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/caption.h"
#include "game/world_data.h"
#include "platform/frontend/caption.h"
#include "platform/machine/machine.h"

namespace {

// Reads the caption each time it is told of a change, as a window does.
class TITLE_BAR final : public BACKEND {
public:
    void PUMP(bool) override {}
    void DELAY(unsigned ms) override { MACHINE.CLOCK_US += ms * 1000ull; }
    void CAPTION_CHANGED() override { shown.push_back(CURRENT_CAPTION()); }
    std::vector<std::string> shown;
};

class TurnCaption : public ::testing::Test {
protected:
    TITLE_BAR title_bar;
    void SetUp() override {
        MACHINE_RESET();
        GAME = GAME_DATA_REC{};
        SET_CAPTION(DEFAULT_CAPTION);
        SET_BACKEND(&title_bar);
    }
    void TearDown() override {
        SET_BACKEND(nullptr);
        SET_CAPTION(DEFAULT_CAPTION);
    }
};

TEST_F(TurnCaption, IsToldOfEachChangeOfTextAndReadsTheTextOfItsMoment) {
    struct STEP {
        int16_t TURN, NUM_PLAYERS, HUMAN;
        bool SIMULATION;
        int16_t PLAYER;
    };
    const std::vector<STEP> steps = {
        {12, 4, 1, false, 3},  {12, 4, 1, false, 3},   // the same again: nothing to tell
        {12, 4, 1, false, 4},  {13, 4, 1, false, 1},   // the next player, the next turn
        {13, 4, 1, false, 5},  {13, 4, 1, false, 0},   // no player to move: the same caption both times
        {13, 4, 1, true, 0},   {13, 4, 0, true, 2},    // a simulation, whoever is the human
        {13, 4, 0, false, 2},  {13, 4, 7, false, 2},   // a human out of the game is a simulation too
        {-1, 10, 10, false, 10}, {32767, 10, 10, false, 10},
    };
    std::vector<std::string> expected;
    for (const STEP& step : steps) {
        GAME.TURN = step.TURN;
        GAME.NUM_PLAYERS = step.NUM_PLAYERS;
        GAME.HUMAN_PLAYER = step.HUMAN;
        GAME.SIMULATION_MODE = step.SIMULATION;
        const std::string text = TURN_CAPTION(step.PLAYER);
        if (expected.empty() || expected.back() != text) expected.push_back(text);
        SHOW_TURN_CAPTION(step.PLAYER);
        // The game goes on before anyone looks: the caption is still the one set.
        GAME.TURN = static_cast<int16_t>(step.TURN + 1);
        GAME.SIMULATION_MODE = !step.SIMULATION;
        EXPECT_EQ(CURRENT_CAPTION(), text) << "turn " << step.TURN << ", player " << step.PLAYER;
    }
    EXPECT_EQ(title_bar.shown, expected);
    EXPECT_EQ(expected[0], "Velmoria \u2014 turn 12 \u2014 player 3 (light red) to move \u2014 you are player 1 (light cyan)");
}

TEST_F(TurnCaption, AndACaptionOfTextAfterItIsComparedWithItsText) {
    GAME.NUM_PLAYERS = 2;
    GAME.TURN = 3;
    GAME.SIMULATION_MODE = true;
    SHOW_TURN_CAPTION(1);
    const std::string turn = TURN_CAPTION(1);
    SET_CAPTION(turn);  // the very text: nothing to tell
    SHOW_TURN_CAPTION(1);  // and back to the same turn: nothing either
    SHOW_PROGRAM_CAPTION();
    SET_CAPTION(turn);
    SHOW_TURN_CAPTION(2);
    SHOW_TURN_CAPTION(1);
    const std::vector<std::string> shown = {turn, "Velmoria", turn, TURN_CAPTION(2), turn};
    EXPECT_EQ(title_bar.shown, shown);
    // Without a window nothing reads it, and it is read all the same when asked for.
    SET_BACKEND(nullptr);
    GAME.TURN = 4;
    SHOW_TURN_CAPTION(2);
    GAME.TURN = 9;
    EXPECT_EQ(CURRENT_CAPTION(), "Velmoria \u2014 turn 4 \u2014 player 2 (green) to move \u2014 simulation");
}

}  // namespace
