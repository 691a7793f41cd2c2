#include "display/caption.h"

#include <array>
#include <charconv>
#include <cstring>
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

std::string player_text(int16_t player) {
    return "player " + std::to_string(player) + " (" + COLOUR_NAME(PLAYER_COLS[player]) + ")";
}

// "player N (colour)" for every player, made once: the caption is made anew
// every turn.
std::string_view PLAYER_TEXT(int16_t player) {
    static const std::array<std::string, ABS_MAX_PLAYER + 1> texts = [] {
        std::array<std::string, ABS_MAX_PLAYER + 1> made;
        for (int16_t p = 1; p <= ABS_MAX_PLAYER; ++p) made[p] = player_text(p);
        return made;
    }();
    return texts[player];
}

// The caption put together in place: its longest, with two of the longest
// colour names and the highest turn, is under a hundred bytes.
struct CAPTION_TEXT {
    char CHARS[160];
    std::size_t LEN = 0;
    void ADD(std::string_view part) {
        std::memcpy(CHARS + LEN, part.data(), part.size());
        LEN += part.size();
    }
    std::string_view VIEW() const { return {CHARS, LEN}; }
};

CAPTION_TEXT COMPOSE_TURN_CAPTION(int16_t PLAYER) {
    CAPTION_TEXT caption;
    caption.ADD(DEFAULT_CAPTION);
    caption.ADD(DASH);
    caption.ADD("turn ");
    char* const turn = caption.CHARS + caption.LEN;
    caption.LEN = static_cast<std::size_t>(std::to_chars(turn, turn + 12, GAME.TURN).ptr - caption.CHARS);
    if (PLAYER >= 1 && PLAYER <= GAME.NUM_PLAYERS) {
        caption.ADD(DASH);
        caption.ADD(PLAYER_TEXT(PLAYER));
        caption.ADD(" to move");
    }
    caption.ADD(DASH);
    if (GAME.SIMULATION_MODE || GAME.HUMAN_PLAYER < 1 || GAME.HUMAN_PLAYER > GAME.NUM_PLAYERS) {
        caption.ADD("simulation");
    } else {
        caption.ADD("you are ");
        caption.ADD(PLAYER_TEXT(GAME.HUMAN_PLAYER));
    }
    return caption;
}

}  // namespace

const char* COLOUR_NAME(uint16_t COLOUR) { return COLOUR < COLOUR_NAMES.size() ? COLOUR_NAMES[COLOUR] : "?"; }

std::string TURN_CAPTION(int16_t PLAYER) { return std::string(COMPOSE_TURN_CAPTION(PLAYER).VIEW()); }

void SHOW_TURN_CAPTION(int16_t PLAYER) { SET_CAPTION(COMPOSE_TURN_CAPTION(PLAYER).VIEW()); }

void SHOW_PROGRAM_CAPTION() { SET_CAPTION(DEFAULT_CAPTION); }
