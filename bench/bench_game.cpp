// A whole 10-player computer-only game on the built-in world: once with the map
// screen drawn on the headless machine, once with the rules alone (NO_VIEW).
// Each repetition plays one seeded game; the median over the repetitions is the
// time per game. Counters: rounds and turns of the game, time per turn, and
// whether the game was stopped at the round limit.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "display/map_view.h"
#include "game/computer_game.h"
#include "game/world_data.h"

namespace {

// Far above an ordinary game's length; a stalemate is stopped here.
constexpr int16_t BENCH_ROUND_LIMIT = 2000;
constexpr int GAMES = 25;

void PLAY_SEEDED_GAMES(benchmark::State& state, const GAME_VIEW& view) {
    static bool in_run_dir = chdir(VELMORIA_RUN_DIR) == 0;
    if (!in_run_dir) state.SkipWithError("cannot enter the run directory");
    static uint32_t next_seed[2] = {1, 1};
    uint32_t& seed = next_seed[&view == &NO_VIEW ? 0 : 1];
    COMPUTER_GAME_RESULT outcome;
    for (auto _ : state) {
        const COMPUTER_GAME game{10, seed, false, 0, BENCH_ROUND_LIMIT};
        outcome = PLAY_COMPUTER_GAME(game, view);
        benchmark::DoNotOptimize(REGIONS);
    }
    ++seed;
    state.counters["rounds"] = outcome.ROUNDS;
    state.counters["turns"] = outcome.TURNS;
    state.counters["time_per_turn"] =
        benchmark::Counter(outcome.TURNS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["at_round_limit"] = outcome.HIT_ROUND_LIMIT ? 1 : 0;
}

void BM_GAME_WITH_MAP_SCREEN(benchmark::State& state) { PLAY_SEEDED_GAMES(state, MAP_SCREEN_VIEW); }
void BM_GAME_RULES_ONLY(benchmark::State& state) { PLAY_SEEDED_GAMES(state, NO_VIEW); }

BENCHMARK(BM_GAME_WITH_MAP_SCREEN)->Iterations(1)->Repetitions(GAMES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GAME_RULES_ONLY)->Iterations(1)->Repetitions(GAMES)->Unit(benchmark::kMillisecond);

}  // namespace
