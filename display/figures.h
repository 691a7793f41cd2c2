#pragma once
// Map figures (the number on each region) and the status panel.
#include <cstdint>

#include "game/world_data.h"

// Text column and row of each player's status field.
extern const ARRAY_1<int16_t, ABS_MAX_PLAYER> X_POS;
extern const ARRAY_1<int16_t, ABS_MAX_PLAYER> Y_POS2;

void REMOVE_MAP_FIGURE(int16_t r);
void ADD_MAP_FIGURE(int16_t r);
void UPDATE_MAP_FIGURES();
void SHOW_REGION(int16_t I);
void SHOW_MAP_REGIONS();
void DISPLAY_REGIONS();
void DISPLAY_PLAYER_STATS(int16_t I);
void DISPLAY_ALL_STATS();
