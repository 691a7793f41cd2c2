#include "ai/placement.h"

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

int16_t CHOOSE_COMPUTER_PLACEMENT(int16_t PLAYR) {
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
            int16_t TC;
            if (RANDOM(4) == 1) {
                TC = FIND_ABS_BEST_CONT(PLAYR);
            } else {
                TC = FIND_BEST_CONT(PLAYR);
                if (TC == 0) TC = FIND_ABS_BEST_CONT(PLAYR);
            }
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
    switch (GAME.PLAYER_ATTRIBS[PLAYR][INIT_ALLOCATION_STYLE]) {
    case 1:
    case 3: {
        const PROBE_RESULT probe =
            PLACEMENT_PROBE(PROBE_FORM::LIMIT_FIRST, [&](int16_t T) { return STYLE_1_3_TEST(PLAYR, T); });
        return PROBE_FALLBACK(PLAYR, probe.T);
    }
    case 2:
    case 4: {
        const PROBE_RESULT probe =
            PLACEMENT_PROBE(PROBE_FORM::LIMIT_FIRST, [&](int16_t T) { return STYLE_2_TEST(PLAYR, T); });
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
