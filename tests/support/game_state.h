#pragma once
// Small helpers for tests that set up a game by hand: a region changing hands
// with the players' counts kept in step, and the world in the tables as a file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/world_data.h"
#include "game/world_file.h"
#include "tests/support/scratch_dir.h"

// Writes the world now in the tables as a world file.
inline void WRITE_CURRENT_WORLD(const std::string& name) {
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(CURRENT_WORLD_RECORD(), bytes);
    WRITE_BYTES(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Puts region r in player p's hands with `armies` armies, keeping PLAYERS in step.
inline void SET_REGION(int16_t r, int16_t p, int16_t armies) {
    REG_REC& reg = REGIONS[r];
    if (reg.PLAYER != 0) {
        PLAYERS[reg.PLAYER].REGS--;
        PLAYERS[reg.PLAYER].ARMIES -= reg.ARMIES;
    }
    reg.PLAYER = armies > 0 ? p : 0;
    reg.ARMIES = armies > 0 ? armies : 0;
    if (reg.PLAYER != 0) {
        PLAYERS[p].REGS++;
        PLAYERS[p].ARMIES += armies;
    }
    RECOUNT_HOLDINGS();
}

