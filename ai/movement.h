#pragma once
// Automatic end-of-turn army movement.
#include <cstdint>

void MOVE_ARMIES(int16_t PLAYR);
