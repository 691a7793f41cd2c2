// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "ai/attack_decision.h"

void ATTACK_DECISION(int16_t) {}
