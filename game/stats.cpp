/*
 * Derives continent statistics, continent bonuses and the dominant player from the running counts
 * in HOLDINGS and PLAYERS. STATS copies the counts into the statistics globals, while the
 * ownership queries intersect region bit sets and so see the current position.
 */
#include "game/stats.h"

#include <bit>

#include "game/threat.h"
#include "game/world_data.h"
#include "platform/libraries/system.h"

void STATS() { AVERAGE_PER_CONT(); }

void AVERAGE_PER_CONT() {
    // The counts as they stand now, kept by every change of a region; the
    // statistics are these counts as they stood at the start of the turn.
    TOTAL_CONTS = HOLDINGS.CONT_ARMIES;
    PROFILE_CONTS = HOLDINGS.PROFILE;
    AVERAGE_CONTS.fill(0);
    for (int16_t c = 1; c <= MAX_CONT; ++c) AVERAGE_CONTS[c] = static_cast<int16_t>(TOTAL_CONTS[c] / CONT_SIZES[c]);
}

void INIT_STATS() {
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p) PLAYERS[p].NEXT_CONT = static_cast<uint8_t>(FIND_BEST_CONT(p));
}

int16_t OWN_IN_CONT(int16_t PLAYR, int16_t CONT) {
    int16_t armies = 0;
    // Clearing the lowest set bit each pass visits every owned region once; the bit's number is
    // its index in REGIONS.
    for (REGION_SET own = HOLDINGS.OWNED[PLAYR] & WORLD_SETS.CONTINENT[CONT]; own != 0; own &= own - 1)
        armies = static_cast<int16_t>(armies + REGIONS[std::countr_zero(own)].ARMIES);
    return armies;
}

int16_t PERCENT_HELD(int16_t PLAYR, int16_t CONT) {
    const int16_t held = static_cast<int16_t>(COUNT_REGIONS(HOLDINGS.OWNED[PLAYR] & WORLD_SETS.CONTINENT[CONT]));
    // A single region is no hold on a continent, so a one-region continent never reads 100.
    if (held > 1) return static_cast<int16_t>(held * 100 / CONT_SIZES[CONT]);
    return 0;
}

int16_t ARMY_CONT_ALLOCATION(int16_t PLAYR) {
    const REGION_SET others = ~HOLDINGS.OWNED[PLAYR];
    int16_t bonus = 0;
    for (int16_t c = 1; c <= MAX_CONT; ++c) {
        const REGION_SET cont = WORLD_SETS.CONTINENT[c];
        // A continent without regions would otherwise pass as fully owned. Skipped continents keep
        // their CONTS entry.
        if (cont == 0 || (cont & others) != 0) continue;
        CONTS[c] = static_cast<uint8_t>(PLAYR);
        bonus = static_cast<int16_t>(bonus + CONT_VALUE[c]);
    }
    return bonus;
}

int16_t CHECK_FOR_MEGAPOWER() {
    int32_t TOT_A = 0;
    int16_t LIVE_COUNT = 0;
    for (int16_t i = 1; i <= GAME.NUM_PLAYERS; ++i) {
        TOT_A += PLAYERS[i].ARMIES;
        if (PLAYERS[i].REGS > 0) ++LIVE_COUNT;
    }
    if (LIVE_COUNT <= 2) return 0;

    // The level is a percentage that falls as more players live: four give 190..209 / 4, or
    // 47..52, and six give 220..239 / 6, or 36..39.
    const int16_t MEGAPOWER_LEVEL = LIVE_COUNT > 5 ? static_cast<int16_t>((220 + RANDOM(20)) / LIVE_COUNT)
                                                   : static_cast<int16_t>((190 + RANDOM(20)) / LIVE_COUNT);
    int16_t R_CNT = 0, A_CNT = 0, MP_R = 0, MP_A = 0;
    for (int16_t i = 1; i <= GAME.NUM_PLAYERS; ++i) {
        if (PLAYERS[i].REGS * 100 / MAX_REG >= MEGAPOWER_LEVEL) {
            MP_R = i;
            ++R_CNT;
        }
        if (PLAYERS[i].ARMIES * 100 / TOT_A >= MEGAPOWER_LEVEL) {
            MP_A = i;
            ++A_CNT;
        }
    }
    if (R_CNT == 0) return A_CNT == 0 ? 0 : MP_A;
    // A sole leader in regions is returned unless the army level was reached by someone else or by
    // several players.
    if (R_CNT == 1) {
        if (A_CNT == 0) return MP_R;
        if (A_CNT == 1) return MP_R == MP_A ? MP_R : 0;
    }
    return 0;
}
