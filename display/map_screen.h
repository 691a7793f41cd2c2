#pragma once
// The map screen: graphics mode, the map picture, region colouring.
#include <array>
#include <cstdint>

#include "game/world_data.h"

struct REGION_SAVE_REC {
    uint16_t REGION_COLOUR = 0;
    int16_t VALUE = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
    std::array<uint8_t, 510> DATA{};
};
using SAVE_AREA_ARRAY = ARRAY_1<REGION_SAVE_REC, ABS_MAX_REG>;

extern SAVE_AREA_ARRAY SAVE_AREA;
extern uint16_t MAX_COLOUR;
extern uint16_t ERROR;
extern const PLAYER_COL_ARRAY PLAYER_COLS;
extern const std::array<uint16_t, 16> NUM_COLS;
extern const std::array<int8_t, 16> COL_CONVERSION;

void INIT_GRAPH_MODE(int16_t DRIVER, int16_t MODE);
void SCREEN_0();
void SCREEN_1();
void SET_DISPLAY_TYPE();
void EGA_MAP();
void SEE_EGA_MAP();
void REDRAW_MAP();
bool DISPLAY_REGION_DETAILS(int16_t r);
void COLOUR_REGION(int16_t r, uint16_t COLOUR);
void COLOUR_MAP_REGIONS();
// Resets every region's screen record (no region coloured, no figure drawn).
void CLEAR_SAVE_AREA();
