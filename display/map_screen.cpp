// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "display/map_screen.h"
#include "platform/graph.h"
#include "platform/crt.h"

SAVE_AREA_ARRAY SAVE_AREA;
uint16_t MAX_COLOUR;
uint16_t ERROR;
const PLAYER_COL_ARRAY PLAYER_COLS = {0, 11, 2, 12, 3, 14, 6, 10, 7, 5, 9};
const std::array<uint16_t, 16> NUM_COLS = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 8, 8, 15, 15, 8, 8};
const std::array<int8_t, 16> COL_CONVERSION = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
void INIT_GRAPH_MODE(int16_t DRIVER, int16_t MODE) { INITGRAPH(DRIVER, MODE, ""); SETCOLOR(15); CLEARDEVICE(); }
void SCREEN_0() { INIT_GRAPH_MODE(EGA, EGAHI); }
void SCREEN_1() { TEXTMODE(C80); TEXTBACKGROUND(0); TEXTCOLOR(15); }
void SET_DISPLAY_TYPE() { TEXTMODE(C80); }
void EGA_MAP() {}
void SEE_EGA_MAP() { SCREEN_0(); }
void REDRAW_MAP() { CLEAR_SAVE_AREA(); SEE_EGA_MAP(); }
bool DISPLAY_REGION_DETAILS(int16_t) { return true; }
void COLOUR_REGION(int16_t, uint16_t) {}
void COLOUR_MAP_REGIONS() {}
void CLEAR_SAVE_AREA() { SAVE_AREA = SAVE_AREA_ARRAY{}; }
