#pragma once
// Region and number entry on the message line, and the manual move.
#include <cstdint>
#include <string>

// Clears line 25 and reads a number of at most NUM_DIGITS digits after MSG.
int16_t READ_INT(int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG);
// A region number 1..MAX_REG, typed while the map shows every region's number.
int16_t INPUT_REGION(const std::string& S);
// As INPUT_REGION, with 0 for exit.
int16_t INPUT_REGION_OR_EXIT(const std::string& S);
// The human player's end-of-turn movement between his linked regions.
void MANUAL_MOVE_ARMIES();
