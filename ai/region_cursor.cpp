#include "ai/region_cursor.h"

#include <bit>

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

void PASS_EMPTY_SWEEP() {
    INIT_SELECT_REGION();
    if (CURR_REG >= MAX_REG) INIT_SELECT_REGION();
    // MAX_REG steps of five come back to the start, and a start of MAX_REG is 0.
    if (CURR_REG == MAX_REG) CURR_REG = 0;
}

SWEEP::SWEEP(REGION_SET owned_by_rank) {
    INIT_SELECT_REGION();
    if (CURR_REG < 0 || CURR_REG >= MAX_REG) INIT_SELECT_REGION();
    // A start of MAX_REG steps as 0 does.
    START = static_cast<int16_t>(CURR_REG == MAX_REG ? 0 : CURR_REG);
    // Step k reaches index (START + 5k) mod MAX_REG, whose rank is START's plus k.
    START_RANK = WORLD_SETS.SWEEP_RANK[START + 1];
    const REGION_SET upto_start = (REGION_SET{2} << START_RANK) - 1;
    AHEAD = owned_by_rank & ~upto_start;
    BEHIND = owned_by_rank & upto_start;
}
