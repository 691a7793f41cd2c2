// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "display/figures.h"

void REMOVE_MAP_FIGURE(int16_t) {}
void ADD_MAP_FIGURE(int16_t) {}
void UPDATE_MAP_FIGURES() {}
void SHOW_REGION(int16_t) {}
void SHOW_MAP_REGIONS() {}
void DISPLAY_REGIONS() {}
void DISPLAY_PLAYER_STATS(int16_t) {}
void DISPLAY_ALL_STATS() {}
