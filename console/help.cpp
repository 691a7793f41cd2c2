// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "console/help.h"

void HELP() {}
