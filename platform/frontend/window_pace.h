#pragma once
// The pace of play in the window and in the browser's page. The game was
// written for a machine whose drawing and text output took visible time; the
// platform charges that work to the machine's clock, and the window (or the
// page) lets real time follow the clock, divided by the chosen speed. The message line gets a reading time of its own: the
// game often writes a message and replaces it within a few milliseconds of
// machine time, which a person could never read. No SDL here, so that both
// backends share the rules and they can be checked with made-up times.
#include <array>
#include <cstdint>

#include "platform/machine/machine.h"

// --- Pace: 1 is the pace of a machine of the period, higher values are that
// many times faster, 0 is unthrottled.
constexpr int PACE_FAST_FACTOR = 4;
// Real microseconds that one microsecond of machine time takes at pace 1. The
// platform's cost table prices the work as a quick machine of 1990 did it;
// played at that rate a computer player's turn is over in some 30 ms, far too
// quick to follow. At eight times that, roughly an 8 MHz AT with EGA, a turn
// in which a computer player attacks takes about a second, a turn in which it
// only reinforces about a quarter of one.
constexpr int PACE_REAL_PER_MACHINE = 8;
// Real time lagging the machine's clock by more than this (a wait for input, a
// slow frame) is written off, so the machine never races to make it up.
constexpr int64_t PACE_MAX_LAG_US = 100'000;

struct PACE {
    int SPEED = 1;
    uint64_t MACHINE_ANCHOR_US = 0;
    int64_t REAL_ANCHOR_US = 0;
};
// From now on real time is measured against the machine clock from here.
void PACE_RESET(PACE& pace, uint64_t machine_us, int64_t real_us);
void PACE_SET_SPEED(PACE& pace, int speed, uint64_t machine_us, int64_t real_us);
// Real microseconds still to wait until real time has caught up with the
// machine clock (PACE_REAL_PER_MACHINE times machine time, divided by the
// speed); 0 when it has, and always 0 unthrottled.
int64_t PACE_WAIT_US(PACE& pace, uint64_t machine_us, int64_t real_us);
// The speed after a press of the pace key: the starting pace, then fast, then
// unthrottled, and round again.
int NEXT_PACE_SPEED(int speed, int start_speed);

// --- Reading time on the message line (text row 25 of the graphics screen).
// A message that is about to be erased or overwritten stays until it has been
// on screen for its reading time, unless the program has taken input since it
// appeared (then the player has had the time he wanted). A message replaced by
// one of the same wording with other numbers (the running count of a battle)
// gets only a short time, so that a long battle counts down instead of crawling.
using MESSAGE_ROW = std::array<uint8_t, TEXT_COLUMNS>;
// The characters of the message line as the graphics screen shows them now.
MESSAGE_ROW MESSAGE_ROW_OF(const MACHINE_STATE& machine);

constexpr int64_t READING_TIME_BASE_US = 400'000;
constexpr int64_t READING_TIME_PER_CHAR_US = 15'000;
constexpr int64_t READING_TIME_MAX_US = 1'500'000;
constexpr int64_t COUNTING_TIME_US = 50'000;

struct MESSAGE_LINE_WATCH {
    bool VALID = false;         // ROW holds what the line showed at the last look
    MESSAGE_ROW ROW{};
    bool GROWN = false;         // its last change only wrote into blank cells
    int64_t CHANGED_US = 0;     // real time of the line's last change
    uint64_t INPUT_EPOCH = 0;   // input taken when its message began
    MESSAGE_ROW LAST_ERASED_SHAPE{};
};

struct MESSAGE_LINE_CHANGE {
    bool CHANGED = false;  // the line differs from the last look
    int64_t HOLD_US = 0;   // how much longer the replaced message must stay on screen
};

// Looks at the line as it is now. `input_epoch` counts the input the program
// has taken so far (keys read, waits for input, button changes).
MESSAGE_LINE_CHANGE WATCH_MESSAGE_LINE(MESSAGE_LINE_WATCH& watch, const MESSAGE_ROW& row, int64_t now_us,
                                       uint64_t input_epoch, int speed);
// The line left the screen (graphics off): nothing on it is waiting to be read.
void FORGET_MESSAGE_LINE(MESSAGE_LINE_WATCH& watch);
