// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "ai/threat.h"

bool LINKED(int16_t, int16_t) { return false; }
int16_t HOSTILE(int16_t) { return 0; }
int16_t SUM_HOSTILE_ARMIES(int16_t, int16_t) { return 0; }
int16_t HOSTILE_ARMIES(int16_t) { return 0; }
int16_t FIND_GREATEST_DANGER(int16_t) { return 0; }
void SET_REG_DANGER_LEVELS() {}
int16_t FIND_BEST_CONT(int16_t) { return 0; }
int16_t FIND_ABS_BEST_CONT(int16_t) { return 0; }
void INIT_SELECT_REGION() {}
int16_t SELECT_REGION() { return 1; }
