// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "interaction/region_entry.h"

int16_t READ_INT(int16_t, int16_t, int16_t, const std::string&) { return 0; }
int16_t INPUT_REGION(const std::string&) { return 1; }
int16_t INPUT_REGION_OR_EXIT(const std::string&) { return 0; }
void MANUAL_MOVE_ARMIES() {}
