// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "interaction/setup_screen.h"

void SETUP_SCREEN() {}
void DISPLAY_OPTIONS_SCREEN() {}
