// The lab's arithmetic, its reading of result lines, and its games in a worker.
#include <gtest/gtest.h>

#include "lab/lab_game.h"
#include "lab/lab_report.h"
#include "lab/lab_results.h"
#include "platform/machine/machine.h"

namespace {

TEST(LAB_STATISTICS, WilsonIntervalMatchesPublishedFigures) {
    struct CASE {
        int64_t wins, count;
        double low, high;
    };
    // Figures from the score interval's formula, worked by hand to four places.
    for (const CASE& c : {CASE{10, 100, 0.0552, 0.1744}, CASE{0, 20, 0.0, 0.1611}, CASE{20, 20, 0.8389, 1.0},
                          CASE{500, 1000, 0.4691, 0.5309}}) {
        double low, high;
        WILSON_INTERVAL(c.wins, c.count, low, high);
        // Half a unit of the fourth place, the most that rounding the expected figures can account
        // for. For 0 wins of 20 the high end is 3.8415 / 23.8415 = 0.1611, and 20 of 20 mirrors
        // it: 1 - 0.1611 = 0.8389.
        EXPECT_NEAR(low, c.low, 5e-5) << c.wins << "/" << c.count;
        EXPECT_NEAR(high, c.high, 5e-5) << c.wins << "/" << c.count;
    }
    double low, high;
    // With no games nothing is known, so the interval is the whole range and not the result of a
    // division by zero.
    WILSON_INTERVAL(0, 0, low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 1.0);
}

TEST(LAB_STATISTICS, QuartilesInterpolateBetweenNeighbours) {
    const std::vector<double> v = {1, 2, 3, 4, 10};
    EXPECT_DOUBLE_EQ(QUANTILE(v, 0.5), 3);
    EXPECT_DOUBLE_EQ(QUANTILE(v, 0.25), 2);
    EXPECT_DOUBLE_EQ(QUANTILE(v, 0.75), 4);
    EXPECT_DOUBLE_EQ(QUANTILE(std::vector<double>{1, 2, 3, 4}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(QUANTILE(std::vector<double>{7}, 0.25), 7);
}

// A won game of three players that agrees with itself: each list has three entries, and the
// winner, counted from 1, is the one with 42 regions and no elimination turn. The tests set
// PLAYERS and WIN to match.
LAB_RESULT SAMPLE() {
    LAB_RESULT r;
    r.GAME = 3;
    r.SEED = 13;
    r.WINNER = 2;
    r.TURNS = 90;
    r.ROUNDS = 30;
    r.STYLES = {{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 1, 1, 1}};
    r.ELIMINATED = {50, 0, 88};
    r.REGIONS = {0, 42, 0};
    r.ARMIES = {0, 400, 0};
    return r;
}

TEST(LAB_RESULTS, LineReadsBackAsWritten) {
    LAB_OPTIONS o;
    o.PLAYERS = 3;
    o.WIN = 42;
    o.RETREAT = true;
    o.STYLES[2] = {4, 3, 2, 1};
    const std::string line = RESULT_LINE(o, SAMPLE());
    LAB_RECORD rec;
    std::string reason;
    ASSERT_TRUE(PARSE_RESULT_LINE(line, rec, reason)) << reason;
    EXPECT_EQ(rec.OPTIONS, OPTIONS_JSON(o));
    // Writing the parsed record again must give the same text, so a field lost or altered in
    // reading shows up without comparing each one.
    EXPECT_EQ(RESULT_LINE(rec.PLAYED_WITH, rec.RESULT), line);
}

TEST(LAB_RESULTS, DamagedLinesAreRefused) {
    LAB_OPTIONS o;
    o.PLAYERS = 3;
    o.WIN = 42;
    const std::string good = RESULT_LINE(o, SAMPLE());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    const std::vector<std::string> damaged = {
        good.substr(0, good.size() / 2),                       // cut short
        "",                                                      // nothing
        "[1,2,3]",                                               // not an object
        replaced("\"winner\":2", "\"winner\":4"),                // no such player
        replaced("\"winner\":2", "\"winner\":0"),                // no winner, yet won
        replaced("\"seed\":13", "\"seed\":-1"),                  // seed out of range
        replaced("\"seed\":13", "\"seed\":\"13\""),              // of another type
        replaced("\"regions\":[0,42,0]", "\"regions\":[0,42]"),  // one player short
        replaced("[1,2,3,4]", "[1,2,3,5]"),                      // no such style
        replaced("\"players\":3", "\"players\":11"),             // too many players
        replaced("\"turns\":90,", ""),                           // a key missing
        // A member nested past any result: comparing or writing it would run out of stack.
        replaced("\"turns\":", "\"note\":" + std::string(200000, '[') + std::string(200000, ']') + ",\"turns\":"),
        replaced("\"turns\":", "\"note\":" + std::string(65, '[') + std::string(65, ']') + ",\"turns\":"),
    };
    for (const std::string& line : damaged) {
        LAB_RECORD rec;
        std::string reason;
        EXPECT_FALSE(PARSE_RESULT_LINE(line, rec, reason)) << line.substr(0, 200);
        EXPECT_FALSE(reason.empty());
    }
    // A member of its own nested within the bound is no damage.
    LAB_RECORD rec;
    std::string reason;
    EXPECT_TRUE(PARSE_RESULT_LINE(replaced("\"turns\":", "\"note\":" + std::string(63, '[') + std::string(63, ']') +
                                                              ",\"turns\":"),
                                  rec, reason))
        << reason;
}

}  // namespace

namespace {

// A worker makes the headless machine ready with its first game only, and a
// game's result does not depend on the games the worker played before it.
TEST(LAB_GAME, AWorkerReadiesTheMachineOnceAndEachGameStandsAlone) {
    LAB_OPTIONS options;
    options.PLAYERS = 4;
    std::string error;
    ASSERT_TRUE(PREPARE_LAB_WORLD(options, error)) << error;
    const std::string first = RESULT_LINE(options, PLAY_LAB_GAME(options, 0, 21));
    // A mark no game draws over, which a fresh machine would not keep.
    MACHINE.FRAMEBUFFER[0] = 9;
    const std::string second = RESULT_LINE(options, PLAY_LAB_GAME(options, 1, 22));
    EXPECT_EQ(MACHINE.FRAMEBUFFER[0], 9) << "the machine was made ready again for a later game";
    EXPECT_EQ(RESULT_LINE(options, PLAY_LAB_GAME(options, 0, 21)), first);
    EXPECT_EQ(RESULT_LINE(options, PLAY_LAB_GAME(options, 1, 22)), second);
    EXPECT_NE(first, second);
}

}  // namespace
