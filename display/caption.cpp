#include "display/caption.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "display/map_screen.h"
#include "game/world_data.h"
#include "platform/caption.h"

namespace {

constexpr std::array<const char*, 16> COLOUR_NAMES = {
    "black", "blue",      "green",      "cyan",      "red",           "magenta", "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};

constexpr std::string_view DASH = " \u2014 ";

void APPEND_NUMBER(std::string& text, int number) {
    char digits[12];
    text.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
}

void APPEND_PLAYER(std::string& text, int16_t player) {
    text += "player ";
    APPEND_NUMBER(text, player);
    text += " (";
    text += COLOUR_NAME(PLAYER_COLS[player]);
    text += ')';
}

// The caption is made anew every turn: into one string that keeps its room, so
// that a turn costs no allocation.
void COMPOSE_TURN_CAPTION(std::string& caption, int16_t PLAYER) {
    caption.assign(DEFAULT_CAPTION);
    caption += DASH;
    caption += "turn ";
    APPEND_NUMBER(caption, GAME.TURN);
    if (PLAYER >= 1 && PLAYER <= GAME.NUM_PLAYERS) {
        caption += DASH;
        APPEND_PLAYER(caption, PLAYER);
        caption += " to move";
    }
    caption += DASH;
    if (GAME.SIMULATION_MODE || GAME.HUMAN_PLAYER < 1 || GAME.HUMAN_PLAYER > GAME.NUM_PLAYERS) {
        caption += "simulation";
    } else {
        caption += "you are ";
        APPEND_PLAYER(caption, GAME.HUMAN_PLAYER);
    }
}

}  // namespace

const char* COLOUR_NAME(uint16_t COLOUR) { return COLOUR < COLOUR_NAMES.size() ? COLOUR_NAMES[COLOUR] : "?"; }

std::string TURN_CAPTION(int16_t PLAYER) {
    std::string caption;
    COMPOSE_TURN_CAPTION(caption, PLAYER);
    return caption;
}

void SHOW_TURN_CAPTION(int16_t PLAYER) {
    static std::string caption;
    COMPOSE_TURN_CAPTION(caption, PLAYER);
    SET_CAPTION(caption);
}

void SHOW_PROGRAM_CAPTION() { SET_CAPTION(DEFAULT_CAPTION); }
