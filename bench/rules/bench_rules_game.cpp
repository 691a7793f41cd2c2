// A whole 10-player computer-only game on the built-in world with the rules
// alone (NO_VIEW): this program links the rules library and nothing above it.
#include "bench/seeded_games.h"

namespace {

void BM_GAME_RULES_ONLY(benchmark::State& state) { seeded_games::PLAY_SEEDED_GAMES(state, NO_VIEW); }

BENCHMARK(BM_GAME_RULES_ONLY)->Iterations(1)->Repetitions(seeded_games::GAMES)->Unit(benchmark::kMillisecond);

}  // namespace
