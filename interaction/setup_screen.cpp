// The setup and options forms. Both are framed text screens of edit-in-place
// fields that end with a confirming question; N asks every field again.
#include "interaction/setup_screen.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/file_utils.h"
#include "console/option_fields.h"
#include "console/scrnout.h"
#include "display/map_screen.h"
#include "display/mouse.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "game/world_file.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/system.h"

using namespace OPTION_FIELDS;

namespace {

constexpr int16_t PROMPT_X = 10;

// A field with a default shows it afresh on every attempt; a field without one
// (the options form) shows the value it holds, the rejected one included.
void ASK_NUMBER(int16_t& value, std::optional<int16_t> default_value, int16_t row, int16_t width,
                const std::string& prompt, int16_t low, int16_t high) {
    do {
        if (default_value) value = *default_value;
        READ_INTEGER(value, PROMPT_X, row, width, prompt);
    } while (value < low || value > high);
}

void ASK_YES_NO(bool& flag, std::optional<bool> default_value, int16_t row, const std::string& prompt) {
    if (default_value) flag = *default_value;
    GET_YES_OR_NO_OPTION(flag, PROMPT_X, row, prompt);
}

void ASK_YES_NO(uint8_t& flag, std::optional<bool> default_value, int16_t row, const std::string& prompt) {
    bool answer = flag != 0;
    ASK_YES_NO(answer, default_value, row, prompt);
    flag = answer ? 1 : 0;
}

// Rows 7 to 14, the part the two forms share. With `defaults` every field
// starts from its default, otherwise from the game's current setting.
void ASK_GAME_OPTIONS(bool defaults) {
    auto d = [defaults](auto v) { return defaults ? std::optional(v) : std::nullopt; };

    // The prompt's lower bound is two above what the field takes.
    const int16_t LOW = static_cast<int16_t>(MAX_REG / GAME.NUM_PLAYERS + 3);
    ASK_NUMBER(GAME.END_CONDITION, d(MAX_REG), 7, 2,
               "Number of regions to win game (" + INT_STR(LOW) + "-" + INT_STR(MAX_REG) + ") :",
               static_cast<int16_t>(MAX_REG / GAME.NUM_PLAYERS + 1), MAX_REG);
    ASK_NUMBER(GAME.NUM_MOVE_ARMIES, d(int16_t{10}), 8, 2, "Enter maximum armies to move each turn (1-99) :", 1, 99);
    ASK_NUMBER(GAME.HUMAN_PLAYER, d(int16_t{1}), 9, 2, "Enter number of human player (0 for simulation) :", 0,
               GAME.NUM_PLAYERS);
    ASK_NUMBER(DEL_FACTOR, d(int16_t{0}), 10, 3, "Enter delay factor (0-999) :", INT16_MIN, INT16_MAX);
    ASK_YES_NO(WAITS, d(false), 11, "Wait after attacks");
    ASK_YES_NO(GAME.RETREAT_ALLOWED, d(false), 12, "Allow defending armies to retreat");
    if (MOUSE_PRESENT) GET_YES_OR_NO_OPTION(USING_MOUSE, PROMPT_X, 13, "Use Mouse");
    ASK_NUMBER(GAME.LEVEL, d(int16_t{1}), 14, 1, "Enter level of difficulty (1-4) :", 1, 4);

    // Human player 0 makes the game a simulation; PREV_HUMAN then names the
    // player the user takes over when he leaves it, player 1 at first.
    GAME.PREV_HUMAN = GAME.HUMAN_PLAYER == 0 ? 1 : GAME.HUMAN_PLAYER;
    GAME.SIMULATION_MODE = GAME.HUMAN_PLAYER == 0 ? 1 : 0;
}

// The form's message row, above the frame's bottom side: `text` centred, the rest
// of the row blank.
void FORM_MESSAGE(const std::string& message) {
    const std::string text = message.substr(0, 77);
    std::string line(77, ' ');
    line.replace(static_cast<std::size_t>(38 - static_cast<int>(text.size()) / 2), text.size(), text);
    WRITE_XY(2, 23, line);
}

// A world name follows the rule of saved-game names, so that the world a save
// records can be found again by its load: a plain name of letters and digits
// (kept as typed).
bool PLAIN_WORLD_NAME(const std::string& name) {
    std::string checked = name;
    return FILENAME_OK(checked) && checked.size() == name.size();
}

// The world is loaded as soon as its name is accepted, so that the fields
// after it see that world's number of regions. A name that finds no world is
// asked again, with the reason on the message row: started where there is no
// world file at all, the form would otherwise ask for ever without a word. Esc
// gives up (false) and leaves the form for the menu.
bool ASK_WORLD() {
    std::string name;
    const std::string prompt = "Enter name of world to play :";
    for (;;) {
        name = "WORLD90";
        // The field shows its default without clearing: after a rejected name of
        // eight characters its last one would still stand behind the default.
        WRITE_XY(static_cast<int16_t>(PROMPT_X + prompt.size() + 1), 4, std::string(8, ' '));
        if (!READ_STRING_OR_ESCAPE(name, PROMPT_X, 4, 8, prompt)) return false;
        WORLD_FILE_NAME = name + ".wld";
        const std::string file = WORLD_FILE_NAME.str();
        if (!PLAIN_WORLD_NAME(name) || !FILE_EXISTS(file)) {
            FORM_MESSAGE("No world file " + file + " : type a name, or Esc for the menu");
        } else if (!LOAD_WORLD_DETAILS(file)) {
            FORM_MESSAGE("World file " + file + " cannot be read : type a name, or Esc for the menu");
        } else if (MAX_REG < 2) {
            // One region could not be shared by the fewest players.
            FORM_MESSAGE("World file " + file + " has too few regions : type a name, or Esc for the menu");
        } else {
            FORM_MESSAGE("");
            return true;
        }
    }
}

}  // namespace

