#include "display/caption.h"

#include <array>

#include "display/map_screen.h"
#include "game/world_data.h"
#include "platform/caption.h"

namespace {

constexpr std::array<const char*, 16> COLOUR_NAMES = {
    "black", "blue",      "green",      "cyan",      "red",           "magenta", "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};

constexpr const char* DASH = " \u2014 ";

std::string player_text(int16_t player) {
    return "player " + std::to_string(player) + " (" + COLOUR_NAME(PLAYER_COLS[player]) + ")";
}

}  // namespace

const char* COLOUR_NAME(uint16_t COLOUR) { return COLOUR < COLOUR_NAMES.size() ? COLOUR_NAMES[COLOUR] : "?"; }

std::string TURN_CAPTION(int16_t PLAYER) {
    std::string caption(DEFAULT_CAPTION);
    caption += DASH + std::string("turn ") + std::to_string(GAME.TURN);
    if (PLAYER >= 1 && PLAYER <= GAME.NUM_PLAYERS) caption += DASH + player_text(PLAYER) + " to move";
    if (GAME.SIMULATION_MODE || GAME.HUMAN_PLAYER < 1 || GAME.HUMAN_PLAYER > GAME.NUM_PLAYERS)
        caption += DASH + std::string("simulation");
    else
        caption += DASH + std::string("you are ") + player_text(GAME.HUMAN_PLAYER);
    return caption;
}

void SHOW_TURN_CAPTION(int16_t PLAYER) { SET_CAPTION(TURN_CAPTION(PLAYER)); }

void SHOW_PROGRAM_CAPTION() { SET_CAPTION(DEFAULT_CAPTION); }
