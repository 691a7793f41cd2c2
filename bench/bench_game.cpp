// A whole 10-player computer-only game on the built-in world with the map
// screen drawn on the headless machine, and beside it the rules alone (which
// bench/rules/ also measures, in a program that links the rules library alone).
#include <chrono>

#include "bench/seeded_games.h"
#include "display/map_view.h"

namespace {

void BM_GAME_WITH_MAP_SCREEN(benchmark::State& state) { seeded_games::PLAY_SEEDED_GAMES(state, MAP_SCREEN_VIEW); }
// The same games with the rules alone, in the same run, for the display's share:
// the map screen's time per turn over this one.
void BM_GAME_RULES_ONLY(benchmark::State& state) { seeded_games::PLAY_SEEDED_GAMES(state, NO_VIEW); }

// The display's share in one figure: each seed played with the rules alone and
// then with the map screen, one after the other, so that both meet the same load
// of a shared machine. `map_screen_over_rules` is the map-screen game's time over
// the rules' time, summed over the games of the run, and `extra_per_turn` the
// map screen's own cost: the difference of the two times over the turns played.
void BM_MAP_SCREEN_OVER_RULES(benchmark::State& state) {
    static bool in_run_dir = chdir(VELMORIA_RUN_DIR) == 0;
    if (!in_run_dir) state.SkipWithError("cannot enter the run directory");
    using CLOCK = std::chrono::steady_clock;
    CLOCK::duration rules{}, map_screen{};
    uint32_t seed = 1;
    double turns = 0;
    for (auto _ : state) {
        const COMPUTER_GAME game{10, seed++, false, 0, seeded_games::BENCH_ROUND_LIMIT};
        const auto start = CLOCK::now();
        turns += PLAY_COMPUTER_GAME(game, NO_VIEW).TURNS;
        const auto middle = CLOCK::now();
        PLAY_COMPUTER_GAME(game, MAP_SCREEN_VIEW);
        const auto end = CLOCK::now();
        rules += middle - start;
        map_screen += end - middle;
        benchmark::ClobberMemory();
    }
    state.counters["map_screen_over_rules"] =
        std::chrono::duration<double>(map_screen).count() / std::chrono::duration<double>(rules).count();
    state.counters["extra_per_turn_ns"] = std::chrono::duration<double, std::nano>(map_screen - rules).count() / turns;
}

BENCHMARK(BM_GAME_WITH_MAP_SCREEN)->Iterations(1)->Repetitions(seeded_games::GAMES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GAME_RULES_ONLY)->Iterations(1)->Repetitions(seeded_games::GAMES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MAP_SCREEN_OVER_RULES)->Iterations(seeded_games::GAMES)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
