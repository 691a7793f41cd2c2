// The rules alone, linked without the presentation, play the same game as the
// real program: a computer-only game with retreats, set up on the program's
// setup form and seeded, gives the program's turn trace line for line.
#include <string>

#include "game/computer_game.h"
#include "game/trace.h"
#include "tests/support/program_run.h"

namespace {

class RULES_ALONE : public PROGRAM_RUN {};

TEST_F(RULES_ALONE, ASeededComputerGamePlaysToTheProgramsTrace) {
    // Four computer players with retreats, every other field at its default and
    // no mouse; the winner's message is dismissed, then back to the menu and out.
    const std::string script =
        "wait\ntype 1\nwait\n"
        "key Enter\ntype 4\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"  // world, 4 players, attributes, regions, moves
        "type 0\nkey Enter\nkey Enter\nkey Enter\n"                        // human player 0, delay, waits
        "key y\nkey n\nkey Enter\n"                                       // retreats, no mouse, level
        "wait\nkey y\n"
        "wait\nkey Space\nwait\ntype 0\n";
    for (const uint32_t seed : {11u, 12u}) {
        const std::string program_trace = PATH("program" + std::to_string(seed) + ".trace");
        ASSERT_EQ(PLAY(script, "--seed " + std::to_string(seed) + " --trace '" + program_trace + "'"), 0) << OUTPUT();

        const std::string rules_trace = PATH("rules" + std::to_string(seed) + ".trace");
        ASSERT_TRUE(TRACE_OPEN(rules_trace));
        const COMPUTER_GAME_RESULT result = PLAY_COMPUTER_GAME(COMPUTER_GAME{4, seed, true, 0, 0}, NO_VIEW);
        TRACE_CLOSE();
        EXPECT_NE(result.WINNER, 0);

        const std::string expected = READ(program_trace);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(READ(rules_trace) == expected) << "seed " << seed << ": the rules alone played another game";
    }
}

}  // namespace
