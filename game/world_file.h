#pragma once
// World files: one 2,528-byte MAP_DEFINITION_RECORD, read field by field.
#include <array>
#include <cstdint>
#include <string>

#include "game/world_data.h"
#include "platform/libraries/dos.h"

constexpr uint16_t WORLD_RECORD_SIZE = 2528;

struct MAP_DEFINITION_RECORD {
    PSTRING<255> M_WORLD_NAME;
    PSTRING<255> M_MAP_FILE_NAME;
    int16_t M_MAX_CONT = 0;
    int16_t M_MAX_REG = 0;
    POSITION_ARRAY M_POS{};
    REG_BYTE_ARRAY M_REG_CONTS{};
    REG_BYTE_ARRAY M_NUM_LINKS{};
    REG_BYTE_ARRAY M_EDGE_CONT{};
    REG_LINKS_ARRAY M_LINKS{};
    REG_NAME_ARRAY M_REG_NAMES{};
    CONT_NAME_ARRAY M_CONT_NAMES{};
    CONT_BYTE_ARRAY M_CONT_VALUE{};
    CONT_BYTE_ARRAY M_CONT_SIZES{};
    bool operator==(const MAP_DEFINITION_RECORD&) const = default;
};

extern DOS_FILE WORLD_FILE;

// Opens the world file for reading (nothing in the game writes one), creating
// it empty when it does not exist; 0, or the I/O error of the step that failed.
int16_t OPEN_WORLD_FILE(const std::string& file_name);
// Replaces the world tables by the world in the file. False, with the tables
// unchanged, when the file cannot be read or holds a world the game cannot
// play on. WORLD_FILE_NAME is the caller's to set.
bool LOAD_WORLD_DETAILS(const std::string& filename);

// Byte layout of the record, little-endian, field by field.
void ENCODE_WORLD_RECORD(const MAP_DEFINITION_RECORD& r, std::array<uint8_t, WORLD_RECORD_SIZE>& bytes);
void DECODE_WORLD_RECORD(const std::array<uint8_t, WORLD_RECORD_SIZE>& bytes, MAP_DEFINITION_RECORD& r);
// The record of the world now in the tables.
MAP_DEFINITION_RECORD CURRENT_WORLD_RECORD();
// True when the record keeps every property the game indexes by: counts within
// the tables, regions numbered continent by continent, continent sizes that
// match and are not 0, links within the world and listed both ways, once each,
// edge flags that agree with the links, seed points inside the map area and
// names the console shows rather than acts on.
bool WORLD_RECORD_VALID(const MAP_DEFINITION_RECORD& r);
// The first of those properties the record breaks, naming the region or
// continent; empty when it keeps them all.
std::string WORLD_RECORD_FAULT(const MAP_DEFINITION_RECORD& r);
