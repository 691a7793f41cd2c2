#include "ai/placement.h"

#include <bit>
#include <cstring>

#include "game/stats.h"
#include "game/threat.h"
#include "game/world_data.h"
#include "platform/libraries/system.h"

int16_t RANDOM_OWN_REGION(int16_t PLAYR) {
    int16_t T;
    do T = static_cast<int16_t>(RANDOM(MAX_REG) + 1);
    while (REGIONS[T].PLAYER != PLAYR);
    return T;
}

int16_t PROBE_FALLBACK(int16_t PLAYR, int16_t T) {
    if (T == 0 || REGIONS[T].PLAYER != PLAYR) return RANDOM_OWN_REGION(PLAYR);
    return T;
}

namespace {

// An edge region of a continent PLAYR was last found holding whole.
bool HELD_EDGE(int16_t PLAYR, int16_t T) { return EDGE_CONT[T] == 1 && CONTS[REG_CONTS[T]] == PLAYR; }
bool PURSUED(int16_t PLAYR, int16_t T) { return REG_CONTS[T] == PLAYERS[PLAYR].NEXT_CONT; }

// --- The probe over sets, for worlds whose five-steps visit every region once.
// The probe's tests read owners, continents and danger levels, never armies,
// so the regions that pass are known before it starts: the walk from K is a
// rotation of the sweep ranks (ai/region_cursor.h), and the first region to
// pass is the first of their ranks from K's.

// The sets below hold sweep ranks (bit k for the region of rank k).

// Those of `regions` (of PLAYR's) with a hostile link.
REGION_SET WITH_HOSTILE_LINK(REGION_SET regions) { return regions & HOLDINGS.BORDER_BY_RANK; }
// The edge regions of the continents PLAYR was last found holding whole.
REGION_SET HELD_EDGES(int16_t PLAYR) {
    // Seldom is a continent held whole: CONTS is first searched for the player
    // in one go.
    if (std::memchr(&CONTS[1], PLAYR, static_cast<std::size_t>(MAX_CONT)) == nullptr) return 0;
    REGION_SET held = 0;
    for (int16_t c = 1; c <= MAX_CONT; ++c)
        if (CONTS[c] == PLAYR) held |= WORLD_SETS.CONTINENT_BY_RANK[c];
    return held & WORLD_SETS.EDGE_BY_RANK;
}
REGION_SET PURSUED_REGIONS(int16_t PLAYR) { return WORLD_SETS.CONTINENT_BY_RANK[PLAYERS[PLAYR].NEXT_CONT]; }

REGION_SET STYLE_1_3_SET(int16_t PLAYR) {
    return WITH_HOSTILE_LINK(HOLDINGS.OWNED_BY_RANK[PLAYR] & (HELD_EDGES(PLAYR) | PURSUED_REGIONS(PLAYR)));
}
REGION_SET STYLE_2_SET(int16_t PLAYR) {
    const REGION_SET own = HOLDINGS.OWNED_BY_RANK[PLAYR];
    return (own & HELD_EDGES(PLAYR)) | WITH_HOSTILE_LINK(own & PURSUED_REGIONS(PLAYR));
}
REGION_SET STYLE_4_SET(int16_t PLAYR, int16_t TC) {
    REGION_SET found = 0;
    for (REGION_SET left = HOLDINGS.OWNED_BY_RANK[PLAYR] & WORLD_SETS.CONTINENT_BY_RANK[TC]; left != 0;
         left &= left - 1) {
        const int rank = std::countr_zero(left);
        const int16_t r = WORLD_SETS.REGION_AT_RANK[rank];
        if (EDGE_CONT[r] == 1 || REG_DANGER[r] == FRONT_LINE) found |= REGION_BIT(rank);
    }
    return found;
}
REGION_SET MEGAPOWER_SET(int16_t PLAYR) {
    REGION_SET found = 0;
    const REGION_SET megapower = HOLDINGS.OWNED[GAME.MEGAPOWER];
    for (REGION_SET left = HOLDINGS.OWNED_BY_RANK[PLAYR]; left != 0; left &= left - 1) {
        const int rank = std::countr_zero(left);
        if ((WORLD_SETS.NEIGHBOURS[WORLD_SETS.REGION_AT_RANK[rank]] & megapower) != 0) found |= REGION_BIT(rank);
    }
    return found;
}

// PLACEMENT_PROBE for a test that `passing` answers, with the same draw.
PROBE_RESULT PROBE_OVER(PROBE_FORM FORM, REGION_SET passing) {
    const int16_t K = RANDOM(MAX_REG);
    // The walk's steps 0..LAST: step j reaches index (K + 5j) mod MAX_REG,
    // whose sweep rank is K's plus j, and LAST is the step that passes the limit.
    const int LAST = (220 - K) / 5;
    const int TESTED = FORM == PROBE_FORM::LIMIT_FIRST ? LAST : LAST + 1;
    const int START_RANK = WORLD_SETS.SWEEP_RANK[K + 1];
    const REGION_SET ahead = passing & ~(REGION_BIT(START_RANK) - 1);
    if (passing != 0) {
        const int rank = std::countr_zero(ahead != 0 ? ahead : passing);
        const int step = rank >= START_RANK ? rank - START_RANK : rank + MAX_REG - START_RANK;
        if (step < TESTED) return {WORLD_SETS.REGION_AT_RANK[rank], true};
    }
    int last = START_RANK + LAST;
    while (last >= MAX_REG) last -= MAX_REG;
    return {WORLD_SETS.REGION_AT_RANK[last], false};
}

}  // namespace

