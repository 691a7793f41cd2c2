// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "ai/movement.h"

void MOVE_ARMIES(int16_t) {}
