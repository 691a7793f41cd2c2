// A whole 10-player computer-only game on the built-in world with the map
// screen drawn on the headless machine, and beside it the rules alone (which
// bench/rules/ also measures, in a program that links the rules library alone).
#include "bench/seeded_games.h"
#include "display/map_view.h"

namespace {

void BM_GAME_WITH_MAP_SCREEN(benchmark::State& state) { seeded_games::PLAY_SEEDED_GAMES(state, MAP_SCREEN_VIEW); }
// The same games with the rules alone, in the same run, for the display's share:
// the map screen's time per turn over this one.
void BM_GAME_RULES_ONLY(benchmark::State& state) { seeded_games::PLAY_SEEDED_GAMES(state, NO_VIEW); }

BENCHMARK(BM_GAME_WITH_MAP_SCREEN)->Iterations(1)->Repetitions(seeded_games::GAMES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GAME_RULES_ONLY)->Iterations(1)->Repetitions(seeded_games::GAMES)->Unit(benchmark::kMillisecond);

}  // namespace