bool STYLE_1_3_TEST(int16_t PLAYR, int16_t T) {
    // The counting of hostile links comes last: it is the dearest of the tests.
    return REGIONS[T].PLAYER == PLAYR && (HELD_EDGE(PLAYR, T) || PURSUED(PLAYR, T)) && HOSTILE(T) > 0;
}

bool STYLE_2_TEST(int16_t PLAYR, int16_t T) {
    return REGIONS[T].PLAYER == PLAYR && (HELD_EDGE(PLAYR, T) || (PURSUED(PLAYR, T) && HOSTILE(T) > 0));
}

bool STYLE_4_TEST(int16_t PLAYR, int16_t T, int16_t TC) {
    return REGIONS[T].PLAYER == PLAYR && (EDGE_CONT[T] == 1 || REG_DANGER[T] == FRONT_LINE) && REG_CONTS[T] == TC;
}

bool MEGAPOWER_TEST(int16_t PLAYR, int16_t T) {
    if (REGIONS[T].PLAYER != PLAYR) return false;
    for (int16_t i = 1; i <= NUM_LINKS[T]; ++i)
        if (REGIONS[LINKS[T][i]].PLAYER == GAME.MEGAPOWER) return true;
    return false;
}

namespace {

// Style 4 builds up in one continent: one time in four the best of all, else
// the best it has a foothold in (the best of all when it has none). The same
// draw whichever way the probe then walks the regions.
int16_t STYLE_4_CONTINENT(int16_t PLAYR) {
    if (RANDOM(4) == 1) return FIND_ABS_BEST_CONT(PLAYR);
    const int16_t TC = FIND_BEST_CONT(PLAYR);
    return TC == 0 ? FIND_ABS_BEST_CONT(PLAYR) : TC;
}

int16_t PLACEMENT_BY_SETS(int16_t PLAYR) {
    PROBE_RESULT probe;
    if (GAME.MEGAPOWER != 0 && GAME.MEGAPOWER != PLAYR && GAME.MEGA_COUNT == MEGA_DURATION) {
        probe = PROBE_OVER(PROBE_FORM::TEST_FIRST, MEGAPOWER_SET(PLAYR));
    } else {
        switch (GAME.PLAYER_ATTRIBS[PLAYR][ALLOCATION_STYLE]) {
        case 1:
        case 3: probe = PROBE_OVER(PROBE_FORM::LIMIT_FIRST, STYLE_1_3_SET(PLAYR)); break;
        case 2: probe = PROBE_OVER(PROBE_FORM::LIMIT_FIRST, STYLE_2_SET(PLAYR)); break;
        case 4: {
            const int16_t TC = STYLE_4_CONTINENT(PLAYR);
            probe = PROBE_OVER(PROBE_FORM::LIMIT_FIRST, STYLE_4_SET(PLAYR, TC));
            break;
        }
        default:
            break;
        }
    }
    return PROBE_FALLBACK(PLAYR, probe.T);
}

}  // namespace

