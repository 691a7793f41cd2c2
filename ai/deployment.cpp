// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "ai/deployment.h"

void INIT_REGIONS() {}
void INIT_PLAYER_ARMIES(int16_t) {}
