// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "display/title.h"

void REGISTER_DRIVERS() {}
bool TITLE_SCREEN(const std::string&, const std::string&) { return true; }
void TITLE_INIT() { REGISTER_DRIVERS(); }
