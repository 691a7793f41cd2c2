/*
 * Recounts each player's regions and armies from REGIONS and compares them with the running totals
 * in PLAYERS, returning a description of the first mismatch. It changes no game state, so it can
 * be called between turns.
 */
#pragma once
// The invariants between REGIONS and PLAYERS, checked independently of the game.
#include <string>

#include "game/world_data.h"

// An empty string when they hold, else what is wrong.
inline std::string INVARIANT_FAULT() {
    // Wider than 16 bits because 42 regions of 999 armies already make 41958.
    ARRAY_1<int32_t, ABS_MAX_PLAYER> armies{};
    ARRAY_1<int16_t, ABS_MAX_PLAYER> regs{};
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const REG_REC& reg = REGIONS[r];
        if ((reg.PLAYER != 0) != (reg.ARMIES > 0))
            return "region " + std::to_string(r) + " owner " + std::to_string(reg.PLAYER) + " armies " +
                   std::to_string(reg.ARMIES);
        if (reg.ARMIES > 999) return "region " + std::to_string(r) + " above 999";
        // Must come before the tallies below, which use the owner as an index.
        if (reg.PLAYER < 0 || reg.PLAYER > GAME.NUM_PLAYERS) return "region " + std::to_string(r) + " bad owner";
        if (reg.PLAYER == 0) continue;
        ++regs[reg.PLAYER];
        armies[reg.PLAYER] += reg.ARMIES;
    }
    // Goes past GAME.NUM_PLAYERS on purpose: players outside the game must have zero totals.
    for (int16_t p = 1; p <= ABS_MAX_PLAYER; ++p)
        if (PLAYERS[p].REGS != regs[p] || PLAYERS[p].ARMIES != armies[p])
            return "player " + std::to_string(p) + " counts " + std::to_string(PLAYERS[p].REGS) + "/" +
                   std::to_string(PLAYERS[p].ARMIES) + " but holds " + std::to_string(regs[p]) + "/" +
                   std::to_string(armies[p]);
    return {};
}

