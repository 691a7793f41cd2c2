#include "game/view.h"

#include "console/file_utils.h"
#include "game/world_data.h"

bool GAME_REPLACED = false;
int16_t RESUME_TURN_OF = 0;

namespace {

void NOTHING() {}
void NOTHING_FOR_PLAYER(int16_t) {}
void NO_COLOUR(uint16_t) {}
void NO_LINE(int16_t) {}
void NO_TEXT(std::string_view) {}
void NO_TEXT_AT(int16_t, int16_t, const std::string&) {}

bool ANSWER_NO(const std::string&) { return false; }
int16_t ALL_FOLLOW(int16_t MOST) { return MOST; }

// The first region of the player, 0 when he has none.
int16_t FIRST_REGION_OF(int16_t PLAYR) {
    for (int16_t r = 1; r <= MAX_REG; ++r)
        if (REGIONS[r].PLAYER == PLAYR) return r;
    return 0;
}
int16_t FIRST_HUMAN_REGION() { return FIRST_REGION_OF(GAME.HUMAN_PLAYER); }
void ALL_ON_FIRST_REGION(int16_t PLAYR, int16_t NUMBER, int16_t& T, int16_t& N) {
    T = FIRST_REGION_OF(PLAYR);
    N = NUMBER;
}

}  // namespace

constexpr GAME_VIEW NO_VIEW = {
    NOTHING, NOTHING, NOTHING, NOTHING_FOR_PLAYER, NO_COLOUR, NOTHING_FOR_PLAYER,
    NO_LINE, NO_TEXT, NO_TEXT_AT, NOTHING_FOR_PLAYER, NOTHING_FOR_PLAYER,
};

constinit GAME_VIEW VIEW = NO_VIEW;

void SET_VIEW(const GAME_VIEW& view) { VIEW = view; }

constexpr GAME_PROMPTS NO_PROMPTS = {
    NOTHING, ANSWER_NO, ALL_FOLLOW, FIRST_HUMAN_REGION, ALL_ON_FIRST_REGION, NOTHING, NOTHING, NOTHING,
};

constinit GAME_PROMPTS PROMPTS = NO_PROMPTS;

void SET_PROMPTS(const GAME_PROMPTS& prompts) { PROMPTS = prompts; }

std::string RIGHT_ALIGNED(int32_t value, int width) {
    std::string digits = INT_STR(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}
