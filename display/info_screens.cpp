// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "display/info_screens.h"

void DISPLAY_WORLD_INFO() {}
void DISPLAY_HISTORY() {}
