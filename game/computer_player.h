#pragma once
// What the rules ask a computer player. A computer player's turn follows the
// same rules as the human's; only its choices are its own: where each of its
// armies goes, at the deal and as reinforcements, which attacks it makes and
// how it moves its armies at the end of the turn. The rules ask for them
// through COMPUTER_PLAYER, as they ask the human through PROMPTS (game/view.h),
// and never call the computer players (ai/) directly.
#include <cstddef>
#include <cstdint>

// The most a computer player may keep between its decisions (MEMORY below).
constexpr std::size_t COMPUTER_PLAYER_MEMORY_MAX = 16;

struct GAME_COMPUTER_PLAYER {
    // The region for one of PLAYR's starting armies, a region of his.
    int16_t (*INITIAL_REGION)(int16_t PLAYR);
    // The region for one of PLAYR's reinforcements, a region of his.
    int16_t (*PLACEMENT)(int16_t PLAYR);
    // PLAYR's attacks of the turn, each made through ATTACK (game/combat.h).
    void (*ATTACK_DECISION)(int16_t PLAYR);
    // PLAYR's end-of-turn movement; also the human's automove.
    void (*MOVE_ARMIES)(int16_t PLAYR);
    // Whether DEFENDER, a computer player, pulls its armies out of TARGET,
    // attacked from SOURCE by SIZE armies, to its linked regions.
    bool (*RETREAT)(int16_t DEFENDER, int16_t SOURCE, int16_t TARGET, int16_t SIZE);
    // How many of the S_SIZE survivors still in SOURCE follow the one army that
    // has entered the conquered TARGET (0..S_SIZE). SHOWN: the attack was shown,
    // because a human player is one of its two sides.
    int16_t (*VICTORIOUS_ARMIES)(int16_t SOURCE, int16_t TARGET, int16_t S_SIZE, bool SHOWN);
    // Whether PLAYR trades three cards of a kind when the trade is not forced.
    bool (*TRADES_TRIPLE)(int16_t PLAYR);
    // What it keeps from one decision to the next, MEMORY_SIZE bytes (at most
    // COMPUTER_PLAYER_MEMORY_MAX), copied with the rest of the game's state
    // (game/snapshot.h); none when MEMORY_SIZE is 0.
    void* MEMORY;
    std::size_t MEMORY_SIZE;
};

// The game's own computer players: the one table the computer players (ai/)
// fill in for the rules.
extern const GAME_COMPUTER_PLAYER BUILT_IN_COMPUTER_PLAYER;

// The computer player the rules ask, BUILT_IN_COMPUTER_PLAYER until another is
// set. Every computer player of a game is the same one; each decision names
// the player it is made for.
extern const GAME_COMPUTER_PLAYER* COMPUTER_PLAYER;
void SET_COMPUTER_PLAYER(const GAME_COMPUTER_PLAYER& player);