int16_t CHOOSE_COMPUTER_PLACEMENT(int16_t PLAYR) {
    if (WORLD_SETS.SWEEP_VISITS_EACH_ONCE) return PLACEMENT_BY_SETS(PLAYR);
    PROBE_RESULT probe;
    if (GAME.MEGAPOWER != 0 && GAME.MEGAPOWER != PLAYR && GAME.MEGA_COUNT == MEGA_DURATION) {
        // In the round after a megapower is named, everyone else builds up against it.
        probe = PLACEMENT_PROBE(PROBE_FORM::TEST_FIRST, [&](int16_t T) { return MEGAPOWER_TEST(PLAYR, T); });
    } else {
        switch (GAME.PLAYER_ATTRIBS[PLAYR][ALLOCATION_STYLE]) {
        case 1:
        case 3:
            probe = PLACEMENT_PROBE(PROBE_FORM::LIMIT_FIRST, [&](int16_t T) { return STYLE_1_3_TEST(PLAYR, T); });
            break;
        case 2:
            probe = PLACEMENT_PROBE(PROBE_FORM::LIMIT_FIRST, [&](int16_t T) { return STYLE_2_TEST(PLAYR, T); });
            break;
        case 4: {
            const int16_t TC = STYLE_4_CONTINENT(PLAYR);
            probe = PLACEMENT_PROBE(PROBE_FORM::LIMIT_FIRST, [&](int16_t T) { return STYLE_4_TEST(PLAYR, T, TC); });
            break;
        }
        default:
            break;
        }
    }
    return PROBE_FALLBACK(PLAYR, probe.T);
}

int16_t CHOOSE_COMPUTER_INITIAL_REGION(int16_t PLAYR) {
    VERIFY_HOLDINGS("CHOOSE_COMPUTER_INITIAL_REGION");
    const bool by_sets = WORLD_SETS.SWEEP_VISITS_EACH_ONCE;
    switch (GAME.PLAYER_ATTRIBS[PLAYR][INIT_ALLOCATION_STYLE]) {
    case 1:
    case 3: {
        const PROBE_RESULT probe =
            by_sets ? PROBE_OVER(PROBE_FORM::LIMIT_FIRST, STYLE_1_3_SET(PLAYR))
                    : PLACEMENT_PROBE(PROBE_FORM::LIMIT_FIRST, [&](int16_t T) { return STYLE_1_3_TEST(PLAYR, T); });
        return PROBE_FALLBACK(PLAYR, probe.T);
    }
    case 2:
    case 4: {
        const PROBE_RESULT probe =
            by_sets ? PROBE_OVER(PROBE_FORM::LIMIT_FIRST, STYLE_2_SET(PLAYR))
                    : PLACEMENT_PROBE(PROBE_FORM::LIMIT_FIRST, [&](int16_t T) { return STYLE_2_TEST(PLAYR, T); });
        // A continent where others stand with more than 9 armies is not worth building on.
        if (probe.PASSED) {
            const int16_t c = REG_CONTS[probe.T];
            if (TOTAL_CONTS[c] <= OWN_IN_CONT(PLAYR, c) + 9) return probe.T;
        }
        return RANDOM_OWN_REGION(PLAYR);
    }
    default:
        return RANDOM_OWN_REGION(PLAYR);
    }
}
