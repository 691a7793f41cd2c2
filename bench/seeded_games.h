#pragma once
// Seeded computer-only games for the benchmarks: each repetition plays one
// seeded 10-player game on the built-in world; the median over the repetitions
// is the time per game. Counters: rounds and turns of the game, time per turn,
// and whether the game was stopped at the round limit.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "game/computer_game.h"
#include "game/view.h"
#include "game/world_data.h"

namespace seeded_games {

// Far above an ordinary game's length; a stalemate is stopped here.
constexpr int16_t BENCH_ROUND_LIMIT = 2000;
constexpr int GAMES = 25;

inline void PLAY_SEEDED_GAMES(benchmark::State& state, const GAME_VIEW& view) {
    static bool in_run_dir = chdir(VELMORIA_RUN_DIR) == 0;
    if (!in_run_dir) state.SkipWithError("cannot enter the run directory");
    // Each view plays its own run of seeds, so both play the same games.
    static uint32_t next_seed[2] = {1, 1};
    uint32_t& seed = next_seed[&view == &NO_VIEW ? 0 : 1];
    COMPUTER_GAME_RESULT outcome;
    for (auto _ : state) {
        const COMPUTER_GAME game{10, seed, false, 0, BENCH_ROUND_LIMIT};
        outcome = PLAY_COMPUTER_GAME(game, view);
        benchmark::ClobberMemory();  // the game state the game left counts as used
    }
    ++seed;
    state.counters["rounds"] = outcome.ROUNDS;
    state.counters["turns"] = outcome.TURNS;
    state.counters["time_per_turn"] =
        benchmark::Counter(outcome.TURNS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["at_round_limit"] = outcome.HIT_ROUND_LIMIT ? 1 : 0;
}

}  // namespace seeded_games
