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

// One run of the map picture file: COLOUR for LENGTH pixels.
struct COLOUR_LINE_REC {
    uint8_t COLOUR = 0;
    uint8_t LENGTH = 0;
};
constexpr uint16_t COLOUR_LINE_REC_SIZE = 2;

// The map area that the picture covers.
constexpr int16_t MIN_Y = 30;
constexpr int16_t MAX_X = 639;
constexpr int16_t MAX_Y = 300;

// Colours with a fixed role on the map screen.
constexpr uint16_t OUTLINE_COLOUR = 0;
constexpr uint16_t SEA_COLOUR = 1;
constexpr uint16_t PROBE_COLOUR = 4;
constexpr uint16_t HIDDEN_COLOUR = 8;
// A region nobody holds (before the deal of a new game) shows as bare land: white is
// no player's colour, and neither an outline, the sea nor the probe.
constexpr uint16_t UNOWNED_COLOUR = 15;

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
// Bit r: region r's screen record changed since the last refresh at the easy
// levels, which looks at it again (all bits at first and after a clear).
extern uint64_t SCREEN_RECORDS_TOUCHED;
inline void SCREEN_RECORD_TOUCHED(int16_t r) { SCREEN_RECORDS_TOUCHED |= uint64_t{1} << (r & 63); }
// Resets every region's screen record (no region coloured, no figure drawn).
void CLEAR_SAVE_AREA();
// The colour of a player's regions; UNOWNED_COLOUR for player 0.
inline uint16_t OWNER_COLOUR(int16_t player) {
    if (player < 1 || player > ABS_MAX_PLAYER) [[unlikely]]
        return UNOWNED_COLOUR;
    return PLAYER_COLS[player];
}
