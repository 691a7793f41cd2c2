#pragma once
// Saved games: one 992-byte SAVE_DATA_REC.
#include <cstdint>
#include <string>

#include "platform/dos.h"

constexpr uint16_t SAVE_RECORD_SIZE = 992;
extern DOS_FILE GAME_FILE;

int16_t OPEN_GAME_FILE(const std::string& file_name);
bool SAVE_GAME(const std::string& filename);
bool LOAD_GAME(const std::string& filename);
bool LOAD_SAVED_GAME(bool STARTUP);
