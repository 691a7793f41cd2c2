// The game's state copied and put back (game/snapshot.h), in a 10-player game
// 200 turns in; beside them, for scale, the saved game's record made from the
// state and read back, the one copy of the state there was before.
#include <benchmark/benchmark.h>

#include "game/computer_game.h"
#include "game/deployment.h"
#include "game/game_file.h"
#include "game/snapshot.h"
#include "game/turn_cycle.h"
#include "platform/machine/machine.h"
#include "platform/frontend/unattended.h"

namespace {

void MID_GAME() {
    MACHINE_RESET();
    SET_BACKEND(UNATTENDED_BACKEND());
    SETUP_COMPUTER_GAME(COMPUTER_GAME{10, 3, false, 0, 0});
    QUIT = false;
    INIT_REGIONS();
    GAME_INIT();
    for (int i = 0; i < 200 && !MAIN_GAME_PASS(); ++i) {
    }
}

void BM_SNAPSHOT_SAVE(benchmark::State& state) {
    MID_GAME();
    GAME_SNAPSHOT snapshot;
    for (auto _ : state) {
        SAVE_SNAPSHOT(snapshot);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_SNAPSHOT_SAVE)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SNAPSHOT_RESTORE(benchmark::State& state) {
    MID_GAME();
    GAME_SNAPSHOT snapshot;
    SAVE_SNAPSHOT(snapshot);
    for (auto _ : state) {
        RESTORE_SNAPSHOT(snapshot);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SNAPSHOT_RESTORE)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SAVE_RECORD_MADE(benchmark::State& state) {
    MID_GAME();
    SAVE_BYTES bytes{};
    for (auto _ : state) {
        ENCODE_SAVE_RECORD(CURRENT_SAVE_RECORD(), bytes);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SAVE_RECORD_MADE)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SAVE_RECORD_READ(benchmark::State& state) {
    MID_GAME();
    SAVE_BYTES bytes{};
    ENCODE_SAVE_RECORD(CURRENT_SAVE_RECORD(), bytes);
    SAVE_DATA_REC record;
    for (auto _ : state) {
        bool ok = DECODE_SAVE_RECORD(bytes, record) && SAVE_RECORD_VALID(record);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_SAVE_RECORD_READ)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
