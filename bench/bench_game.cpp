// A whole 10-player computer-only game on the built-in world with the map
// screen drawn on the headless machine (the rules alone: bench/rules/).
#include "bench/seeded_games.h"
#include "display/map_view.h"

namespace {

void BM_GAME_WITH_MAP_SCREEN(benchmark::State& state) { seeded_games::PLAY_SEEDED_GAMES(state, MAP_SCREEN_VIEW); }

BENCHMARK(BM_GAME_WITH_MAP_SCREEN)->Iterations(1)->Repetitions(seeded_games::GAMES)->Unit(benchmark::kMillisecond);

}  // namespace
