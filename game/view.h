#pragma once
// What the rules show while they play: the map screen, the status panel and the
// message line. The rules draw only through VIEW, never by calling the display
// units directly, so that a run of the rules alone can be made by installing
// NO_VIEW where the run starts: the seeded batches of the tests and the
// rules-only benchmark play whole games that way, with no drawing and no console
// output. The program never changes VIEW; it starts as MAP_SCREEN_VIEW.
// Questions to the human player (yes-or-no, region and number entry, the mouse
// pointer) are not part of the view: a game without a human never asks them.
#include <cstdint>
#include <string>
#include <string_view>

struct GAME_VIEW {
    void (*SEE_EGA_MAP)();
    void (*CLEAR_SAVE_AREA)();
    void (*DISPLAY_REGIONS)();
    void (*DISPLAY_PLAYER_STATS)(int16_t I);
    void (*TEXT_COLOUR)(uint16_t COL);
    void (*CLEAR_LINE)(int16_t LINE);
    void (*WRITE)(std::string_view TEXT);  // at the cursor, in the current colours
    void (*WRITE_XY)(int16_t X, int16_t Y, const std::string& MSG);
    // A player's turn begins: the window's title says whose it is.
    void (*TURN_BEGINS)(int16_t PLAYER);
};

// The display units and the console: what a player sees.
extern const GAME_VIEW MAP_SCREEN_VIEW;
// Shows nothing at all.
extern const GAME_VIEW NO_VIEW;

extern GAME_VIEW VIEW;
void SET_VIEW(const GAME_VIEW& view);

// Pascal's Write(value:width): right-aligned in `width` columns, never cut.
std::string RIGHT_ALIGNED(int32_t value, int width);
