#pragma once
// Combat and retreat: every change of a region's armies or owner goes through here.
#include <cstdint>

bool ATTACK(int16_t SOURCE, int16_t TARGET, int16_t SIZE);
// The number of survivors that follow a conquest when nobody chooses it: all,
// unless the source is the more endangered of the two regions.
int16_t AUTOMATIC_VICTORIOUS_ARMIES(int16_t SOURCE, int16_t TARGET, int16_t S_SIZE);
void CHECK_FOR_RETREAT(int16_t SOURCE, int16_t TARGET, int16_t SIZE);
void LOG_ATTACK(int16_t SOURCE_PLAYER, int16_t SOURCE, int16_t SIZE, int16_t TARGET_PLAYER, int16_t TARGET,
                bool A_SUCCESS);
void CHANGE_CONTROL_OF_REGION(int16_t REGION, int16_t NEW_PLAYR, int16_t NEW_ARMIES);
void ADJUST_ARMY_SIZE(int16_t REGION, int16_t ADJUST);
