// A computer-only game of ten players on the built-in world, set up through
// the real program's menu and setup form and played to its end.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/png_image.h"
#include "tests/support/program_run.h"

namespace {

// Menu option 1, then the setup form with its defaults except human player 0
// (a simulation) and no mouse, confirmed with Y.
const std::string NEW_SIMULATION =
    "wait\ntype 1\nwait\n"
    "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"  // world, players, attributes, regions, moves
    "type 0\nkey Enter\n"                                       // human player 0
    "key Enter\nkey Enter\nkey Enter\n"                         // delay, waits, retreat
    "type n\n"                                                  // no mouse
    "key Enter\n"                                               // level
    "type y\n";

class ComputerGame : public PROGRAM_RUN {};

}  // namespace

TEST_F(ComputerGame, TheSameSeedPlaysTheSameGameToItsEnd) {
    ASSERT_EQ(PLAY(NEW_SIMULATION, "--seed 7 --trace '" + PATH("first.trace") + "'"), 3) << OUTPUT();
    const std::string first_end = FINAL_TEXT();
    ASSERT_EQ(PLAY(NEW_SIMULATION, "--seed 7 --trace '" + PATH("second.trace") + "'"), 3) << OUTPUT();

    const std::string first = READ(PATH("first.trace"));
    EXPECT_EQ(first, READ(PATH("second.trace")));
    const auto lines = LINES(first);
    ASSERT_GT(lines.size(), 10u);
    // Turn, player, owner and armies of 42 regions, three card counts of ten
    // players, the megapower and its count.
    std::istringstream fields(lines.front());
    int count = 0;
    for (long v; fields >> v;) ++count;
    EXPECT_EQ(count, 2 + 2 * 42 + 3 * 10 + 2);

    // The program waits on the winner's message when the script runs out.
    const auto screen = LINES(first_end);
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[24].find("Player "), 0u) << first_end;
    EXPECT_NE(screen[24].find(" has conquered 42 regions in "), std::string::npos) << first_end;
}

