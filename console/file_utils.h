#pragma once
// File name check, directory listing, file test, text at a position, number to text.
#include <cstdint>
#include <string>

bool FILENAME_OK(std::string& S);
void SHOW_FILES(const std::string& MASK, const std::string& SCREEN_NAME);
bool FILE_EXISTS(const std::string& FILENAME);
void WRITE_XY(int16_t X, int16_t Y, const std::string& MSG);
std::string INT_STR(int32_t INT);
