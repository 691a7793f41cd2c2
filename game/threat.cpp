#include "game/threat.h"

#include <algorithm>
#include <bit>

#include "game/world_data.h"
#include "platform/libraries/system.h"

bool LINKED(int16_t T1, int16_t T2) {
    // Only T1's own list is searched: a one-sided link is not seen from T2.
    for (int16_t i = 1; i <= NUM_LINKS[T1]; ++i)
        if (LINKS[T1][i] == T2) return true;
    return false;
}

int16_t HOSTILE(int16_t R) {
    int16_t count = 0;
    for (int16_t i = 1; i <= NUM_LINKS[R]; ++i)
        if (REGIONS[LINKS[R][i]].PLAYER != REGIONS[R].PLAYER) ++count;
    return count;
}

int16_t SUM_HOSTILE_ARMIES(int16_t R, int16_t P) {
    int16_t sum = 0;
    for (int16_t i = 1; i <= NUM_LINKS[R]; ++i) {
        const REG_REC& link = REGIONS[LINKS[R][i]];
        if (link.PLAYER != P) sum = static_cast<int16_t>(sum + link.ARMIES);
    }
    return sum;
}

int16_t HOSTILE_ARMIES(int16_t R) { return SUM_HOSTILE_ARMIES(R, REGIONS[R].PLAYER); }

int16_t FIND_GREATEST_DANGER(int16_t R) {
    int16_t greatest = 0;
    for (int16_t i = 1; i <= NUM_LINKS[R]; ++i) greatest = std::max(greatest, REG_DANGER[LINKS[R][i]]);
    return greatest;
}

void SET_REG_DANGER_LEVELS() {
    // The whole table is cleared, the regions beyond the world's too; those of
    // the world are written by the front-line pass below.
    REG_DANGER[0] = 0;
    for (int16_t I = static_cast<int16_t>(std::max<int16_t>(MAX_REG, 0) + 1); I <= ABS_MAX_REG; ++I) REG_DANGER[I] = 0;
    // The front line is where hostile armies stand next door; neighbours of another
    // owner that hold no armies do not make one. Only the regions nobody holds
    // are without armies.
    const REGION_SET armed = ~HOLDINGS.OWNED[0];
    REGION_SET unset = 0;  // the regions still at level 0
    // The regions at each level above 1, the only ones a neighbour takes a
    // level from: the greatest danger next door is the highest level that
    // holds a neighbour.
    ARRAY_1<REGION_SET, FRONT_LINE> at_level{};
    REGION_SET above_one = 0;
    for (int16_t I = 1; I <= MAX_REG; ++I) {
        if ((WORLD_SETS.NEIGHBOURS[I] & ~HOLDINGS.OWNED[REGIONS[I].PLAYER] & armed) != 0) {
            REG_DANGER[I] = FRONT_LINE;
            at_level[FRONT_LINE] |= REGION_BIT(I);
        } else {
            REG_DANGER[I] = 0;
            unset |= REGION_BIT(I);
        }
    }
    above_one = at_level[FRONT_LINE];
    // The passes work in place, in region order, and never revise a level once set:
    // a region takes its level from its neighbours as they stand when it is visited,
    // so the result depends on the numbering and is not the distance to the front.
    // A pass that sets nothing leaves the same for every pass after it.
    for (int pass = 1; pass <= 14; ++pass) {
        bool any = false;
        for (REGION_SET left = unset; left != 0; left &= left - 1) {
            const int16_t I = static_cast<int16_t>(std::countr_zero(left));
            const REGION_SET next_door = WORLD_SETS.NEIGHBOURS[I];
            if ((next_door & above_one) == 0) continue;
            int16_t D = FRONT_LINE;
            while ((next_door & at_level[D]) == 0) --D;
            REG_DANGER[I] = static_cast<int16_t>(D - 1);
            unset &= ~REGION_BIT(I);
            if (D > 2) {
                at_level[D - 1] |= REGION_BIT(I);
                above_one |= REGION_BIT(I);
            }
            any = true;
        }
        if (!any) break;
    }
}

namespace {

// Regions of player P in each continent.
ARRAY_1<int16_t, ABS_MAX_CONT> REGIONS_PER_CONT(int16_t P) {
    ARRAY_1<int16_t, ABS_MAX_CONT> CR{};
    for (int16_t c = 1; c <= MAX_CONT; ++c)
        CR[c] = static_cast<int16_t>(COUNT_REGIONS(HOLDINGS.OWNED[P] & WORLD_SETS.CONTINENT[c]));
    return CR;
}

}  // namespace

int16_t FIND_BEST_CONT(int16_t P) {
    const auto CR = REGIONS_PER_CONT(P);
    int16_t best = 0, best_share = 0;
    for (int16_t c = 1; c <= MAX_CONT; ++c) {
        const int16_t share = static_cast<int16_t>(CR[c] * 100 / CONT_SIZES[c]);
        if (CR[c] > 0 && share < 100 && share > best_share) {
            best = c;
            best_share = share;
        }
    }
    return best;
}

int16_t FIND_ABS_BEST_CONT(int16_t P) {
    const auto CR = REGIONS_PER_CONT(P);
    int16_t best = 0, best_share = 0;
    for (int16_t c = 1; c <= MAX_CONT; ++c) {
        if (CR[c] == 0) continue;
        const int16_t share = static_cast<int16_t>(CR[c] * 100 / CONT_SIZES[c]);
        if (share > best_share) {
            best = c;
            best_share = share;
        } else if (share == best_share && RANDOM(3) == 1) {
            best = c;
        }
    }
    return best;
}
