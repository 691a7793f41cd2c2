#pragma once
// Computer-only games for the tests, the benchmarks and any tool that plays
// games: GAME set up as the setup form leaves it for a simulation, then played
// from the deal to its end through the real turn cycle, on the headless machine
// with nobody at the keyboard (platform/frontend/unattended.h).
#include <cstdint>

#include "game/view.h"

struct COMPUTER_GAME {
    int16_t NUM_PLAYERS = 10;
    uint32_t SEED = 1;
    bool RETREAT_ALLOWED = false;
    int16_t END_CONDITION = 0;  // 0: all regions, the setup form's default
    int16_t ROUND_LIMIT = 0;    // 0: none; otherwise the game is quit once this round is over
};

struct COMPUTER_GAME_RESULT {
    int16_t WINNER = 0;  // 0 when the game was stopped at the round limit
    int16_t ROUNDS = 0;  // rounds played
    int32_t TURNS = 0;   // turns played, eliminated players' included
    bool HIT_ROUND_LIMIT = false;
};

// The setup form's values for a simulation of `game.NUM_PLAYERS` players on the
// built-in world, with the default player characteristics.
void SETUP_COMPUTER_GAME(const COMPUTER_GAME& game);

// Plays a game from the deal to its end with `view` installed, and puts back the
// view that was installed before. AFTER_TURN, when given, is called after every
// turn (after the turn trace's line), before the round limit is applied.
COMPUTER_GAME_RESULT PLAY_COMPUTER_GAME(const COMPUTER_GAME& game, const GAME_VIEW& view,
                                        void (*AFTER_TURN)(int16_t player) = nullptr);