bool SETUP_SCREEN() {
    bool STANDARD_ATTRIBS;
    do {
        CURSOR_ON();
        TEXTCOLOR(7);
        SCREEN_FRAME("VELMORIA : SETUP");
        LINE_IN_FRAME(22);
        TEXTCOLOR(15);

        if (!ASK_WORLD()) {
            CLRSCR();
            CURSOR_OFF();
            return false;
        }
        // Every player is dealt a region at the start, so a small world takes
        // as many players as it has regions.
        const int16_t most_players = std::min<int16_t>(ABS_MAX_PLAYER, MAX_REG);
        ASK_NUMBER(GAME.NUM_PLAYERS, most_players, 5, 2,
                   "Enter number of players (2-" + INT_STR(most_players) + ") :", 2, most_players);
        STANDARD_ATTRIBS = true;
        GET_YES_OR_NO_OPTION(STANDARD_ATTRIBS, PROMPT_X, 6, "Use default player characteristics");
        ASK_GAME_OPTIONS(true);
    } while (!GET_YES_OR_NO("Are all of these details correct"));

    CLRSCR();
    CURSOR_OFF();
    // Declining the defaults draws new attributes; accepting them keeps
    // whatever the attributes now hold (the defaults, or an earlier game's).
    if (!STANDARD_ATTRIBS) SETUP_PLAYER_ATTRIBS();
    return true;
}

void DISPLAY_OPTIONS_SCREEN() {
    CLOSEGRAPH();
    SCREEN_1();
    do {
        CURSOR_ON();
        SCREEN_FRAME("VELMORIA : OPTIONS SCREEN");
        LINE_IN_FRAME(22);
        // The world and the number of players are fixed for the game.
        // A world's name may run to 255 characters: it is cut at the frame's side.
        WRITE_XY(PROMPT_X, 4, ("World name = " + WORLD_NAME.str()).substr(0, 80 - PROMPT_X));
        WRITE_XY(PROMPT_X, 5, "Number of players = " + INT_STR(GAME.NUM_PLAYERS));
        ASK_GAME_OPTIONS(false);
    } while (!GET_YES_OR_NO("Are all of these details correct"));

    CLRSCR();
    CURSOR_OFF();
    REDRAW_MAP();
}

void SETUP_PLAYER_ATTRIBS() {
    for (int16_t player = 1; player <= ABS_MAX_PLAYER; ++player)
        for (int16_t attrib = 1; attrib <= MAX_ATTRIB; ++attrib)
            GAME.PLAYER_ATTRIBS[player][attrib] = static_cast<uint8_t>(RANDOM(4) + 1);
}
