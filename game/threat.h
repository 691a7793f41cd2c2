#pragma once
// Threat assessment: the links and hostile neighbours of a region, the danger
// levels of the map and the continents a player holds best. The danger levels
// are worked out afresh after every conquest, deal and load; the map screen
// marks the front line by them, and combat and the computer players weigh them.
#include <cstdint>

bool LINKED(int16_t T1, int16_t T2);
int16_t HOSTILE(int16_t R);
int16_t SUM_HOSTILE_ARMIES(int16_t R, int16_t P);
int16_t HOSTILE_ARMIES(int16_t R);
int16_t FIND_GREATEST_DANGER(int16_t R);
void SET_REG_DANGER_LEVELS();
int16_t FIND_BEST_CONT(int16_t P);
int16_t FIND_ABS_BEST_CONT(int16_t P);
