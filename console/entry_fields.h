#pragma once
// Value-returning entry fields: they start empty and return what was typed.
#include <cstdint>
#include <string>

void READ_KEYSTROKE(char& KEY1, char& KEY2);
int16_t READ_INTEGER(int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG);
std::string READ_STRING(int16_t X, int16_t Y, int16_t NUM_ALPHA, const std::string& MSG);
