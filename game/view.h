#pragma once
// What the rules show while they play, and what they ask the human player.
// The rules never call the presentation directly: they draw through VIEW (the
// map screen, the status panel and the message line) and ask through PROMPTS
// (yes-or-no, placement and movement prompts, the human's turn commands). The
// presentation installs both at start-up; until then, and in any run of the
// rules alone, VIEW is NO_VIEW, which shows nothing, and PROMPTS is
// NO_PROMPTS, which asks nobody. The seeded batches of the tests, the rules-only
// benchmark and any tool that plays games run that way, with no drawing and no
// console output. Nothing in the rules asks which tables are installed.
#include <cstdint>
#include <string>
#include <string_view>

// A line the rules show, kept as its parts until a view shows it: the view
// makes the text (MESSAGE_TEXT), so that a game nobody watches makes none.
enum class MESSAGE_KIND : uint8_t {
    ATTACKER_STRENGTH,   // A: the attacking region, B: its armies in the fight
    DEFENDER_STRENGTH,   // A: the defending region, B: its armies in the fight
    ATTACKER_WINS,       // A: the attacking region, B: its survivors
    DEFENDER_REPELS,     // A: the defending region, B: its survivors
    RETREAT,             // A: the retreating player, B: the region attacked
    CARD_TRADE,          // A: the player, B: the armies the cards bring
    INITIAL_ALLOCATION,  // the deal's placement of the starting armies
    TURN_LINE,           // A: the turn, B: the megapower
};
struct GAME_MESSAGE {
    MESSAGE_KIND KIND;
    int32_t A = 0;
    int32_t B = 0;
};
// The line's text, made in place without taking memory from the heap.
struct MESSAGE_LINE {
    char TEXT[120];
    uint8_t LENGTH = 0;
    std::string_view VIEW() const { return {TEXT, LENGTH}; }
};
MESSAGE_LINE MESSAGE_LINE_OF(const GAME_MESSAGE& M);
std::string MESSAGE_TEXT(const GAME_MESSAGE& M);

struct GAME_VIEW {
    void (*SEE_EGA_MAP)();
    void (*CLEAR_SAVE_AREA)();
    void (*DISPLAY_REGIONS)();
    void (*DISPLAY_PLAYER_STATS)(int16_t I);
    void (*TEXT_COLOUR)(uint16_t COL);
    // The text colour of player PLAYR's messages: his colour on the map.
    void (*PLAYER_TEXT_COLOUR)(int16_t PLAYR);
    void (*CLEAR_LINE)(int16_t LINE);
    void (*WRITE)(const GAME_MESSAGE& M);  // at the cursor, in the current colours
    void (*WRITE_XY)(int16_t X, int16_t Y, const GAME_MESSAGE& M);
    // The end of a won game: the winner's line, left until it is dismissed.
    void (*SHOW_WINNER)(int16_t PLAYR);
    // A player's turn begins: the window's title says whose it is.
    void (*TURN_BEGINS)(int16_t PLAYER);
};

// Shows nothing at all.
extern const GAME_VIEW NO_VIEW;

extern GAME_VIEW VIEW;
void SET_VIEW(const GAME_VIEW& view);

// The questions of the rules to the human player. A game without a human only
// ever waits (after attacks, when WAITS asks for it) and polls for a general
// command between turns.
struct GAME_PROMPTS {
    // Waits for a key or a button.
    void (*WAIT)();
    bool (*YES_OR_NO)(const std::string& MSG);
    // How many of the MOST armies able to follow a won attack do so (1..MOST).
    int16_t (*ARMIES_TO_FOLLOW)(int16_t MOST);
    // The human's region for one of his starting armies.
    int16_t (*INITIAL_REGION)();
    // One step of the human's placement of NUMBER armies: a region T of his and
    // N armies to put there (N comes in as 1).
    void (*PLACEMENT)(int16_t PLAYR, int16_t NUMBER, int16_t& T, int16_t& N);
    // The human's turn: attacks, card trades and general commands, until KEY
    // says how the turn ends.
    void (*TURN_COMMANDS)();
    // One general command between turns, when one is waiting.
    void (*GENERAL_COMMAND_POLL)();
    // The human's end-of-turn movement.
    void (*MANUAL_MOVE)();
};

// What the human's commands may tell the turn cycle (only the comfort layer
// does; the exact game never sets them). A load replaced the whole game in
// the middle of a pass: the pass ends where it is, and the loaded game begins
// afresh. RESUME_TURN_OF: the player whose turn the next pass resumes at its
// action phase, the continent bonus already paid (0: the pass goes on to the
// next player, as always).
extern bool GAME_REPLACED;
extern int16_t RESUME_TURN_OF;

// Asks nobody: waits and polls find nothing, and a question that reaches it
// anyway gets an answer that lets the game go on.
extern const GAME_PROMPTS NO_PROMPTS;

extern GAME_PROMPTS PROMPTS;
void SET_PROMPTS(const GAME_PROMPTS& prompts);

// Pascal's Write(value:width): right-aligned in `width` columns, never cut.
std::string RIGHT_ALIGNED(int32_t value, int width);
