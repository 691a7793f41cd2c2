// The map screen's drawing costs: a whole rebuild, the refresh after a conquest,
// and a flood fill set against writing the same pixels directly.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/figures.h"
#include "display/map_screen.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "platform/libraries/graph.h"
#include "platform/machine/machine.h"

namespace {

void TEN_PLAYER_GAME() {
    MACHINE_RESET();
    INSTALL_BUILT_IN_WORLD();
    // The map picture is read only from the current directory.
    if (chdir(VELMORIA_RUN_DIR) != 0) std::abort();
    MAP_FILE_NAME = "world90.map";
    USING_MOUSE = false;
    GAME = GAME_DATA_REC{};
    GAME.LEVEL = 1;
    GAME.NUM_PLAYERS = 10;
    PLAYERS = PLAYER_REC_ARRAY{};
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const int16_t p = static_cast<int16_t>((r - 1) % 10 + 1);
        REGIONS[r] = {static_cast<int16_t>(r % 7 + 2), p};
        PLAYERS[p].REGS++;
        PLAYERS[p].ARMIES += REGIONS[r].ARMIES;
    }
}

void BM_REDRAW_MAP(benchmark::State& state) {
    TEN_PLAYER_GAME();
    for (auto _ : state) REDRAW_MAP();
}
BENCHMARK(BM_REDRAW_MAP)->Unit(benchmark::kMicrosecond);

// China, the largest region, changes hands back and forth.
void BM_COLOUR_MAP_REGIONS_AFTER_CONQUEST(benchmark::State& state) {
    TEN_PLAYER_GAME();
    REDRAW_MAP();
    constexpr int16_t CHINA = 39;
    for (auto _ : state) {
        REGIONS[CHINA].PLAYER = REGIONS[CHINA].PLAYER == 1 ? 2 : 1;
        COLOUR_MAP_REGIONS();
    }
}
BENCHMARK(BM_COLOUR_MAP_REGIONS_AFTER_CONQUEST)->Unit(benchmark::kMicrosecond);

// Every figure of the map changes (two numbers in turn, one and three digits),
// so each is taken off and drawn again over its region and, for the wide one,
// over the outlines its box reaches.
void BM_UPDATE_MAP_FIGURES_ALL_CHANGED(benchmark::State& state) {
    TEN_PLAYER_GAME();
    REDRAW_MAP();
    int16_t value = 7;
    for (auto _ : state) {
        value = value == 7 ? 888 : 7;
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r].ARMIES = value;
        UPDATE_MAP_FIGURES();
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
}
BENCHMARK(BM_UPDATE_MAP_FIGURES_ALL_CHANGED)->Unit(benchmark::kMicrosecond);

// The pixels of China, found once by filling it with a marker colour.
std::vector<int> CHINA_PIXELS() {
    TEN_PLAYER_GAME();
    REDRAW_MAP();
    const auto before = MACHINE.FRAMEBUFFER;
    COLOUR_REGION(39, 13);
    std::vector<int> pixels;
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i)
        if (MACHINE.FRAMEBUFFER[i] == 13 && before[i] != 13) pixels.push_back(i);
    return pixels;
}

// The runs the pixels of China make, row by row.
struct PIXEL_RUN {
    int start, length;
};
std::vector<PIXEL_RUN> RUNS_OF(const std::vector<int>& pixels) {
    std::vector<PIXEL_RUN> runs;
    for (int i : pixels) {
        if (!runs.empty() && runs.back().start + runs.back().length == i && i % SCREEN_WIDTH != 0)
            ++runs.back().length;
        else
            runs.push_back({i, 1});
    }
    return runs;
}

// China refilled in one colour and then another, as when it changes hands: the
// fill over the runs it remembers, and the ordinary fill that finds them afresh.
template <void (*FILL)(int16_t, int16_t, uint16_t)>
void CHINA_REFILLED(benchmark::State& state) {
    const std::vector<int> pixels = CHINA_PIXELS();
    uint16_t colour = 2;
    for (auto _ : state) {
        colour = colour == 2 ? 3 : 2;
        SETFILLSTYLE(SOLIDFILL, colour);
        FILL(static_cast<int16_t>(POS[39][1]), static_cast<int16_t>(POS[39][2]), 0);
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
    state.counters["pixels"] = static_cast<double>(pixels.size());
    state.counters["runs"] = static_cast<double>(RUNS_OF(pixels).size());
}
void BM_FLOODFILL_ONE_REGION(benchmark::State& state) { CHINA_REFILLED<FLOODFILL>(state); }
void BM_FLOODFILL_BY_SCAN_ONE_REGION(benchmark::State& state) { CHINA_REFILLED<FLOODFILL_BY_SCAN>(state); }
BENCHMARK(BM_FLOODFILL_ONE_REGION)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FLOODFILL_BY_SCAN_ONE_REGION)->Unit(benchmark::kMicrosecond);

// The floor: the same runs written with memset, straight into the framebuffer.
void BM_MEMSET_RUNS_ONE_REGION(benchmark::State& state) {
    const std::vector<int> pixels = CHINA_PIXELS();
    const std::vector<PIXEL_RUN> runs = RUNS_OF(pixels);
    uint8_t colour = 2;
    for (auto _ : state) {
        colour = colour == 2 ? 3 : 2;
        for (const PIXEL_RUN& run : runs)
            std::memset(MACHINE.FRAMEBUFFER.data() + run.start, colour, static_cast<std::size_t>(run.length));
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
    state.counters["pixels"] = static_cast<double>(pixels.size());
    state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_MEMSET_RUNS_ONE_REGION)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A refresh in which nothing changed: every region keeps its colour and figure.
void BM_COLOUR_MAP_REGIONS_UNCHANGED(benchmark::State& state) {
    TEN_PLAYER_GAME();
    REDRAW_MAP();
    for (auto _ : state) COLOUR_MAP_REGIONS();
}
BENCHMARK(BM_COLOUR_MAP_REGIONS_UNCHANGED);

}  // namespace

namespace {

// One player's status field redrawn, as after each of his attacks.
void BM_DISPLAY_PLAYER_STATS(benchmark::State& state) {
    TEN_PLAYER_GAME();
    REDRAW_MAP();
    PLAYERS[3].CARD_ARRAY[1] = 2;
    for (auto _ : state) DISPLAY_PLAYER_STATS(3);
}
BENCHMARK(BM_DISPLAY_PLAYER_STATS);

}  // namespace
