#include "display/map_view.h"

#include "console/file_utils.h"
#include "display/caption.h"
#include "display/comfort.h"
#include "display/figures.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "platform/libraries/crt.h"

namespace {

// The rules' lines are made into text here, as they are shown.
void WRITE_AT_CURSOR(const GAME_MESSAGE& M) { WRITE(MESSAGE_LINE_OF(M).VIEW()); }
void WRITE_MESSAGE_XY(int16_t X, int16_t Y, const GAME_MESSAGE& M) {
    GOTOXY(X, Y);
    // The turn line is written after every turn of a simulation but changes
    // once a round: its text is kept until its numbers change.
    static GAME_MESSAGE shown_turn{MESSAGE_KIND::TURN_LINE, -1, -1};
    static MESSAGE_LINE turn_line;
    if (M.KIND != MESSAGE_KIND::TURN_LINE) {
        WRITE(MESSAGE_LINE_OF(M).VIEW());
        return;
    }
    if (M.A != shown_turn.A || M.B != shown_turn.B) {
        shown_turn = M;
        turn_line = MESSAGE_LINE_OF(M);
    }
    WRITE(turn_line.VIEW());
}

// Unlike OWNER_COLOUR, this has no fallback for player 0: PLAYR must be a real player's number,
// and 3 gives colour 12.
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
    PLAYER_TEXT_COLOUR, CLEAR_LINE,      WRITE_AT_CURSOR, WRITE_MESSAGE_XY,     SHOW_WINNER,
    TURN_BEGINS,
};
