#pragma once
// The message line services the whole game uses: text colour, clearing a row,
// waiting for a key or button, and the yes-or-no question.
#include <cstdint>
#include <string>

#include "platform/libraries/crt.h"

inline void TEXT_COLOUR(uint16_t COL) { TEXTCOLOR(static_cast<uint8_t>(COL & 0xFF)); }
void CLEAR_LINE(int16_t LINE);
void WAIT();
bool YES_OR_NO(const std::string& MSG);
