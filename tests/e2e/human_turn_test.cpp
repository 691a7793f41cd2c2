// The first moves of a two-player game with a human player, through the real
// program's menu, setup form and initial placement, seed 7.
#include <string>

#include "tests/support/program_run.h"

namespace {

constexpr int SCRIPT_DONE = 3;  // the script was used up while the program waited

const std::string ACTION_LINE = "(A)ttack  trade (C)ards  [SPACE] automove  (M)anual move  (N)o Move  (O)ptions";

class HumanTurn : public PROGRAM_RUN {
protected:
    std::string RUN(const std::string& script) {
        EXPECT_EQ(PLAY(script, "--seed 7 --trace '" + PATH("game.trace") + "'"), SCRIPT_DONE) << OUTPUT();
        return FINAL_TEXT();
    }
    static std::string ROW(const std::string& text, int row) {
        const std::vector<std::string> lines = LINES(text);
        return row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
    }
};

// Each status field was written before its player's last placement; after the
// last one both show the 75 armies each player now holds.
TEST_F(HumanTurn, TheStatusPanelShowsTheArmiesAfterTheLastPlacement) {
    const std::string text = RUN(HUMAN_PLAYER_2_PLACED());
    EXPECT_EQ(ROW(text, 25).substr(0, ACTION_LINE.size()), ACTION_LINE) << text;
    EXPECT_EQ(ROW(text, 23).substr(0, 26), " r21 a  75       r21 a  75") << text;
}

// Handing the game to player 1 on the options screen ends player 2's action
// line: the computer finishes player 2's turn (its line is in the trace) and the
// action line that follows is player 1's.
TEST_F(HumanTurn, HandingOverOnTheOptionsScreenEndsTheTurnsActionLine) {
    const std::string text = RUN(HUMAN_PLAYER_2_PLACED() +
                                 "key o\nwait\nkey Enter Enter\ntype 1\nkey Enter Enter Enter Enter Enter Enter\n"
                                 "type y\nwait\n");
    EXPECT_EQ(ROW(text, 25).substr(0, ACTION_LINE.size()), ACTION_LINE) << text;
    const std::vector<std::string> trace = LINES(READ(PATH("game.trace")));
    ASSERT_EQ(trace.size(), 1u) << "player 2's turn is over, player 1's goes on";
    EXPECT_EQ(trace[0].substr(0, 4), "1 2 ");
}

}  // namespace
