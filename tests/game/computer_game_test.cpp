// Whole computer-only games through the real turn cycle, and the turn trace.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/trace.h"
#include "platform/libraries/crt.h"
#include "platform/machine/machine.h"
#include "tests/support/computer_game.h"
#include "tests/support/rules_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

// A round limit of our own, far above the length of an ordinary game, so that
// a stalemate cannot hang the suite.
constexpr int16_t ROUND_LIMIT = 2000;

std::string READ_FILE(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> SPLIT(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream s(text);
    for (std::string part; std::getline(s, part, separator);) parts.push_back(part);
    return parts;
}

// A game stopped at the round limit has no winner, and no player may hold the
// regions that would have won it; any other game has one winner.
void EXPECT_ENDED_PROPERLY(const COMPUTER_GAME& game, const GAME_OUTCOME& outcome) {
    EXPECT_EQ(outcome.FAULT, "") << "seed " << game.SEED;
    int16_t at_condition = 0;
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
        if (PLAYERS[p].REGS >= GAME.END_CONDITION) ++at_condition;
    if (outcome.HIT_ROUND_LIMIT) {
        EXPECT_EQ(at_condition, 0) << "seed " << game.SEED << " was won but went on to the round limit";
        return;
    }
    ASSERT_NE(outcome.WINNER, 0) << "seed " << game.SEED;
    EXPECT_EQ(at_condition, 1) << "seed " << game.SEED;
}

// The seeded batch: games 1 to 1000, of 2 to 10 players, every second one with
// retreats allowed, in ten shards that the test runner can run side by side.
// Some games stall, two or more players holding their ground for ever, and are
// stopped at the round limit: 2 to 11 of each hundred, 76 of the thousand. A
// stopped game is checked only for its invariants, so a shard may stop at most
// MAX_STALLED of its games; a change that made many more games stall would
// otherwise pass unseen.
class SEEDED_BATCH : public ::testing::TestWithParam<int> {};
constexpr int MAX_STALLED = 15;

TEST_P(SEEDED_BATCH, GamesEndAndKeepTheInvariants) {
    int limited = 0;
    long rounds = 0;
    const uint32_t first = static_cast<uint32_t>(GetParam()) * 100 + 1;
    for (uint32_t seed = first; seed < first + 100; ++seed) {
        const COMPUTER_GAME game{static_cast<int16_t>(2 + seed % 9), seed, seed % 2 == 0, 0, ROUND_LIMIT};
        const GAME_OUTCOME outcome = PLAY_CHECKED_COMPUTER_GAME(game, NO_VIEW);
        EXPECT_ENDED_PROPERLY(game, outcome);
        if (outcome.HIT_ROUND_LIMIT) ++limited;
        rounds += outcome.ROUNDS;
    }
    std::cout << "games " << first << " to " << first + 99 << ": " << limited << " stopped at the round limit of "
              << ROUND_LIMIT << ", " << rounds / 100.0 << " rounds per game\n";
    RecordProperty("games_at_round_limit", limited);
    EXPECT_LE(limited, MAX_STALLED) << "games stopped at the round limit";
}

INSTANTIATE_TEST_SUITE_P(THOUSAND_GAMES, SEEDED_BATCH, ::testing::Range(0, 10));

TEST(COMPUTER_GAME_TEST, RoundLimitStopsTheGameAtTheEndOfThatRound) {
    const COMPUTER_GAME game{10, 7, false, 0, 3};
    const GAME_OUTCOME outcome = PLAY_CHECKED_COMPUTER_GAME(game, NO_VIEW);
    EXPECT_TRUE(outcome.HIT_ROUND_LIMIT);
    EXPECT_EQ(outcome.ROUNDS, 3);
    EXPECT_EQ(outcome.TURNS, 9 + 10 + 10);  // the first round begins with player 2
}

// The traces go to a directory of the test's own, removed with it.
class TRACE_TEST : public ::testing::Test {
protected:
    SCRATCH_DIR scratch;
    std::string path(const char* name) { return (scratch.DIR / name).string(); }
    void TearDown() override { TRACE_CLOSE(); }
};

TEST_F(TRACE_TEST, SeededGamesGiveIdenticalTraces) {
    const COMPUTER_GAME game{6, 4242, true, 0, ROUND_LIMIT};
    std::vector<std::string> traces;
    for (const char* name : {"velmoria_trace_a.txt", "velmoria_trace_b.txt"}) {
        ASSERT_TRUE(TRACE_OPEN(path(name)));
        PLAY_CHECKED_COMPUTER_GAME(game, NO_VIEW);
        TRACE_CLOSE();
        traces.push_back(READ_FILE(path(name)));
    }
    ASSERT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);

    // Another seed is another game.
    ASSERT_TRUE(TRACE_OPEN(path("velmoria_trace_c.txt")));
    PLAY_CHECKED_COMPUTER_GAME(COMPUTER_GAME{6, 4243, true, 0, ROUND_LIMIT}, NO_VIEW);
    TRACE_CLOSE();
    EXPECT_NE(READ_FILE(path("velmoria_trace_c.txt")), traces[0]);
}

