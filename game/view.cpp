/*
 * Holds the two tables of function pointers through which the rules show and ask, and turns a
 * message's parts into text. Both tables start out silent; SET_VIEW and SET_PROMPTS copy a whole
 * table over the old one, so the table passed in need not outlive the call. A message travels as a
 * kind and two numbers until MESSAGE_LINE_OF builds its line, from a fixed template for the usual
 * turn line and through LINE_WRITER for the rest.
 */
#include "game/view.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "console/file_utils.h"
#include "game/world_data.h"

bool GAME_REPLACED = false;
int16_t RESUME_TURN_OF = 0;

namespace {

// A do-nothing function for each signature in the tables, so that the rules can call through a
// pointer without testing it for null.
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
// Offers the whole NUMBER in one step. T comes back as 0 when the player holds no region.
void ALL_ON_FIRST_REGION(int16_t PLAYR, int16_t NUMBER, int16_t& T, int16_t& N) {
    T = FIRST_REGION_OF(PLAYR);
    N = NUMBER;
}

}  // namespace

// The entries go by position, in the order of GAME_VIEW's fields. Several fields share a
// signature, so two swapped entries would still compile.
constexpr GAME_VIEW NO_VIEW = {
    NOTHING, NOTHING, NOTHING, NOTHING_FOR_PLAYER, NO_COLOUR, NOTHING_FOR_PLAYER,
    NO_LINE, NO_TEXT, NO_TEXT_AT, NOTHING_FOR_PLAYER, NOTHING_FOR_PLAYER,
};

// Filled in at compile time, so even code that runs during static initialisation finds callable
// pointers here.
constinit GAME_VIEW VIEW = NO_VIEW;

void SET_VIEW(const GAME_VIEW& view) { VIEW = view; }

constexpr GAME_PROMPTS NO_PROMPTS = {
    NOTHING, ANSWER_NO, ALL_FOLLOW, FIRST_HUMAN_REGION, ALL_ON_FIRST_REGION, NOTHING, NOTHING, NOTHING,
};

constinit GAME_PROMPTS PROMPTS = NO_PROMPTS;

void SET_PROMPTS(const GAME_PROMPTS& prompts) { PROMPTS = prompts; }

namespace {

struct LINE_WRITER {
    MESSAGE_LINE& LINE;
    void TEXT(std::string_view text) {
        // Cuts the text at the end of the buffer: with 118 of the 120 places used, a text of five
        // characters adds two.
        const std::size_t n = std::min(text.size(), sizeof LINE.TEXT - LINE.LENGTH);
        std::memcpy(LINE.TEXT + LINE.LENGTH, text.data(), n);
        LINE.LENGTH = static_cast<uint8_t>(LINE.LENGTH + n);
    }
    // Pascal's Write(value:width): right-aligned in `width` columns, never cut.
    void NUMBER(int32_t value, int width = 0) {
        // The longest value, -2147483648, takes 11 characters.
        char digits[12];
        const auto length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
        for (int i = length; i < width; ++i) TEXT(" ");
        TEXT({digits, static_cast<std::size_t>(length)});
    }
    void NAME(int32_t r) { TEXT({REG_NAMES[r].CHARS, REG_NAMES[r].LEN}); }
};

// Writes 0 <= value < 10^width right-aligned into the `width` places ending at `end`.
void PLACE_DIGITS(char* end, int32_t value) {
    // The test comes after the first digit, so that 0 is written as one digit and not left blank.
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
}

}  // namespace

MESSAGE_LINE MESSAGE_LINE_OF(const GAME_MESSAGE& M) {
    // TEXT is not cleared here; what lies past LENGTH has no meaning, and there is no closing
    // zero.
    MESSAGE_LINE line;
    // The turn line comes every turn: its usual values are placed into the
    // line's fixed text at once.
    if (M.KIND == MESSAGE_KIND::TURN_LINE && M.A >= 0 && M.A <= 99999 && M.B >= 0 && M.B <= 99) {
        static constexpr char TEXT[] = "Turn :         Current Megapower :   ";
        static_assert(sizeof TEXT - 1 == 7 + 5 + 23 + 2);
        std::memcpy(line.TEXT, TEXT, sizeof TEXT - 1);
        // The number's field ends at 7 + 5 = 12, so turn 42 fills places 10 and 11 and leaves the
        // blanks before it.
        PLACE_DIGITS(line.TEXT + 12, M.A);
        PLACE_DIGITS(line.TEXT + 37, M.B);
        line.LENGTH = sizeof TEXT - 1;
        return line;
    }
    LINE_WRITER w{line};
    switch (M.KIND) {
    case MESSAGE_KIND::ATTACKER_STRENGTH:
        w.TEXT("ATTACKER (");
        w.NAME(M.A);
        w.TEXT(") : ");
        w.NUMBER(M.B, 4);
        break;
    case MESSAGE_KIND::DEFENDER_STRENGTH:
        w.TEXT("   DEFENDER  (");
        w.NAME(M.A);
        w.TEXT(") : ");
        w.NUMBER(M.B, 4);
        break;
    case MESSAGE_KIND::ATTACKER_WINS:
        w.TEXT("ATTACKER (");
        w.NAME(M.A);
        w.TEXT(") Wins Conflict. ");
        w.NUMBER(M.B);
        w.TEXT(" Army(s) Survive");
        break;
    case MESSAGE_KIND::DEFENDER_REPELS:
        w.TEXT("DEFENDER  (");
        w.NAME(M.A);
        w.TEXT(") Repells Attack. ");
        w.NUMBER(M.B);
        w.TEXT(" Army(s) survive");
        break;
    case MESSAGE_KIND::RETREAT:
        w.TEXT("Player ");
        w.NUMBER(M.A);
        w.TEXT(" retreats from attack on ");
        w.NAME(M.B);
        break;
    case MESSAGE_KIND::CARD_TRADE:
        w.TEXT("Player ");
        w.NUMBER(M.A);
        w.TEXT(" trades cards for ");
        w.NUMBER(M.B);
        w.TEXT(" armies");
        break;
    case MESSAGE_KIND::INITIAL_ALLOCATION: w.TEXT("Initial allocation of player armies."); break;
    // Reached for values outside the template's ranges. Turn 100000 takes six columns and moves
    // the rest one to the right.
    case MESSAGE_KIND::TURN_LINE:
        w.TEXT("Turn : ");
        w.NUMBER(M.A, 5);
        w.TEXT("   Current Megapower : ");
        w.NUMBER(M.B, 2);
        break;
    }
    return line;
}

std::string MESSAGE_TEXT(const GAME_MESSAGE& M) { return std::string(MESSAGE_LINE_OF(M).VIEW()); }

std::string RIGHT_ALIGNED(int32_t value, int width) {
    std::string digits = INT_STR(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}
