#pragma once
// Reinforcement placement and the continent bonus.
#include <cstdint>

int16_t ARMY_CONT_ALLOCATION(int16_t PLAYR);
void ALLOCATE_PLAYER_ARMYS(int16_t PLAYR, int16_t NUMBER);
