#include "ai/region_cursor.h"

#include "game/world_data.h"
#include "platform/libraries/system.h"

int16_t CURR_REG = 0;

void INIT_SELECT_REGION() { CURR_REG = static_cast<int16_t>(RANDOM(MAX_REG) + 1); }

int16_t SELECT_REGION() {
    // A fresh start of MAX_REG is out of the cursor's range and is drawn once more.
    if (CURR_REG < 0 || CURR_REG >= MAX_REG) INIT_SELECT_REGION();
    // The cursor is below MAX_REG here, so the step wraps by subtraction: the
    // computer players call this hundreds of times a turn, and a divide is slow.
    CURR_REG = static_cast<int16_t>(CURR_REG + 5);
    while (CURR_REG >= MAX_REG) CURR_REG = static_cast<int16_t>(CURR_REG - MAX_REG);
    return static_cast<int16_t>(CURR_REG + 1);
}

void SKIP_SELECT_REGIONS(int16_t COUNT) {
    if (COUNT <= 0) return;
    // Only the first call can draw; the others just step.
    if (CURR_REG < 0 || CURR_REG >= MAX_REG) INIT_SELECT_REGION();
    CURR_REG = static_cast<int16_t>((CURR_REG + 5 * int32_t{COUNT}) % MAX_REG);
}
