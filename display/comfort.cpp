#include "display/comfort.h"

#include <string>

#include "console/file_utils.h"
#include "display/caption.h"
#include "display/figures.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "display/mouse.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "platform/libraries/crt.h"
#include "platform/machine/machine.h"

bool COMFORT_MODE = false;
bool HIGH_CONTRAST = false;

namespace {

int16_t to_move = 0;  // the player whose turn is under way, 0 for none

// The strip between the map's frame and its top line holds text row 2 whole
// when there is no icon bar; with it, the five cells right of the last icon.
constexpr int16_t LINE_ROW = 2;
constexpr int16_t LINE_FROM = 3, LINE_TO = 78;
constexpr int16_t BESIDE_ICONS_FROM = 75, BESIDE_ICONS_TO = 79;

bool is_player(int16_t p) { return p >= 1 && p <= GAME.NUM_PLAYERS && p <= ABS_MAX_PLAYER; }

// Writes in the given colours and leaves the cursor and the colours as they were:
// the rules write their messages at the cursor and may be in the middle of one.
struct KEEP_CONSOLE {
    int16_t X = WHEREX(), Y = WHEREY();
    uint8_t ATTR = TEXTATTR;
    ~KEEP_CONSOLE() {
        GOTOXY(X, Y);
        TEXTATTR = ATTR;
    }
};

void write_in(uint16_t colour, const std::string& text) {
    TEXT_COLOUR(colour);
    WRITE(text);
}

// Text written in parts, each in its colour, cut where the room ends: a write
// past the row's end would go on in the row below, on the map.
struct PARTS {
    std::size_t ROOM;
    void ADD(uint16_t colour, const std::string& text) {
        const std::string shown = text.substr(0, ROOM);
        ROOM -= shown.size();
        if (!shown.empty()) write_in(colour, shown);
    }
};

std::string player_words(int16_t p) { return "player " + INT_STR(p) + " (" + COLOUR_NAME(PLAYER_COLS[p]) + ")"; }

// "Turn 12: player 3 (light red) to move; you are player 1 (light cyan)", each
// player in his colour; cut at the strip's end.
void draw_line() {
    GOTOXY(LINE_FROM, LINE_ROW);
    TEXTBACKGROUND(0);
    write_in(15, std::string(LINE_TO - LINE_FROM + 1, ' '));
    GOTOXY(LINE_FROM, LINE_ROW);
    PARTS line{LINE_TO - LINE_FROM + 1};
    // Before the first turn the armies are being placed.
    line.ADD(15, GAME.TURN >= 1 ? "Turn " + INT_STR(GAME.TURN) : std::string("Placing the armies"));
    if (is_player(to_move)) {
        line.ADD(15, ": ");
        line.ADD(PLAYER_COLS[to_move], player_words(to_move));
        line.ADD(15, " to move");
    }
    const int16_t human = GAME.SIMULATION_MODE ? int16_t{0} : GAME.HUMAN_PLAYER;
    if (is_player(human)) {
        line.ADD(15, "; you are ");
        line.ADD(PLAYER_COLS[human], player_words(human));
    } else {
        line.ADD(15, "; simulation");
    }
}

// With the icon bar: "\x10P3", the player to move in his colour.
void draw_beside_icons() {
    GOTOXY(BESIDE_ICONS_FROM, LINE_ROW);
    TEXTBACKGROUND(0);
    write_in(15, std::string(BESIDE_ICONS_TO - BESIDE_ICONS_FROM + 1, ' '));
    if (!is_player(to_move)) return;
    GOTOXY(BESIDE_ICONS_FROM, LINE_ROW);
    write_in(15, "\x10");
    write_in(PLAYER_COLS[to_move], "P" + INT_STR(to_move));
}

}  // namespace

void SHOW_WHOSE_TURN(int16_t PLAYER) {
    to_move = PLAYER;
    DRAW_WHOSE_TURN();
}

void DRAW_WHOSE_TURN() {
    if (!COMFORT_MODE || !MACHINE.GRAPHICS_ON) return;
    KEEP_CONSOLE kept;
    if (USING_MOUSE) draw_beside_icons();
    else draw_line();
}

void MARK_STATUS_FIELD(int16_t I) {
    if (!COMFORT_MODE || !MACHINE.GRAPHICS_ON || X_POS[I] < 2) return;
    KEEP_CONSOLE kept;
    GOTOXY(static_cast<int16_t>(X_POS[I] - 1), Y_POS2[I]);
    TEXTBACKGROUND(0);
    // The face of CP437 marks the human's own field.
    const bool you = !GAME.SIMULATION_MODE && I == GAME.HUMAN_PLAYER;
    write_in(15, you ? "\x02" : " ");
}

void REFUSE(const std::string& WHY) {
    if (!COMFORT_MODE) return;
    CLEAR_LINE(25);
    WRITE_XY(1, 25, WHY + " - press a key");
    WAIT();
    CLEAR_LINE(25);
}

uint16_t FIGURE_COLOUR(uint16_t FILL, uint16_t NUMBER_COLOUR) {
    if (!COMFORT_MODE || !HIGH_CONTRAST) return NUMBER_COLOUR;
    // Black would read best on the light fills, but it is the outline's colour,
    // which the fills stop at: dark blue is the darkest colour that is no border.
    const bool light = FILL == 7 || FILL == 10 || FILL == 11 || FILL == 14 || FILL == 15;
    return light ? 1 : 15;
}

void FORGET_WHOSE_TURN() { to_move = 0; }

bool ONLY_NEW_KEYS_ANSWER() {
    if (!COMFORT_MODE || !(GAME.SIMULATION_MODE || GAME.HUMAN_PLAYER == 0 || CURR_PLAYER != GAME.HUMAN_PLAYER))
        return false;
    // The window hands over what was typed while the program worked at its
    // next input read: that is before the question, and counts as such.
    MACHINE_INPUT_POLL();
    return true;
}

namespace {
// A buffer that holds all it can takes no new key: its oldest answers then.
bool buffer_full() { return MACHINE_KEYS_WAITING() >= static_cast<std::size_t>(KEY_BUFFER_SLOTS - 1); }
}  // namespace

bool TAKE_NEW_KEY(std::size_t older) {
    MACHINE_INPUT_POLL();
    if (buffer_full()) older = 0;
    if (MACHINE_KEYS_WAITING() <= older) return false;
    MACHINE_TAKE_KEY_AFTER(older);
    return true;
}

char READ_NEW_KEY(std::size_t older) {
    for (;;) {
        if (buffer_full()) older = 0;
        if (MACHINE_KEYS_WAITING() > older) return static_cast<char>(MACHINE_TAKE_KEY_AFTER(older) & 0xFF);
        MACHINE_INPUT_WAIT();
    }
}

void DROP_KEYS_TYPED_AHEAD() {
    if (!COMFORT_MODE) return;
    MACHINE_INPUT_POLL();
    while (KEY_WAITING()) READKEY();
}
