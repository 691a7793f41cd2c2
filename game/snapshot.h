#pragma once
// A copy of the game's state: everything the rules and the computer players
// read and write while a game is played, taken and put back in one call each,
// for searches that try a move and take it back and for tests that play on
// from a point of a game. A game restored from a snapshot goes on as it would
// have from the point where the snapshot was taken, draw for draw.
//
// The world is not copied: it stays the same for the whole of a game, and a
// snapshot is restored in the world it was taken in. Nor are the installed
// view, prompts and computer player, or the turn trace's file.
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/computer_player.h"
#include "game/world_data.h"

struct GAME_SNAPSHOT {
    GAME_DATA_REC GAME;
    REG_REC_ARRAY REGIONS;
    REG_INTEGER_ARRAY REG_DANGER;
    CONT_BYTE_ARRAY CONTS;
    CONTS_INTEGER_ARRAY AVERAGE_CONTS;
    CONTS_INTEGER_ARRAY TOTAL_CONTS;
    PROFILE_CONTS_ARRAY PROFILE_CONTS;
    PLAYER_REC_ARRAY PLAYERS;
    GAME_HISTORY_ARRAY GAME_HISTORY;
    HOLDINGS_REC HOLDINGS;
    int16_t CURR_PLAYER;
    int16_t DEL_FACTOR;
    int16_t TEMP_MEGAPOWER;
    bool PLAYER_ATTACK;
    bool CARD_GIVEN;
    bool WAITS;
    bool QUIT;
    char KEY;
    uint32_t RANDSEED;  // the generator's state
    std::array<std::byte, COMPUTER_PLAYER_MEMORY_MAX> COMPUTER_PLAYER_MEMORY;
};

void SAVE_SNAPSHOT(GAME_SNAPSHOT& snapshot);
void RESTORE_SNAPSHOT(const GAME_SNAPSHOT& snapshot);
