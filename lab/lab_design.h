#pragma once
// How a lab run chooses its games: the seed of game g, and the seats the
// characteristics take in it.
//
// Seeds. With "mixed" seeds (the default), game index k of a run with first
// seed S plays seed MIX_SEED(S + k mod 2^32), a bijection of the 32-bit seeds
// (the finaliser of MurmurHash3), so no two games of a run share a seed and
// neighbouring games start the generator far apart. The generator's first draw
// grows with the seed, so consecutive seeds sweep the drawn characteristics
// through their values rather than sample them. "consecutive" plays S + k, as
// runs made before the mix did; each game's seed is recorded in its line and
// is the program's `--seed`.
//
// Designs. "single": one game a seed. "rotate": each seed is played once in
// every seating: in rotation r (0 .. players-1) seat p holds the
// characteristics seat (p + r) mod players would have held, so every set of
// characteristics plays every seat of every deal. "versus": each seed twice,
// the characteristics of seats 1 and 2 exchanged in the second game. A seat the
// challenger plays (`--style P=challenger`) moves as a seat's characteristics do.
#include <cstdint>
#include <string>

#include "lab/lab_game.h"

uint32_t MIX_SEED(uint32_t x);

// Games played with each seed: 1, the number of players, or 2.
int64_t SEATINGS(const LAB_OPTIONS& options);
// A sound SEEDS and DESIGN, or a one-line error.
std::string CHECK_DESIGN(const LAB_OPTIONS& options);

struct LAB_GAME_SETUP {
    uint32_t SEED = 0;
    int16_t ROTATION = 0;
    LAB_OPTIONS OPTIONS;   // the run's options with every player's characteristics set for this game
};
// Game `game` of a run with options `run` and first seed `first_seed`.
LAB_GAME_SETUP GAME_SETUP(const LAB_OPTIONS& run, uint32_t first_seed, int64_t game);

// Plays game `game` of the run (PREPARE_LAB_WORLD done) and gives its result line.
std::string PLAY_RUN_GAME(const LAB_OPTIONS& run, uint32_t first_seed, int64_t game);
