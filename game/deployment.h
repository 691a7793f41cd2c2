#pragma once
// Initial deployment: dealing the regions and placing the starting armies.
#include <cstdint>

void INIT_REGIONS();
void INIT_PLAYER_ARMIES(int16_t PLAYR);
// The army total each player builds up to in the deployment.
int16_t NUM_START_ARMIES();
