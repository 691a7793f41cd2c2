#include "display/map_view.h"

#include "console/file_utils.h"
#include "display/caption.h"
#include "display/comfort.h"
#include "display/figures.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "platform/libraries/crt.h"

namespace {

void WRITE_AT_CURSOR(std::string_view TEXT) { WRITE(TEXT); }

void PLAYER_TEXT_COLOUR(int16_t PLAYR) { TEXT_COLOUR(PLAYER_COLS[PLAYR]); }

// Only a space dismisses it: the game is over and the next key leaves it.
void SHOW_WINNER(int16_t PLAYR) {
    CLEAR_LINE(25);
    GOTOXY(1, 25);
    WRITE("Player ");
    WRITE_NUM(PLAYR);
    WRITE(" has conquered ");
    WRITE_NUM(PLAYERS[PLAYR].REGS);
    WRITE(" regions in ");
    WRITE_NUM(GAME.TURN);
    WRITE(" turns. Press [SPACE] to exit");
    while (READKEY() != ' ') {
    }
}

// The window's title says whose turn it is, and in comfort mode the map too.
void TURN_BEGINS(int16_t PLAYER) {
    SHOW_TURN_CAPTION(PLAYER);
    SHOW_WHOSE_TURN(PLAYER);
    if (PLAYER == GAME.HUMAN_PLAYER && !GAME.SIMULATION_MODE) DROP_KEYS_TYPED_AHEAD();
}

}  // namespace

constexpr GAME_VIEW MAP_SCREEN_VIEW = {
    SEE_EGA_MAP,        CLEAR_SAVE_AREA, DISPLAY_REGIONS, DISPLAY_PLAYER_STATS, TEXT_COLOUR,
    PLAYER_TEXT_COLOUR, CLEAR_LINE,      WRITE_AT_CURSOR, WRITE_XY,             SHOW_WINNER,
    TURN_BEGINS,
};
