// The rules alone (NO_VIEW) per turn, at 2, 4, 6, 8 and 10 players: each
// iteration plays the next of the same seeded computer-only games on the
// built-in world, and time_per_turn is the whole run's time over its turns.
// This file uses nothing but the computer-only games of game/computer_game.h,
// so that bench/side-by-side can build it against an older tree as well.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>

#include "game/computer_game.h"
#include "game/view.h"

namespace {

constexpr int GAMES = 25;

void BM_RULES_PER_TURN(benchmark::State& state) {
    static bool in_run_dir = chdir(VELMORIA_RUN_DIR) == 0;
    if (!in_run_dir) state.SkipWithError("cannot enter the run directory");
    const auto players = static_cast<int16_t>(state.range(0));
    uint32_t seed = 1;
    int64_t turns = 0;
    for (auto _ : state) {
        const COMPUTER_GAME_RESULT outcome = PLAY_COMPUTER_GAME(COMPUTER_GAME{players, seed++, false, 0, 2000}, NO_VIEW);
        turns += outcome.TURNS;
        benchmark::ClobberMemory();
    }
    state.counters["turns"] = static_cast<double>(turns);
    state.counters["time_per_turn"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RULES_PER_TURN)
    ->ArgName("players")
    ->DenseRange(2, 10, 2)
    ->Iterations(GAMES)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
