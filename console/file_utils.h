#pragma once
// File name check, directory listing, file test, text at a position, number to text.
#include <cstdint>
#include <string>

bool FILENAME_OK(std::string& S);
void SHOW_FILES(const std::string& MASK, const std::string& SCREEN_NAME);
bool FILE_EXISTS(const std::string& FILENAME);
// True for a name of the current directory: no path, drive or parent in it.
bool PLAIN_FILE_NAME(const std::string& name);
// A plain name of an ordinary file there: no device, pipe or directory, which
// would read for ever or not at all.
bool PLAIN_REGULAR_FILE(const std::string& name);
void WRITE_XY(int16_t X, int16_t Y, const std::string& MSG);
std::string INT_STR(int32_t INT);
