#include "game/trace.h"

#include <cstdio>

#include "game/world_data.h"

namespace {

std::FILE* TRACE_FILE = nullptr;
TURN_WATCHER WATCHER = nullptr;

void ADD(std::string& line, int32_t value) {
    if (!line.empty()) line += ' ';
    line += std::to_string(value);
}

}  // namespace

bool TRACE_OPEN(const std::string& path) {
    TRACE_CLOSE();
    TRACE_FILE = std::fopen(path.c_str(), "w");
    return TRACE_FILE != nullptr;
}

std::string TRACE_LINE(int16_t player) {
    std::string line;
    ADD(line, GAME.TURN);
    ADD(line, player);
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        ADD(line, REGIONS[r].PLAYER);
        ADD(line, REGIONS[r].ARMIES);
    }
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
        for (int16_t k = 1; k <= 3; ++k) ADD(line, PLAYERS[p].CARD_ARRAY[k]);
    ADD(line, GAME.MEGAPOWER);
    ADD(line, GAME.MEGA_COUNT);
    return line;
}

void TRACE_TURN(int16_t player) {
    if (TRACE_FILE != nullptr) {
        const std::string line = TRACE_LINE(player) + '\n';
        std::fputs(line.c_str(), TRACE_FILE);
        // Each line is complete on disk, so a run that ends abruptly keeps its trace.
        std::fflush(TRACE_FILE);
    }
    if (WATCHER != nullptr) WATCHER(player);
}

void TRACE_CLOSE() {
    if (TRACE_FILE == nullptr) return;
    std::fclose(TRACE_FILE);
    TRACE_FILE = nullptr;
}

void SET_TURN_WATCHER(TURN_WATCHER watcher) { WATCHER = watcher; }
