#pragma once
// Saved games: one 992-byte SAVE_DATA_REC (layout in docs/saved-game.md).
#include <array>
#include <cstdint>
#include <string>

#include "console/file_utils.h"  // PLAIN_FILE_NAME
#include "game/world_data.h"
#include "platform/libraries/dos.h"

constexpr uint16_t SAVE_RECORD_SIZE = 992;
using SAVE_BYTES = std::array<uint8_t, SAVE_RECORD_SIZE>;

// The block a save of a game with a challenger carries after its record: a
// mark, the players the challenger plays, and the record's CRC-32, so that a
// block left behind by an earlier save (a save keeps the bytes after its
// record) is never taken for the current game's.
constexpr uint16_t CHALLENGER_BLOCK_SIZE = 16;
using CHALLENGER_BLOCK = std::array<uint8_t, CHALLENGER_BLOCK_SIZE>;
CHALLENGER_BLOCK ENCODE_CHALLENGER_BLOCK(uint16_t challengers, const SAVE_BYTES& record);
// Bytes that begin with the block's mark.
bool IS_CHALLENGER_BLOCK(const uint8_t* bytes, std::size_t size);
// The players the block names, when it is whole and belongs to `record`;
// otherwise 0 (the game has no challenger).
uint16_t DECODE_CHALLENGER_BLOCK(const uint8_t* bytes, std::size_t size, const SAVE_BYTES& record);

// Everything a saved game holds, in file order. Booleans are kept as the bytes
// the file holds, so that a damaged file's 2 or 255 can be seen and refused.
struct SAVE_DATA_REC {
    PSTRING<12> WORLD_FILE_NAME;
    GAME_DATA_REC GAME{};
    REG_REC_ARRAY REGIONS{};
    REG_INTEGER_ARRAY REG_DANGER{};
    CONT_BYTE_ARRAY CONTS{};
    CONTS_INTEGER_ARRAY AVERAGE_CONTS{};
    CONTS_INTEGER_ARRAY TOTAL_CONTS{};
    PROFILE_CONTS_ARRAY PROFILE_CONTS{};
    PLAYER_REC_ARRAY PLAYERS{};
    int16_t CURR_PLAYER = 0;
    uint8_t PLAYER_ATTACK = 0;
    uint8_t CARD_GIVEN = 0;
    int16_t DEL_FACTOR = 0;
    uint8_t WAITS = 0;
    int16_t UNUSED1 = 0;
    std::array<uint8_t, 128> UNUSED{};
};

extern DOS_FILE GAME_FILE;

// Opens the saved game for reading and writing, creating it empty when it does
// not exist; 0, or the I/O error of the step that failed.
int16_t OPEN_GAME_FILE(const std::string& file_name);
// Writes the current game through a temporary copy that is on the disk before
// it is renamed to `filename`. A file of that name keeps everything after its
// first 992 bytes, and stays as it was when the save fails or is cut short; a
// new name exists only once the save is whole.
bool SAVE_GAME(const std::string& filename);
// Reads a saved game into the globals, with the challengers its block names
// (none without one). False, with no global changed, when the
// file is short or unreadable, holds values the game cannot play with, or names
// a world file that is not a plain readable world in the current directory.
bool LOAD_GAME(const std::string& filename);

// --- The record and its bytes
// The current game as a record (CARD_GIVEN always false).
SAVE_DATA_REC CURRENT_SAVE_RECORD();
void ENCODE_SAVE_RECORD(const SAVE_DATA_REC& s, SAVE_BYTES& bytes);
// False when the world file name's length byte is beyond its 12 characters.
bool DECODE_SAVE_RECORD(const SAVE_BYTES& bytes, SAVE_DATA_REC& s);
// True when every field the game indexes by is within its range and REGIONS
// agrees with PLAYERS; the world itself is not looked at.
bool SAVE_RECORD_VALID(const SAVE_DATA_REC& s);
// True when the saved position lies within the world's regions and continents.
bool SAVE_FITS_WORLD(const SAVE_DATA_REC& s, int16_t max_reg, int16_t max_cont);
