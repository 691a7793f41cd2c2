// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "ai/reinforcement.h"

int16_t ARMY_CONT_ALLOCATION(int16_t) { return 0; }
void ALLOCATE_PLAYER_ARMYS(int16_t, int16_t) {}
