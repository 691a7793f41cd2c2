#pragma once
// The computer player's attacks for one turn.
#include <cstdint>

void ATTACK_DECISION(int16_t PLAYR);
