// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "game/combat.h"

bool ATTACK(int16_t, int16_t, int16_t) { return false; }
void CHECK_FOR_RETREAT(int16_t, int16_t, int16_t) {}
void LOG_ATTACK(int16_t, int16_t, int16_t, int16_t, int16_t, bool) {}
void CHANGE_CONTROL_OF_REGION(int16_t, int16_t, int16_t) {}
void ADJUST_ARMY_SIZE(int16_t, int16_t) {}
