#pragma once
// One computer-only game of the tournament lab: GAME set up as the setup form
// leaves it for a simulation (human player 0) with the lab's options, played
// from the deal to its end through the real turn cycle with nothing drawn.
// A game with seed S is the game the program plays after `--seed S` and the
// same answers on the setup form, draw for draw.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/world_data.h"

using LAB_STYLE = std::array<uint8_t, MAX_ATTRIB>;  // attack, placement, initial placement, retreat

struct LAB_OPTIONS {
    std::string WORLD;               // a world file; empty for the built-in world
    int16_t PLAYERS = 10;
    int16_t WIN = 0;                 // regions to win; 0 for every region of the world
    int16_t MOVE = 10;               // armies moved at the end of a turn
    bool RETREAT = false;
    bool RANDOM_STYLES = false;      // drawn as the setup form does when its defaults are declined
    std::map<int16_t, LAB_STYLE> STYLES;  // per player, over the defaults or the drawn ones
    int32_t ROUND_LIMIT = 2000;      // a game still going after this round counts as stalled
    std::vector<int16_t> CHALLENGERS;     // the players the challenger plays (ai/challenger.h), ascending
    std::map<std::string, double> TUNE;   // the challenger's weights set for the run, by name
    // How a run picks its games (lab_design.h): the seed of each game, and the
    // seats the players' characteristics take.
    std::string SEEDS = "mixed";     // "mixed" or "consecutive"
    std::string DESIGN = "single";   // "single", "rotate" or "versus"
};

struct LAB_RESULT {
    int64_t GAME = 0;      // game number, counting from 0
    uint32_t SEED = 0;
    int16_t WINNER = 0;    // 0 when stalled
    bool STALLED = false;
    int32_t TURNS = 0;     // turns played, eliminated players' empty turns included
    int16_t ROUNDS = 0;
    std::vector<LAB_STYLE> STYLES;     // per player, [0] is player 1
    std::vector<int16_t> CHALLENGERS;  // the players the challenger played
    std::vector<int32_t> ELIMINATED;   // the turn in which each player lost its last region, 0 if never
    std::vector<int16_t> REGIONS;      // each player's regions at the end
    std::vector<int32_t> ARMIES;       // and armies
    int16_t ROTATION = 0;              // the seating of the seed's characteristics (lab_design.h)
};

// The world a results line names: its name, its file, and a SHA-256 of the
// file's bytes (for the built-in world, of the bytes its world file holds).
struct LAB_WORLD_STAMP {
    std::string NAME;
    std::string FILE;
    std::string SHA256;
};

// Checks the options and makes the world ready: loads the world file, or
// installs the built-in one, and settles WIN. False with a one-line `error`.
bool PREPARE_LAB_WORLD(LAB_OPTIONS& options, std::string& error);
// The world PREPARE_LAB_WORLD made ready.
const LAB_WORLD_STAMP& PREPARED_WORLD();

// The characteristics every player starts the game of `seed` with: the
// defaults or the drawn ones, then the options' own.
std::vector<LAB_STYLE> LAB_STYLES_OF(const LAB_OPTIONS& options, uint32_t seed);

// Called after every turn of a game, with the player whose turn it was.
using LAB_TURN_WATCHER = void (*)(int16_t player);

// Plays game `game` (seed `seed`) with the world PREPARE_LAB_WORLD made ready.
// `watcher`, when given, follows the game turn by turn.
LAB_RESULT PLAY_LAB_GAME(const LAB_OPTIONS& options, int64_t game, uint32_t seed,
                         LAB_TURN_WATCHER watcher = nullptr);
