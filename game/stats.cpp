// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "game/stats.h"

void STATS() {}
void AVERAGE_PER_CONT() {}
void INIT_STATS() {}
int16_t OWN_IN_CONT(int16_t, int16_t) { return 0; }
int16_t PERCENT_HELD(int16_t, int16_t) { return 0; }
int16_t CHECK_FOR_MEGAPOWER() { return 0; }
