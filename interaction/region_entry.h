#pragma once
// Region and number entry on the message line, and the manual move.
#include <cstdint>
#include <string>

int16_t READ_INT(int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG);
int16_t INPUT_REGION(const std::string& S);
int16_t INPUT_REGION_OR_EXIT(const std::string& S);
void MANUAL_MOVE_ARMIES();
