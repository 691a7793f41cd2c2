#pragma once
// What both families of entry fields read and keep: the keys, the cursor, and
// which characters a field takes.
#include <cstdint>

constexpr char BACKSPACE = 8;
constexpr char ENTER = 13;
constexpr char ESC = 27;

// One key: true with the scan code in KEY for an extended key.
bool READ_KEY(char& KEY);
void SAVE_CURSOR(int16_t& X, int16_t& Y);
// Backspace and Enter always; then digits in a number field, printable
// characters in any other.
bool ACCEPTED(char c, bool number);
