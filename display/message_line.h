#pragma once
// The message line services the whole game uses: text colour, clearing a row,
// waiting for a key or button, and the yes-or-no question.
#include <cstdint>
#include <string>

void TEXT_COLOUR(uint16_t COL);
void CLEAR_LINE(int16_t LINE);
void WAIT();
bool YES_OR_NO(const std::string& MSG);
