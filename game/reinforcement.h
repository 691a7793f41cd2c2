#pragma once
// Placing armies: a player's reinforcements, army by army, on the regions that
// the human player or the computer player chooses.
#include <cstdint>

void ALLOCATE_PLAYER_ARMYS(int16_t PLAYR, int16_t NUMBER);
