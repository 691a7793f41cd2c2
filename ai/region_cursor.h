#pragma once
// The computer players' rotating region cursor: their sweeps over the map visit
// the regions in steps of five from a random start.
#include <bit>
#include <cstdint>

#include "game/world_data.h"

// Where the cursor stands (SELECT_REGION); 0 in a fresh program.
extern int16_t CURR_REG;

void INIT_SELECT_REGION();
int16_t SELECT_REGION();
// Leaves the cursor where COUNT calls of SELECT_REGION would, with the same draws,
// for a sweep that is known to find nothing.
void SKIP_SELECT_REGIONS(int16_t COUNT);

// A whole sweep that finds nothing: the draws INIT_SELECT_REGION and the
// sweep's first SELECT_REGION make, and the cursor left where the sweep leaves it.
void PASS_EMPTY_SWEEP();

// A sweep of MAX_REG steps walked over a set of regions only, for worlds where
// a sweep visits every region once (WORLD_SETS.SWEEP_VISITS_EACH_ONCE): the
// set's regions come in the order the sweep's SELECT_REGION calls would give
// them, with their step numbers, and the cursor is drawn and left where the
// calls would draw and leave it. Only a set that stays the same while it is
// walked may be walked so.
class SWEEP {
public:
    // INIT_SELECT_REGION, and the draw the first SELECT_REGION would make, for
    // a walk over `owned_by_rank` (a set of HOLDINGS.OWNED_BY_RANK's kind).
    explicit SWEEP(REGION_SET owned_by_rank);
    // The next region of the set, 0 when there is none; STEP is the number of
    // the SELECT_REGION call that would have given it (1..MAX_REG). The cursor
    // is left where that call would leave it.
    int16_t NEXT(int16_t& STEP) {
        int rank;
        if (AHEAD != 0) {
            rank = std::countr_zero(AHEAD);
            AHEAD &= AHEAD - 1;
            STEP = static_cast<int16_t>(rank - START_RANK);
        } else if (BEHIND != 0) {
            rank = std::countr_zero(BEHIND);
            BEHIND &= BEHIND - 1;
            STEP = static_cast<int16_t>(rank + MAX_REG - START_RANK);
        } else {
            return 0;
        }
        const int16_t region = WORLD_SETS.REGION_AT_RANK[rank];
        CURR_REG = static_cast<int16_t>(region - 1);
        return region;
    }
    // Leaves the cursor where the sweep's last call would.
    void FINISH() const { CURR_REG = START; }

private:
    int16_t START;        // the cursor before the first step, 0..MAX_REG-1
    int16_t START_RANK;   // its rank
    REGION_SET AHEAD;     // the set's ranks after START_RANK, the sweep's first part
    REGION_SET BEHIND;    // the ranks up to START_RANK, visited after the wrap
};
