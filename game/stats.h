#pragma once
// Statistics per continent, the continents held whole with their bonus, and
// the megapower test.
#include <cstdint>

void STATS();
void AVERAGE_PER_CONT();
void INIT_STATS();
int16_t OWN_IN_CONT(int16_t PLAYR, int16_t CONT);
int16_t PERCENT_HELD(int16_t PLAYR, int16_t CONT);
// The continent bonus of PLAYR, with each continent he holds whole flagged in CONTS.
int16_t ARMY_CONT_ALLOCATION(int16_t PLAYR);
int16_t CHECK_FOR_MEGAPOWER();
