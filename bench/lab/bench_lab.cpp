// The tournament lab's throughput: the same 96 seeded 10-player games played
// with 1, 2, 4 and 8 worker processes, side by side. The rate counter is games
// per second of wall-clock time; the scaling ratio to one job is
// rate(J) / (J * rate(1)).
#include <benchmark/benchmark.h>

#include <numeric>

#include "lab/lab_play.h"

namespace {

constexpr int GAMES = 96;

void BM_LAB_GAMES(benchmark::State& state) {
    LAB_OPTIONS options;
    std::string error;
    if (!PREPARE_LAB_WORLD(options, error)) state.SkipWithError(error.c_str());
    std::vector<int64_t> games(GAMES);
    std::iota(games.begin(), games.end(), 0);
    int64_t results = 0;
    for (auto _ : state) {
        const bool ok = PLAY_GAMES(options, 1, games, static_cast<int>(state.range(0)),
                                   [&](int64_t, const std::string& line) { results += !line.empty(); }, error);
        if (!ok) state.SkipWithError(error.c_str());
    }
    if (results != GAMES * static_cast<int64_t>(state.iterations())) state.SkipWithError("results went missing");
    state.counters["games_per_second"] =
        benchmark::Counter(static_cast<double>(results), benchmark::Counter::kIsRate);
    state.counters["jobs"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_LAB_GAMES)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