TEST_F(TRACE_TEST, EachTurnWritesTheStateAsPlainIntegers) {
    ASSERT_TRUE(TRACE_OPEN(path("velmoria_trace_format.txt")));
    const COMPUTER_GAME game{4, 99, false, 0, 2};
    const GAME_OUTCOME outcome = PLAY_CHECKED_COMPUTER_GAME(game, NO_VIEW);
    TRACE_CLOSE();
    const std::vector<std::string> lines = SPLIT(READ_FILE(path("velmoria_trace_format.txt")), '\n');
    ASSERT_EQ(static_cast<int32_t>(lines.size()), outcome.TURNS);
    // Turn, player, owner and armies of 42 regions, 3 cards of 4 players, megapower and its count.
    const std::vector<std::string> first = SPLIT(lines.front(), ' ');
    ASSERT_EQ(first.size(), 2u + 2 * 42 + 3 * 4 + 2);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "2");
    EXPECT_EQ(SPLIT(lines[3], ' ')[1], "1");  // round 2 begins with player 1
    EXPECT_EQ(SPLIT(lines[3], ' ')[0], "2");
    // The last line holds the map and the cards the game ended with.
    const std::vector<std::string> last = SPLIT(lines.back(), ' ');
    const std::vector<std::string> now = SPLIT(TRACE_LINE(GAME.NUM_PLAYERS), ' ');
    EXPECT_EQ(std::vector<std::string>(last.begin() + 2, last.end() - 2),
              std::vector<std::string>(now.begin() + 2, now.end() - 2));
}

// Lines are written in blocks; what was played is on disk as soon as the program
// waits for input, by a blocking read or by polls that keep finding nothing.
TEST_F(TRACE_TEST, ThePlayedTurnsAreOnDiskOnceTheProgramWaitsForInput) {
    const COMPUTER_GAME game{4, 99, false, 0, 2};
    for (const bool blocking : {true, false}) {
        const std::string file = path(blocking ? "velmoria_trace_read.txt" : "velmoria_trace_polls.txt");
        ASSERT_TRUE(TRACE_OPEN(file));
        const GAME_OUTCOME outcome = PLAY_CHECKED_COMPUTER_GAME(game, NO_VIEW);
        EXPECT_EQ(READ_FILE(file), "") << "the trace is not buffered";
        if (blocking) {
            READKEY();  // answered by the backend with a space
        } else {
            MACHINE.EMPTY_POLLS = 0;
            for (uint32_t poll = 0; poll < IDLE_POLLS; ++poll) EXPECT_FALSE(KEYPRESSED());
        }
        EXPECT_EQ(static_cast<int32_t>(SPLIT(READ_FILE(file), '\n').size()), outcome.TURNS) << blocking;
        TRACE_CLOSE();
    }
}

}  // namespace
