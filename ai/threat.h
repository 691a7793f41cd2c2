#pragma once
// Threat assessment: the map queries behind every computer decision.
#include <cstdint>

// The computer players' rotating region cursor (SELECT_REGION).
extern int16_t CURR_REG;

bool LINKED(int16_t T1, int16_t T2);
int16_t HOSTILE(int16_t R);
int16_t SUM_HOSTILE_ARMIES(int16_t R, int16_t P);
int16_t HOSTILE_ARMIES(int16_t R);
int16_t FIND_GREATEST_DANGER(int16_t R);
void SET_REG_DANGER_LEVELS();
int16_t FIND_BEST_CONT(int16_t P);
int16_t FIND_ABS_BEST_CONT(int16_t P);
void INIT_SELECT_REGION();
int16_t SELECT_REGION();
// Leaves the cursor where COUNT calls of SELECT_REGION would, with the same draws,
// for a sweep that is known to find nothing.
void SKIP_SELECT_REGIONS(int16_t COUNT);
