// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "display/pointer.h"

bool USING_MOUSE = false;
uint16_t PX, PY, B1, B2;
bool POINTER_HIDDEN = false;
void REMOVE_POINTER(int16_t, int16_t) {}
void REPLACE_POINTER() {}
uint16_t IDENTIFY_REGION(uint16_t, uint16_t) { return 0; }
uint16_t GET_POINTER_REGION(const std::string&, bool) { return 100; }
