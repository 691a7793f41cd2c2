#include "display/caption.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "display/comfort.h"
#include "display/map_screen.h"
#include "game/world_data.h"
#include "platform/frontend/caption.h"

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

// A turn's caption as it is made from: the turn, the player to move (0 for
// none in the game) and the human (0 for a simulation).
struct TURN_CAPTION_OF {
    int16_t TURN, PLAYER, HUMAN;
};

TURN_CAPTION_OF TURN_CAPTION_NOW(int16_t PLAYER) {
    const bool to_move = PLAYER >= 1 && PLAYER <= GAME.NUM_PLAYERS;
    const bool human = !GAME.SIMULATION_MODE && GAME.HUMAN_PLAYER >= 1 && GAME.HUMAN_PLAYER <= GAME.NUM_PLAYERS;
    return {GAME.TURN, to_move ? PLAYER : int16_t{0}, human ? GAME.HUMAN_PLAYER : int16_t{0}};
}

CAPTION_TEXT COMPOSE_TURN_CAPTION(const TURN_CAPTION_OF& of) {
    CAPTION_TEXT caption;
    caption.ADD(DEFAULT_CAPTION);
    caption.ADD(DASH);
    caption.ADD("turn ");
    char* const turn = caption.CHARS + caption.LEN;
    caption.LEN = static_cast<std::size_t>(std::to_chars(turn, turn + 12, of.TURN).ptr - caption.CHARS);
    if (of.PLAYER != 0) {
        caption.ADD(DASH);
        caption.ADD(PLAYER_TEXT(of.PLAYER));
        caption.ADD(" to move");
    }
    caption.ADD(DASH);
    if (of.HUMAN == 0) {
        caption.ADD("simulation");
    } else {
        caption.ADD("you are ");
        caption.ADD(PLAYER_TEXT(of.HUMAN));
    }
    return caption;
}

// The caption is set every turn and read only by a window: it is made when
// read, from a key holding all it is made from.
uint64_t KEY_OF(const TURN_CAPTION_OF& of) {
    return static_cast<uint16_t>(of.TURN) | uint64_t{static_cast<uint16_t>(of.PLAYER)} << 16 |
           uint64_t{static_cast<uint16_t>(of.HUMAN)} << 32;
}

void MAKE_TURN_CAPTION(uint64_t key, std::string& caption) {
    const TURN_CAPTION_OF of{static_cast<int16_t>(key & 0xFFFF), static_cast<int16_t>(key >> 16 & 0xFFFF),
                             static_cast<int16_t>(key >> 32 & 0xFFFF)};
    caption.assign(COMPOSE_TURN_CAPTION(of).VIEW());
}

}  // namespace

const char* COLOUR_NAME(uint16_t COLOUR) { return COLOUR < COLOUR_NAMES.size() ? COLOUR_NAMES[COLOUR] : "?"; }

std::string TURN_CAPTION(int16_t PLAYER) { return std::string(COMPOSE_TURN_CAPTION(TURN_CAPTION_NOW(PLAYER)).VIEW()); }

void SHOW_TURN_CAPTION(int16_t PLAYER) { SET_CAPTION_MADE(MAKE_TURN_CAPTION, KEY_OF(TURN_CAPTION_NOW(PLAYER))); }

void SHOW_PROGRAM_CAPTION() {
    SET_CAPTION(DEFAULT_CAPTION);
    FORGET_WHOSE_TURN();
}
