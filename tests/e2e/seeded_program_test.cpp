// The real program, run headless: a computer-only game with retreats, set up on
// the setup form, plays to its end and returns to the menu; the same script and
// seed give the same trace, another seed another game.
#include <string>

#include "tests/support/program_run.h"

namespace {

// Four computer players with retreats, every other field at its default and no
// mouse; at the winner's message a snapshot, then back to the menu and out.
std::string SIMULATION_WITH_RETREATS(const std::string& end) {
    return "wait\ntype 1\nwait\n"
           "key Enter\ntype 4\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"  // world, 4 players, attributes, regions, moves
           "type 0\nkey Enter\nkey Enter\nkey Enter\n"                        // human player 0, delay, waits
           "key y\nkey n\nkey Enter\n"                                       // retreats, no mouse, level
           "wait\nkey y\n"
           "wait\nsnap-text " + end + "\nkey Space\nwait\ntype 0\n";
}

class SEEDED_PROGRAM : public PROGRAM_RUN {};

TEST_F(SEEDED_PROGRAM, SameSeedSameTraceAndBackToTheMenu) {
    for (const char* run : {"a", "b"}) {
        const std::string name(run);
        ASSERT_EQ(PLAY(SIMULATION_WITH_RETREATS(PATH(name + ".txt")), "--seed 11 --trace '" + PATH(name + ".trace") + "'"),
                  0)
            << OUTPUT();
    }
    const std::string trace = READ(PATH("a.trace"));
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(trace == READ(PATH("b.trace"))) << "two runs of one script and seed differ";
    const std::string end = READ(PATH("a.txt"));
    EXPECT_NE(end.find(" has conquered 42 regions in "), std::string::npos) << end;

    ASSERT_EQ(PLAY(SIMULATION_WITH_RETREATS(PATH("c.txt")), "--seed 12 --trace '" + PATH("c.trace") + "'"), 0)
        << OUTPUT();
    EXPECT_FALSE(READ(PATH("c.trace")) == trace) << "another seed plays another game";
}

}  // namespace
