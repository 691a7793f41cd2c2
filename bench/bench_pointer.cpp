// The cost of a click on the map: identifying the region under the pointer,
// at a seed point (one probe) and where seven probes find nothing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>

#include "display/map_screen.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "platform/libraries/graph.h"
#include "platform/machine/machine.h"

namespace {

void TWO_PLAYER_MAP() {
    MACHINE_RESET();
    INSTALL_BUILT_IN_WORLD();
    // The map picture is read only from the current directory.
    if (chdir(VELMORIA_RUN_DIR) != 0) std::abort();
    MAP_FILE_NAME = "world90.map";
    USING_MOUSE = false;  // no icon bar: the probes do not need it
    GAME = GAME_DATA_REC{};
    GAME.LEVEL = 1;
    GAME.NUM_PLAYERS = 2;
    PLAYERS = PLAYER_REC_ARRAY{};
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const int16_t p = static_cast<int16_t>(r % 2 + 1);
        REGIONS[r] = {static_cast<int16_t>(r % 9 + 1), p};
        PLAYERS[p].REGS++;
        PLAYERS[p].ARMIES += REGIONS[r].ARMIES;
    }
    REDRAW_MAP();
}

// China, the largest region, clicked at its seed point.
void BM_IDENTIFY_REGION_AT_SEED(benchmark::State& state) {
    TWO_PLAYER_MAP();
    for (auto _ : state) benchmark::DoNotOptimize(IDENTIFY_REGION(POS[39][1], POS[39][2]));
}
BENCHMARK(BM_IDENTIFY_REGION_AT_SEED)->Unit(benchmark::kMicrosecond);

// A land pixel near China that seven probes do not find: the most probes a
// click can cost, fourteen fills of the regions nearest to it, and a beep.
void BM_IDENTIFY_REGION_SEVEN_PROBES(benchmark::State& state) {
    TWO_PLAYER_MAP();
    int16_t x = static_cast<int16_t>(POS[39][1]), y = static_cast<int16_t>(POS[39][2]);
    uint16_t found = 0;
    for (int16_t dx = 0; dx < 80 && found == 0; ++dx) {
        for (int16_t dy = -40; dy <= 40 && found == 0; ++dy) {
            const auto px = static_cast<int16_t>(POS[39][1] + dx), py = static_cast<int16_t>(POS[39][2] + dy);
            if (GETPIXEL(px, py) == OUTLINE_COLOUR || GETPIXEL(px, py) == SEA_COLOUR) continue;
            if (IDENTIFY_REGION(static_cast<uint16_t>(px), static_cast<uint16_t>(py)) == 0) {
                x = px, y = py, found = 1;
            }
        }
    }
    if (found == 0) state.SkipWithError("no land pixel beyond seven probes");
    for (auto _ : state) benchmark::DoNotOptimize(IDENTIFY_REGION(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
}
BENCHMARK(BM_IDENTIFY_REGION_SEVEN_PROBES)->Unit(benchmark::kMicrosecond);

}  // namespace
