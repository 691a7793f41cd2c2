#pragma once
// Map figures (the number on each region) and the status panel.
#include <cstdint>

void REMOVE_MAP_FIGURE(int16_t r);
void ADD_MAP_FIGURE(int16_t r);
void UPDATE_MAP_FIGURES();
void SHOW_REGION(int16_t I);
void SHOW_MAP_REGIONS();
void DISPLAY_REGIONS();
void DISPLAY_PLAYER_STATS(int16_t I);
void DISPLAY_ALL_STATS();
