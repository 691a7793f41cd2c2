// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "display/icons.h"
#include "display/pointer.h"
#include "display/mouse.h"

int16_t LAST_ICON_NUM = 1;
// Index 0 is unused; icons 1..14 give " MNACSODHFGQYN".
const std::array<char, 15> ICON_CONVERSION = {'\0', ' ', 'M', 'N', 'A', 'C', 'S', 'O', 'D', 'H', 'F', 'G', 'Q', 'Y', 'N'};
void PLACE_ICONS() {}
void MARK_ICON() {}
uint16_t SCAN_FOR_ICON() { return 0; }
uint16_t GET_ICON() { return 14; }
void MAP_DISPLAY_INIT() { POINTER_HIDDEN = false; LAST_ICON_NUM = 1; USING_MOUSE = MOUSE_PRESENT; }
