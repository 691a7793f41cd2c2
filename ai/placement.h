#pragma once
// Where a computer player puts an army: by its placement style as
// reinforcement, by its initial placement style at the deal. Both choose with
// the placement probe and the style tests.
#include <cstdint>

#include "game/world_data.h"
#include "platform/libraries/system.h"

// The region of PLAYR's for one reinforcement army (ALLOCATE_PLAYER_ARMYS).
int16_t CHOOSE_COMPUTER_PLACEMENT(int16_t PLAYR);
// The region of PLAYR's for one starting army (INIT_PLAYER_ARMIES).
int16_t CHOOSE_COMPUTER_INITIAL_REGION(int16_t PLAYR);

// The placement probe: a walk in steps of 5 from a random start, looking for a
// region that passes a test. The limit-first form (the placement styles) stops
// at the limit before testing the region it has just reached; the test-first
// form (megapower containment) tests it first.
enum class PROBE_FORM { LIMIT_FIRST, TEST_FIRST };
struct PROBE_RESULT {
    int16_t T = 0;        // the last region the walk reached, 0 if none
    bool PASSED = false;  // T passed the test
};
template <typename TEST>
PROBE_RESULT PLACEMENT_PROBE(PROBE_FORM FORM, TEST PASSES) {
    PROBE_RESULT probe;
    int16_t K = RANDOM(MAX_REG);
    // K mod MAX_REG, kept by subtraction: K starts below MAX_REG and grows by five.
    int16_t WRAPPED = K;
    for (;;) {
        probe.T = static_cast<int16_t>(WRAPPED + 1);
        K = static_cast<int16_t>(K + 5);
        WRAPPED = static_cast<int16_t>(WRAPPED + 5);
        while (WRAPPED >= MAX_REG) WRAPPED = static_cast<int16_t>(WRAPPED - MAX_REG);
        if (FORM == PROBE_FORM::LIMIT_FIRST && K > 220) return probe;
        probe.PASSED = PASSES(probe.T);
        if (probe.PASSED || K > 220) return probe;
    }
}
// The probe's fallback: T itself when PLAYR owns it, whether or not it passed,
// else a random region of PLAYR's.
int16_t PROBE_FALLBACK(int16_t PLAYR, int16_t T);
// Draws regions until one belongs to PLAYR (who must own at least one).
int16_t RANDOM_OWN_REGION(int16_t PLAYR);

// The style tests for a candidate region T of player PLAYR.
bool STYLE_1_3_TEST(int16_t PLAYR, int16_t T);
bool STYLE_2_TEST(int16_t PLAYR, int16_t T);
bool STYLE_4_TEST(int16_t PLAYR, int16_t T, int16_t TC);
bool MEGAPOWER_TEST(int16_t PLAYR, int16_t T);
