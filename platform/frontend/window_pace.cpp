#include "platform/frontend/window_pace.h"

#include <algorithm>

void PACE_RESET(PACE& pace, uint64_t machine_us, int64_t real_us) {
    pace.MACHINE_ANCHOR_US = machine_us;
    pace.REAL_ANCHOR_US = real_us;
}

void PACE_SET_SPEED(PACE& pace, int speed, uint64_t machine_us, int64_t real_us) {
    pace.SPEED = std::max(speed, 0);
    PACE_RESET(pace, machine_us, real_us);
}

int64_t PACE_WAIT_US(PACE& pace, uint64_t machine_us, int64_t real_us) {
    if (pace.SPEED <= 0) return 0;
    if (machine_us < pace.MACHINE_ANCHOR_US) {  // the machine was reset
        PACE_RESET(pace, machine_us, real_us);
        return 0;
    }
    int64_t due = pace.REAL_ANCHOR_US +
                  static_cast<int64_t>((machine_us - pace.MACHINE_ANCHOR_US) * PACE_REAL_PER_MACHINE / pace.SPEED);
    if (due >= real_us) return due - real_us;
    if (real_us - due > PACE_MAX_LAG_US) PACE_RESET(pace, machine_us, real_us);
    return 0;
}

int NEXT_PACE_SPEED(int speed, int start_speed) {
    const int normal = start_speed > 0 ? start_speed : 1;
    const int fast = normal * PACE_FAST_FACTOR;
    if (speed == 0) return normal;
    if (speed < fast) return fast;
    return 0;
}

namespace {

bool blank(uint8_t c) { return c == 0 || c == ' '; }

// The wording of a message without its numbers.
MESSAGE_ROW shape_of(const MESSAGE_ROW& row) {
    MESSAGE_ROW shape;
    for (std::size_t i = 0; i < row.size(); ++i)
        shape[i] = (blank(row[i]) || (row[i] >= '0' && row[i] <= '9')) ? ' ' : row[i];
    return shape;
}

int64_t reading_time_us(const MESSAGE_ROW& row) {
    int64_t chars = std::count_if(row.begin(), row.end(), [](uint8_t c) { return !blank(c); });
    return std::min(READING_TIME_BASE_US + chars * READING_TIME_PER_CHAR_US, READING_TIME_MAX_US);
}

}  // namespace

MESSAGE_ROW MESSAGE_ROW_OF(const MACHINE_STATE& machine) {
    MESSAGE_ROW row;
    const uint8_t* cells = &machine.GRAPHICS_TEXT[(TEXT_ROWS - 1) * TEXT_COLUMNS * 2];
    for (int i = 0; i < TEXT_COLUMNS; ++i) row[i] = cells[i * 2];
    return row;
}

MESSAGE_LINE_CHANGE WATCH_MESSAGE_LINE(MESSAGE_LINE_WATCH& watch, const MESSAGE_ROW& row, int64_t now_us,
                                       uint64_t input_epoch, int speed) {
    MESSAGE_LINE_CHANGE change;
    if (watch.VALID && row == watch.ROW) return change;
    change.CHANGED = true;

    bool erased = false;
    if (watch.VALID)
        for (std::size_t i = 0; i < row.size(); ++i)
            if (!blank(watch.ROW[i]) && row[i] != watch.ROW[i]) erased = true;

    // Only a line that was last written to is a message waiting to be read; the
    // rest of an erasure that has begun is not held again, cell by cell.
    if (erased && watch.GROWN) {
        MESSAGE_ROW shape = shape_of(watch.ROW);
        if (speed > 0 && input_epoch == watch.INPUT_EPOCH) {
            int64_t wanted = shape == watch.LAST_ERASED_SHAPE ? COUNTING_TIME_US : reading_time_us(watch.ROW);
            int64_t shown = now_us - watch.CHANGED_US;
            change.HOLD_US = std::max<int64_t>(0, wanted / speed - shown);
        }
        watch.LAST_ERASED_SHAPE = shape;
    }
    // A message's input count is taken where its writing began, so that keys
    // typed into a field on the line count as the player having read it.
    if (erased || !watch.GROWN) watch.INPUT_EPOCH = input_epoch;
    watch.VALID = true;
    watch.GROWN = !erased;
    watch.ROW = row;
    watch.CHANGED_US = now_us + change.HOLD_US;
    return change;
}

void FORGET_MESSAGE_LINE(MESSAGE_LINE_WATCH& watch) { watch = MESSAGE_LINE_WATCH{}; }
