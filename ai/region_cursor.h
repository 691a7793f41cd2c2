#pragma once
// The computer players' rotating region cursor: their sweeps over the map visit
// the regions in steps of five from a random start.
#include <cstdint>

// Where the cursor stands (SELECT_REGION); 0 in a fresh program.
extern int16_t CURR_REG;

void INIT_SELECT_REGION();
int16_t SELECT_REGION();
// Leaves the cursor where COUNT calls of SELECT_REGION would, with the same draws,
// for a sweep that is known to find nothing.
void SKIP_SELECT_REGIONS(int16_t COUNT);
