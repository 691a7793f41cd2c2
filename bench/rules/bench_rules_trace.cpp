// What the turn trace costs: a line written after a 10-player turn, buffered as
// the trace writes it and, for comparison, flushed to the file after every line
// as it once was; and a whole seeded game with the trace written.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/trace.h"
#include "game/computer_game.h"
#include "game/world_data.h"

namespace {

std::string TRACE_PATH() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/velmoria_bench_trace.txt";
}

// A 10-player position on the built-in world, every region held.
void TEN_PLAYER_POSITION() {
    SETUP_COMPUTER_GAME(COMPUTER_GAME{10, 1, false, 0, 0});
    for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {static_cast<int16_t>(r * 37 % 999 + 1), static_cast<int16_t>(r % 10 + 1)};
    GAME.TURN = 123;
}

void BM_TRACE_TURN(benchmark::State& state) {
    TEN_PLAYER_POSITION();
    if (!TRACE_OPEN(TRACE_PATH())) state.SkipWithError("cannot write the trace");
    for (auto _ : state) TRACE_TURN(3);
    TRACE_CLOSE();
    std::remove(TRACE_PATH().c_str());
}
BENCHMARK(BM_TRACE_TURN);

// The trace as it was: the line built field by field in a string, written and
// flushed on its own.
void ADD(std::string& line, int32_t value) {
    if (!line.empty()) line += ' ';
    line += std::to_string(value);
}
std::string REFERENCE_TRACE_LINE(int16_t player) {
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

void BM_TRACE_TURN_FLUSHED_EACH_LINE(benchmark::State& state) {
    TEN_PLAYER_POSITION();
    if (REFERENCE_TRACE_LINE(3) != TRACE_LINE(3)) state.SkipWithError("the reference writes another line");
    std::FILE* file = std::fopen(TRACE_PATH().c_str(), "w");
    if (file == nullptr) state.SkipWithError("cannot write the trace");
    for (auto _ : state) {
        const std::string line = REFERENCE_TRACE_LINE(3) + '\n';
        std::fputs(line.c_str(), file);
        std::fflush(file);
    }
    std::fclose(file);
    std::remove(TRACE_PATH().c_str());
}
BENCHMARK(BM_TRACE_TURN_FLUSHED_EACH_LINE);

// The rules-only games of bench_rules_game.cpp with the trace written:
// set against BM_GAME_RULES_ONLY, the difference is the trace's cost per turn.
void BM_GAME_RULES_ONLY_TRACED(benchmark::State& state) {
    static bool in_run_dir = chdir(VELMORIA_RUN_DIR) == 0;
    if (!in_run_dir) state.SkipWithError("cannot enter the run directory");
    static uint32_t seed = 1;
    COMPUTER_GAME_RESULT outcome;
    for (auto _ : state) {
        if (!TRACE_OPEN(TRACE_PATH())) state.SkipWithError("cannot write the trace");
        outcome = PLAY_COMPUTER_GAME(COMPUTER_GAME{10, seed, false, 0, 2000}, NO_VIEW);
        TRACE_CLOSE();
    }
    ++seed;
    std::remove(TRACE_PATH().c_str());
    state.counters["turns"] = outcome.TURNS;
    state.counters["time_per_turn"] =
        benchmark::Counter(outcome.TURNS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GAME_RULES_ONLY_TRACED)->Iterations(1)->Repetitions(25)->Unit(benchmark::kMillisecond);

}  // namespace
