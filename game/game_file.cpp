// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "game/game_file.h"

DOS_FILE GAME_FILE;
int16_t OPEN_GAME_FILE(const std::string&) { return IO_FILE_NOT_FOUND; }
bool SAVE_GAME(const std::string&) { return false; }
bool LOAD_GAME(const std::string&) { return false; }
bool LOAD_SAVED_GAME(bool) { return false; }
