#include "game/view.h"

#include "console/file_utils.h"
#include "game/world_data.h"

namespace {

void NOTHING() {}
void NOTHING_FOR_PLAYER(int16_t) {}
void NO_COLOUR(uint16_t) {}
void NO_LINE(int16_t) {}
void NO_TEXT(const GAME_MESSAGE&) {}
void NO_TEXT_AT(int16_t, int16_t, const GAME_MESSAGE&) {}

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

std::string MESSAGE_TEXT(const GAME_MESSAGE& M) {
    auto name = [](int32_t r) { return REG_NAMES[r].str(); };
    switch (M.KIND) {
    case MESSAGE_KIND::ATTACKER_STRENGTH: return "ATTACKER (" + name(M.A) + ") : " + RIGHT_ALIGNED(M.B, 4);
    case MESSAGE_KIND::DEFENDER_STRENGTH: return "   DEFENDER  (" + name(M.A) + ") : " + RIGHT_ALIGNED(M.B, 4);
    case MESSAGE_KIND::ATTACKER_WINS:
        return "ATTACKER (" + name(M.A) + ") Wins Conflict. " + INT_STR(M.B) + " Army(s) Survive";
    case MESSAGE_KIND::DEFENDER_REPELS:
        return "DEFENDER  (" + name(M.A) + ") Repells Attack. " + INT_STR(M.B) + " Army(s) survive";
    case MESSAGE_KIND::RETREAT: return "Player " + INT_STR(M.A) + " retreats from attack on " + name(M.B);
    case MESSAGE_KIND::CARD_TRADE: return "Player " + INT_STR(M.A) + " trades cards for " + INT_STR(M.B) + " armies";
    case MESSAGE_KIND::INITIAL_ALLOCATION: return "Initial allocation of player armies.";
    case MESSAGE_KIND::TURN_LINE:
        return "Turn : " + RIGHT_ALIGNED(M.A, 5) + "   Current Megapower : " + RIGHT_ALIGNED(M.B, 2);
    }
    return {};
}

std::string RIGHT_ALIGNED(int32_t value, int width) {
    std::string digits = INT_STR(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}
