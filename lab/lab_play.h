#pragma once
// `velmoria-lab play`: many seeded games, shared out among worker processes
// (the game state is one set of globals, so each worker is a process of its
// own), their results written in game order whatever the number of workers.
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lab/lab_game.h"

// Set by the interrupt handler: no new game is started, the games in progress
// are finished and written.
extern volatile std::sig_atomic_t LAB_STOP;

struct PLAY_PLAN {
    LAB_OPTIONS OPTIONS;
    int64_t GAMES = 1;
    uint32_t FIRST_SEED = 1;   // the S of the seeds' mix (lab_design.h)
    int JOBS = 0;              // 0: one per core this process may run on
    int64_t SHARD = 1;         // plays game g only when g mod SHARDS = SHARD - 1
    int64_t SHARDS = 1;
    std::string OUT;           // empty: standard output
    bool RESUME = false;
    std::string TRACE;         // the turn trace of a single game
    bool PROGRESS = false;     // the updating progress line on stderr
};

// The cores this process may run on.
int AVAILABLE_CORES();

// Plays the listed game numbers with `jobs` worker processes (1: in this
// process) and hands each result to `sink` in this process as its game ends, in
// any order. Stops starting games when LAB_STOP is set. False with `error` when
// a worker cannot be started or ends without its result.
bool PLAY_GAMES(const LAB_OPTIONS& options, uint32_t first_seed, const std::vector<int64_t>& games, int jobs,
                const std::function<void(int64_t game, const std::string& line)>& sink, std::string& error);

// The whole command; returns the exit status (0 done, 1 failed, 2 bad use,
// 130 stopped by an interrupt). Messages go to stderr.
int RUN_PLAY(PLAY_PLAN plan);