TEST_F(ComputerGame, TheMapScreenMidGame) {
    ASSERT_EQ(PLAY(NEW_SIMULATION + "pause 20000\nsnap-png " + PATH("mid.png") + "\nsnap-text " + PATH("mid.txt") +
                       "\n",
                   "--seed 7"),
              3)
        << OUTPUT();
    const IMAGE image = READ_PNG(PATH("mid.png"));
    ASSERT_EQ(image.WIDTH, 640);
    ASSERT_EQ(image.HEIGHT, 350);
    // The white frame of the icon bar.
    EXPECT_EQ(image.AT(320, 0), 0xFFFFFFu);
    EXPECT_EQ(image.AT(320, 28), 0xFFFFFFu);
    // Colour 4 is kept for pointer identification and never shows on the map.
    for (int y = 30; y <= 300; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_NE(image.AT(x, y), 0xAA0000u) << x << "," << y;

    const auto text = LINES(READ(PATH("mid.txt")));
    ASSERT_EQ(text.size(), 25u);
    // The status panel: one field per player, five to a row.
    for (int row : {22, 23})
        for (int field = 0; field < 5; ++field) {
            const std::string cell = text[row].substr(1 + 16 * field, 15);
            EXPECT_TRUE(cell[0] == 'r' || cell == "---------------") << "row " << row + 1 << ": " << text[row];
        }
    EXPECT_EQ(text[24].find("Turn : "), 0u) << text[24];
    EXPECT_NE(text[24].find("Current Megapower : "), std::string::npos) << text[24];
}

namespace {

// Two continents of two regions each and no link anywhere: nobody can attack,
// so a simulation on this world never ends.
const std::string APART_WORLD =
    "world: Apart\nmap: apart.map\n"
    "continent: West\nbonus: 1\ncontinent: East\nbonus: 1\n"
    "region: Alpha\nin: West\nat: 100 100\n"
    "region: Beta\nin: West\nat: 200 200\n"
    "region: Gamma\nin: East\nat: 400 100\n"
    "region: Delta\nin: East\nat: 500 200\n";

// The setup form for a simulation of two players on it.
const std::string NEW_SIMULATION_APART =
    "wait\ntype 1\nwait\n"
    "type apart\nkey Enter\n"                        // world
    "type 2\nkey Enter\n"                            // players
    "key Enter\nkey Enter\nkey Enter\n"              // attributes, regions, moves
    "type 0\nkey Enter\n"                            // human player 0
    "key Enter\nkey Enter\nkey Enter\n"              // delay, waits, retreat
    "type n\n"                                       // no mouse
    "key Enter\n"                                    // level
    "type y\n";

// The one line a run stopped at its round limit ends with.
std::string AT_THE_LIMIT(const std::string& limit) {
    return "velmoria: the game was still going after round " + limit + ", so the run ends at its round limit "
           "(--round-limit " + limit + ")\n";
}

// The lines of a trace up to the end of round `round`.
std::vector<std::string> UP_TO_ROUND(const std::vector<std::string>& trace, int round) {
    std::vector<std::string> lines;
    for (const std::string& line : trace)
        if (std::stoi(line.substr(0, line.find(' '))) <= round) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(ComputerGame, AGameThatCannotEndStopsAtTheRoundLimit) {
    std::ofstream(PATH("apart.txt")) << APART_WORLD;
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && '" VELMORIA_WORLD_TOOL
                           "' build apart.txt --allow-unlinked >/dev/null")
                              .c_str()),
              0);
    std::vector<std::vector<std::string>> cut;
    for (const std::string limit : {"1", "7"}) {
        SCOPED_TRACE(limit);
        const std::string options = "--seed 5 --round-limit " + limit + " --trace '" + PATH("cut.trace") + "'";
        ASSERT_EQ(PLAY(NEW_SIMULATION_APART, options, dir.string()), 4) << OUTPUT();
        EXPECT_EQ(OUTPUT(), AT_THE_LIMIT(limit));
        cut.push_back(LINES(READ(PATH("cut.trace"))));
    }
    // 2,000 rounds unless the command line says otherwise. The first round is one
    // player short: the loop begins with player 2.
    ASSERT_EQ(PLAY(NEW_SIMULATION_APART, "--seed 5 --trace '" + PATH("whole.trace") + "'", dir.string()), 4)
        << OUTPUT();
    EXPECT_EQ(OUTPUT(), AT_THE_LIMIT("2000"));
    const std::vector<std::string> whole = LINES(READ(PATH("whole.trace")));
    ASSERT_EQ(whole.size(), 2u * 2000 - 1);
    EXPECT_EQ(whole.back().rfind("2000 2 ", 0), 0u) << whole.back();
    EXPECT_EQ(LINES(FINAL_TEXT()).size(), 25u) << "the final snapshot shows where the game stopped";
    // The shorter runs played the same game up to their limits.
    EXPECT_EQ(cut[0], UP_TO_ROUND(whole, 1));
    EXPECT_EQ(cut[1], UP_TO_ROUND(whole, 7));
}

TEST_F(ComputerGame, BelowTheRoundLimitTheGameIsTheSame) {
    ASSERT_EQ(PLAY(NEW_SIMULATION, "--seed 7 --trace '" + PATH("whole.trace") + "'"), 3) << OUTPUT();
    const std::vector<std::string> whole = LINES(READ(PATH("whole.trace")));
    ASSERT_GT(whole.size(), 10u);
    const int rounds = std::stoi(whole.back().substr(0, whole.back().find(' ')));
    // A limit at the round the game is won in lets it be won there, as before.
    ASSERT_EQ(PLAY(NEW_SIMULATION, "--seed 7 --round-limit " + std::to_string(rounds) + " --trace '" +
                                       PATH("same.trace") + "'"),
              3)
        << OUTPUT();
    EXPECT_EQ(LINES(READ(PATH("same.trace"))), whole);
    // One round less cuts the same game short there.
    ASSERT_EQ(PLAY(NEW_SIMULATION, "--seed 7 --round-limit " + std::to_string(rounds - 1) + " --trace '" +
                                       PATH("cut.trace") + "'"),
              4)
        << OUTPUT();
    EXPECT_EQ(OUTPUT(), AT_THE_LIMIT(std::to_string(rounds - 1)));
    EXPECT_EQ(LINES(READ(PATH("cut.trace"))), UP_TO_ROUND(whole, rounds - 1));
}
