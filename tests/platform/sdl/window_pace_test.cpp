// The pace of play, the reading time of the message line, and the tone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frontend/window_pace.h"
#include "platform/sdl/window_sound.h"

TEST(WindowPace, RealTimeFollowsTheMachineClockDividedByTheSpeed) {
    constexpr int64_t K = PACE_REAL_PER_MACHINE;
    PACE pace;
    PACE_SET_SPEED(pace, 1, 0, 1'000'000);
    EXPECT_EQ(PACE_WAIT_US(pace, 5'000, 1'002'000), 5'000 * K - 2'000);  // 5 ms of work done in 2 ms
    EXPECT_EQ(PACE_WAIT_US(pace, 5'000, 1'000'000 + 5'000 * K), 0);
    EXPECT_EQ(PACE_WAIT_US(pace, 5'000, 1'000'000 + 5'000 * K + 9'000), 0);  // behind a little: made up next
    EXPECT_EQ(PACE_WAIT_US(pace, 7'000, 1'000'000 + 5'000 * K + 9'000), 2'000 * K - 9'000);

    PACE_SET_SPEED(pace, 4, 100'000, 0);
    EXPECT_EQ(PACE_WAIT_US(pace, 140'000, 2'000), 40'000 * K / 4 - 2'000);  // four times faster

    PACE_SET_SPEED(pace, 0, 0, 0);
    EXPECT_EQ(PACE_WAIT_US(pace, 10'000'000, 0), 0);  // unthrottled
}

TEST(WindowPace, LagBeyondTheLimitIsWrittenOffNotRacedAway) {
    constexpr int64_t K = PACE_REAL_PER_MACHINE;
    PACE pace;
    PACE_SET_SPEED(pace, 1, 0, 0);
    // Half a second went by with no work (a wait, a slow frame).
    EXPECT_EQ(PACE_WAIT_US(pace, 0, 500'000), 0);
    // The next 10 ms of work take their time again rather than running free.
    EXPECT_EQ(PACE_WAIT_US(pace, 10'000, 500'000), 10'000 * K);
    // A lag within the limit is kept and made up.
    PACE_SET_SPEED(pace, 1, 0, 0);
    EXPECT_EQ(PACE_WAIT_US(pace, 0, PACE_MAX_LAG_US - 1'000), 0);
    EXPECT_EQ(PACE_WAIT_US(pace, 20'000, PACE_MAX_LAG_US - 1'000), 20'000 * K - PACE_MAX_LAG_US + 1'000);
}

TEST(WindowPace, PaceKeyGoesFromTheStartingPaceToFastToUnthrottledAndBack) {
    EXPECT_EQ(NEXT_PACE_SPEED(1, 1), 4);
    EXPECT_EQ(NEXT_PACE_SPEED(4, 1), 0);
    EXPECT_EQ(NEXT_PACE_SPEED(0, 1), 1);
    EXPECT_EQ(NEXT_PACE_SPEED(3, 3), 12);
    EXPECT_EQ(NEXT_PACE_SPEED(12, 3), 0);
    EXPECT_EQ(NEXT_PACE_SPEED(0, 3), 3);
    EXPECT_EQ(NEXT_PACE_SPEED(0, 0), 1);  // started unthrottled
    EXPECT_EQ(NEXT_PACE_SPEED(1, 0), 4);
}

namespace {

MESSAGE_ROW row_of(const std::string& text) {
    MESSAGE_ROW row;
    row.fill(' ');
    for (std::size_t i = 0; i < text.size() && i < row.size(); ++i) row[i] = static_cast<uint8_t>(text[i]);
    return row;
}

// Writes the text into the line a cell at a time, as the console does, from
// the cell after `from` (the cells before it are there already).
void write_cells(MESSAGE_LINE_WATCH& watch, const std::string& text, int64_t now, uint64_t epoch, int speed = 1,
                 std::size_t from = 0) {
    for (std::size_t n = from + 1; n <= text.size(); ++n) {
        MESSAGE_LINE_CHANGE change = WATCH_MESSAGE_LINE(watch, row_of(text.substr(0, n)), now, epoch, speed);
        EXPECT_EQ(change.HOLD_US, 0) << "while writing " << text;
    }
}

int64_t reading_time(const std::string& text) {
    return std::min(READING_TIME_BASE_US + static_cast<int64_t>(text.size()) * READING_TIME_PER_CHAR_US,
                    READING_TIME_MAX_US);
}

const std::string WON = "ATTACKER(Alaska)Wins";  // no blanks, so every cell counts

}  // namespace

TEST(WindowMessageLine, AMessageErasedAtOnceIsHeldForItsReadingTime) {
    MESSAGE_LINE_WATCH watch;
    WATCH_MESSAGE_LINE(watch, row_of(""), 0, 0, 1);
    write_cells(watch, WON, 1'000, 0);
    // Cleared 10 ms after it was written.
    MESSAGE_LINE_CHANGE change = WATCH_MESSAGE_LINE(watch, row_of(" " + WON.substr(1)), 11'000, 0, 1);
    EXPECT_TRUE(change.CHANGED);
    EXPECT_EQ(change.HOLD_US, reading_time(WON) - 10'000);
    // The rest of the same erasure is not held again, cell by cell.
    EXPECT_EQ(WATCH_MESSAGE_LINE(watch, row_of("  " + WON.substr(2)), 11'000, 0, 1).HOLD_US, 0);
    EXPECT_EQ(WATCH_MESSAGE_LINE(watch, row_of(""), 11'000, 0, 1).HOLD_US, 0);
}

TEST(WindowMessageLine, NoHoldWhenTheMessageWasUpLongEnoughOrThePlayerAnswered) {
    MESSAGE_LINE_WATCH watch;
    write_cells(watch, WON, 0, 7);
    EXPECT_EQ(WATCH_MESSAGE_LINE(watch, row_of(""), reading_time(WON), 7, 1).HOLD_US, 0);

    MESSAGE_LINE_WATCH asked;
    write_cells(asked, "Select region", 0, 7);
    write_cells(asked, "Select region 12", 0, 9, 1, 13);  // typed into a field on the line
    EXPECT_EQ(WATCH_MESSAGE_LINE(asked, row_of(""), 1'000, 9, 1).HOLD_US, 0);
}

TEST(WindowMessageLine, FasterPaceShortensTheHoldAndUnthrottledHasNone) {
    for (int speed : {0, 4}) {
        MESSAGE_LINE_WATCH watch;
        write_cells(watch, WON, 0, 0, speed);
        int64_t hold = WATCH_MESSAGE_LINE(watch, row_of(""), 0, 0, speed).HOLD_US;
        EXPECT_EQ(hold, speed == 0 ? 0 : reading_time(WON) / speed) << speed;
    }
}

TEST(WindowMessageLine, ARunningCountGetsOnlyTheCountingTime) {
    MESSAGE_LINE_WATCH watch;
    auto round = [&](const std::string& text, int64_t now) {
        write_cells(watch, text, now, 0);
        return WATCH_MESSAGE_LINE(watch, row_of(""), now, 0, 1).HOLD_US;
    };
    EXPECT_EQ(round("A(Peru):  10   D(Chile):   5", 0), reading_time("A(Peru):10D(Chile):5"));
    EXPECT_EQ(round("A(Peru):   9   D(Chile):   5", 0), COUNTING_TIME_US);
    EXPECT_EQ(round("A(Peru):   9   D(Chile):   4", 0), COUNTING_TIME_US);
    // The outcome is a new wording: read in full.
    EXPECT_EQ(round("A(Peru)Wins", 0), reading_time("A(Peru)Wins"));
}

TEST(WindowMessageLine, OverwritingWithoutClearingAlsoCountsAsReplacing) {
    MESSAGE_LINE_WATCH watch;
    write_cells(watch, "Turn:1", 0, 0);
    EXPECT_GT(WATCH_MESSAGE_LINE(watch, row_of("Turn:2"), 1'000, 0, 1).HOLD_US, 0);
    // Writing the same text again changes nothing on the line.
    EXPECT_FALSE(WATCH_MESSAGE_LINE(watch, row_of("Turn:2"), 2'000, 0, 1).CHANGED);
}

TEST(WindowMessageLine, ForgettingTheLineDropsWhatWasOnIt) {
    MESSAGE_LINE_WATCH watch;
    write_cells(watch, WON, 0, 0);
    FORGET_MESSAGE_LINE(watch);  // the graphics screen was left
    EXPECT_EQ(WATCH_MESSAGE_LINE(watch, row_of(""), 0, 0, 1).HOLD_US, 0);
}

TEST(WindowTone, SquareWaveHasTheToneFrequencyAndSilenceForNoTone) {
    SQUARE_WAVE wave;
    std::vector<int16_t> samples(32);
    FILL_SQUARE_WAVE(wave, samples.data(), 32, 8'000, 1'000, 100);  // 8 samples a cycle
    for (int i = 0; i < 32; ++i) EXPECT_EQ(samples[i], (i % 8) < 4 ? 100 : -100) << i;
    // The next buffer carries on where the last stopped.
    FILL_SQUARE_WAVE(wave, samples.data(), 8, 8'000, 1'000, 100);
    EXPECT_EQ(samples[0], 100);
    EXPECT_EQ(samples[4], -100);
    FILL_SQUARE_WAVE(wave, samples.data(), 32, 8'000, 0, 100);
    for (int16_t s : samples) EXPECT_EQ(s, 0);
}
