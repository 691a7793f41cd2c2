#include "ai/movement.h"

#include <algorithm>
#include <bit>

#include "ai/region_cursor.h"
#include "game/combat.h"
#include "game/threat.h"
#include "game/world_data.h"

namespace {

void MOVE_ONE_ARMY(int16_t FROM, int16_t TO, int16_t& N) {
    ADJUST_ARMY_SIZE(FROM, -1);
    ADJUST_ARMY_SIZE(TO, 1);
    --N;
}

// COUNT armies moved one at a time from FROM to TO, in one step.
void MOVE_ARMIES_AT_ONCE(int16_t FROM, int16_t TO, int16_t COUNT, int16_t& N) {
    ADJUST_ARMY_SIZE(FROM, static_cast<int16_t>(-COUNT));
    ADJUST_ARMY_SIZE(TO, COUNT);
    N = static_cast<int16_t>(N - COUNT);
}

// The rear levels at which the player may hold a region with armies to spare, one
// bit a level. It may name a level that has none (a source emptied since), never
// miss one that has.
uint16_t LEVEL_BIT(int16_t LEVEL) { return LEVEL >= 1 && LEVEL <= 14 ? static_cast<uint16_t>(1u << LEVEL) : 0; }

// Drains rear region I, with armies to spare, towards its most endangered neighbour.
void MOVE_FORWARD(int16_t I, int16_t& N, uint16_t& MOVABLE) {
    if (REGIONS[I].ARMIES <= 1) return;
    const int16_t DANGR = FIND_GREATEST_DANGER(I);
    int16_t POOREST = 0;
    for (int16_t l = 1; l <= NUM_LINKS[I]; ++l) {
        const int16_t L = LINKS[I][l];
        if (REG_DANGER[L] == DANGR && (POOREST == 0 || REGIONS[L].ARMIES < REGIONS[POOREST].ARMIES)) POOREST = L;
    }
    if (N > 0) MOVABLE |= LEVEL_BIT(DANGR);
    // One army at a time until one is left or the budget is spent, moved here
    // all at once: the source never empties, and the cap at 999 takes from the
    // whole what it would take army by army. A region linked to itself would
    // spend the budget on armies that never leave.
    if (POOREST == I) {
        while (REGIONS[I].ARMIES > 1 && N > 0) MOVE_ONE_ARMY(I, POOREST, N);
        return;
    }
    const int16_t count = std::min<int16_t>(static_cast<int16_t>(REGIONS[I].ARMIES - 1), N);
    if (count > 0) MOVE_ARMIES_AT_ONCE(I, POOREST, count, N);
}

// Tops up the weakest own front-line neighbour of strong front-line region I.
void TOP_UP_FROM(int16_t PLAYR, int16_t I, int16_t& N) {
    if (REGIONS[I].ARMIES <= 7) return;
    int16_t POOREST = 0;
    int16_t POOREST_NUM = REGIONS[I].ARMIES;
    for (int16_t l = 1; l <= NUM_LINKS[I]; ++l) {
        const int16_t L = LINKS[I][l];
        if (REG_DANGER[L] == FRONT_LINE && REGIONS[L].PLAYER == PLAYR && REGIONS[L].ARMIES < POOREST_NUM) {
            POOREST = L;
            POOREST_NUM = REGIONS[L].ARMIES;
        }
    }
    if (POOREST == 0) return;
    // Army by army while the source holds more than one over the other, so
    // half the difference, rounded up, within the budget; the other holds fewer
    // than the source, so the cap is never reached.
    const int16_t difference = static_cast<int16_t>(REGIONS[I].ARMIES - 1 - REGIONS[POOREST].ARMIES);
    const int16_t count = std::min<int16_t>(static_cast<int16_t>((difference + 1) / 2), N);
    if (count > 0) MOVE_ARMIES_AT_ONCE(I, POOREST, count, N);
}

// Drains the rear regions of one danger level towards their most endangered neighbour.
void MOVE_FORWARD_FROM(int16_t PLAYR, int16_t LEVEL, int16_t& N, uint16_t& MOVABLE) {
    INIT_SELECT_REGION();
    // A level with nothing to move is not walked; the cursor still draws as the walk would.
    if ((MOVABLE & LEVEL_BIT(LEVEL)) == 0) {
        SKIP_SELECT_REGIONS(MAX_REG);
        return;
    }
    for (int16_t k = 1; k <= MAX_REG; ++k) {
        const int16_t I = SELECT_REGION();
        if (REGIONS[I].PLAYER != PLAYR || REG_DANGER[I] != LEVEL) continue;
        MOVE_FORWARD(I, N, MOVABLE);
    }
}

// Tops up the weakest own front-line neighbour of each strong front-line region.
void EVEN_OUT_FRONT_LINE(int16_t PLAYR, int16_t& N) {
    INIT_SELECT_REGION();
    for (int16_t k = 1; k <= MAX_REG && N > 0; ++k) {
        const int16_t I = SELECT_REGION();
        if (REGIONS[I].PLAYER != PLAYR || REG_DANGER[I] != FRONT_LINE) continue;
        TOP_UP_FROM(PLAYR, I, N);
    }
}

// The same two walks over the player's own regions only, for a world whose
// sweeps visit every region once. Owners and danger levels stay as they are
// while armies move, so each level's regions are known before its sweep.
void MOVE_ARMIES_BY_SETS(int16_t PLAYR) {
    int16_t N = GAME.NUM_MOVE_ARMIES;
    const REGION_SET own = HOLDINGS.OWNED_BY_RANK[PLAYR];
    ARRAY_1<REGION_SET, FRONT_LINE> AT_LEVEL{};
    for (REGION_SET left = own; left != 0; left &= left - 1) {
        const int rank = std::countr_zero(left);
        const int16_t level = REG_DANGER[WORLD_SETS.REGION_AT_RANK[rank]];
        if (level >= 1 && level <= FRONT_LINE) AT_LEVEL[level] |= REGION_BIT(rank);
    }
    uint16_t MOVABLE = 0;  // not needed here: the sets say which levels have regions
    for (int16_t LEVEL = 1; LEVEL <= 14; ++LEVEL) {
        if (AT_LEVEL[LEVEL] == 0) {
            PASS_EMPTY_SWEEP();
            continue;
        }
        SWEEP sweep(AT_LEVEL[LEVEL]);
        int16_t STEP;
        for (int16_t I; N > 0 && (I = sweep.NEXT(STEP)) != 0;) MOVE_FORWARD(I, N, MOVABLE);
        // Whatever the sweep's calls found after the budget ran out, they moved nothing.
        sweep.FINISH();
        if (N == 0) return;
    }
    if (GAME.TURN <= 4) return;
    SWEEP sweep(AT_LEVEL[FRONT_LINE]);
    int16_t STEP;
    for (int16_t I; (I = sweep.NEXT(STEP)) != 0;) {
        TOP_UP_FROM(PLAYR, I, N);
        // The sweep stops with the budget, and the cursor with it.
        if (N == 0) return;
    }
    sweep.FINISH();
}

}  // namespace

void MOVE_ARMIES(int16_t PLAYR) {
    VERIFY_HOLDINGS("MOVE_ARMIES");
    if (WORLD_SETS.SWEEP_VISITS_EACH_ONCE) {
        MOVE_ARMIES_BY_SETS(PLAYR);
        return;
    }
    int16_t N = GAME.NUM_MOVE_ARMIES;
    uint16_t MOVABLE = 0;
    for (int16_t r = 1; r <= MAX_REG; ++r)
        if (REGIONS[r].PLAYER == PLAYR && REGIONS[r].ARMIES > 1) MOVABLE |= LEVEL_BIT(REG_DANGER[r]);
    // Levels are drained from the back, so armies moved up one level move on when
    // that level's turn comes, all within the one budget.
    for (int16_t LEVEL = 1; LEVEL <= 14; ++LEVEL) {
        MOVE_FORWARD_FROM(PLAYR, LEVEL, N, MOVABLE);
        if (N == 0) break;
    }
    // The front line is evened out only once the opening turns are over.
    if (N > 0 && GAME.TURN > 4) EVEN_OUT_FRONT_LINE(PLAYR, N);
}
