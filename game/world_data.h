#pragma once
// The world data unit: every record and global that describes a running game,
// the constants that bound them, the current world's tables and the built-in
// world "World 1990". All tables are sized for the absolute maxima and indexed
// from 1, as the game numbers regions, continents and players; slot 0 of a
// 1-based table is never used.
#include <array>
#include <cstdint>

#include "platform/libraries/pstring.h"
#include "platform/libraries/system.h"

constexpr int16_t ABS_MAX_REG = 52;
constexpr int16_t ABS_MAX_CONT = 12;
constexpr int16_t ABS_MAX_PLAYER = 10;
constexpr int16_t MAX_LINK = 8;
constexpr int16_t MAX_ATTRIB = 4;
constexpr int16_t ATTACK_STYLE = 1;
constexpr int16_t ALLOCATION_STYLE = 2;
constexpr int16_t INIT_ALLOCATION_STYLE = 3;
constexpr int16_t RETREAT_STYLE = 4;
constexpr int16_t FRONT_LINE = 15;
constexpr int16_t MEGA_DURATION = 5;
constexpr int16_t C_MAX_REG = 42;
constexpr int16_t C_MAX_CONT = 6;
constexpr int16_t MAX_REGION_ARMIES = 999;
constexpr int16_t HISTORY_SIZE = 20;

// A 1-based array: element i for i in 1..N, with an unused slot 0.
template <typename T, std::size_t N>
using ARRAY_1 = std::array<T, N + 1>;

struct REG_REC {
    int16_t ARMIES = 0;
    int16_t PLAYER = 0;
    bool operator==(const REG_REC&) const = default;
};

struct PLAYER_REC {
    int32_t ARMIES = 0;
    int16_t REGS = 0;
    uint8_t NEXT_REG = 0;
    uint8_t NEXT_CONT = 0;
    uint8_t CURRENT_ENEMY = 0;
    int16_t REVENGE_MODE = 0;
    ARRAY_1<uint8_t, 4> CARD_ARRAY{};
    bool operator==(const PLAYER_REC&) const = default;
};

using REG_REC_ARRAY = ARRAY_1<REG_REC, ABS_MAX_REG>;
using PLAYER_REC_ARRAY = ARRAY_1<PLAYER_REC, ABS_MAX_PLAYER>;
using REG_INTEGER_ARRAY = ARRAY_1<int16_t, ABS_MAX_REG>;
using REG_BYTE_ARRAY = ARRAY_1<uint8_t, ABS_MAX_REG>;
using REG_LINKS_ARRAY = ARRAY_1<ARRAY_1<uint8_t, MAX_LINK>, ABS_MAX_REG>;
using REG_NAME_ARRAY = ARRAY_1<PSTRING<15>, ABS_MAX_REG>;
using POSITION_ARRAY = ARRAY_1<ARRAY_1<uint16_t, 4>, ABS_MAX_REG>;
using CONT_BYTE_ARRAY = ARRAY_1<uint8_t, ABS_MAX_CONT>;
using CONTS_INTEGER_ARRAY = ARRAY_1<int16_t, ABS_MAX_CONT>;
using CONT_NAME_ARRAY = ARRAY_1<PSTRING<13>, ABS_MAX_CONT>;
using PROFILE_CONTS_ARRAY = ARRAY_1<ARRAY_1<int16_t, ABS_MAX_PLAYER>, ABS_MAX_CONT>;  // [continent][player]
using PLAYER_ATTRIB_ARRAY = ARRAY_1<ARRAY_1<uint8_t, MAX_ATTRIB>, ABS_MAX_PLAYER>;    // [player][attribute]
using PLAYER_COL_ARRAY = ARRAY_1<uint8_t, ABS_MAX_PLAYER>;

struct GAME_DATA_REC {
    int16_t NUM_PLAYERS = 0;
    int16_t INTEL_OFF = 0;
    int16_t INTEL_DEF = 0;
    uint8_t SIMULATION_MODE = 0;
    uint8_t RETREAT_ALLOWED = 0;
    int16_t END_CONDITION = 0;
    int16_t LEVEL = 0;
    int16_t TURN = 0;
    PLAYER_ATTRIB_ARRAY PLAYER_ATTRIBS{};
    int16_t MEGAPOWER = 0;
    int16_t MEGA_COUNT = 0;
    int16_t NUM_MOVE_ARMIES = 0;
    int16_t HUMAN_PLAYER = 0;
    int16_t PREV_HUMAN = 0;
    std::array<uint8_t, 16> SPARE{};
    bool operator==(const GAME_DATA_REC&) const = default;
};

struct HISTORY_REC {
    int16_t TURN_NUM = 0;
    int16_t ATTACKER = 0;
    int16_t ATTACK_REG = 0;
    int16_t ATTACK_SIZE = 0;
    int16_t DEFENDER = 0;
    int16_t DEFEND_REG = 0;
    uint8_t SUCCESS = 0;
    bool operator==(const HISTORY_REC&) const = default;
};
// Indexes 0..20: entry 0 is the ring's header (its TURN_NUM is the newest entry).
using GAME_HISTORY_ARRAY = std::array<HISTORY_REC, HISTORY_SIZE + 1>;

// --- The current world (replaced by a world file or a load)
extern PSTRING<255> WORLD_NAME;
extern PSTRING<255> MAP_FILE_NAME;
extern int16_t MAX_REG;
extern int16_t MAX_CONT;
extern POSITION_ARRAY POS;
extern REG_BYTE_ARRAY REG_CONTS;
extern REG_BYTE_ARRAY NUM_LINKS;
extern REG_BYTE_ARRAY EDGE_CONT;
extern REG_LINKS_ARRAY LINKS;
extern REG_NAME_ARRAY REG_NAMES;
extern CONT_NAME_ARRAY CONT_NAMES;
extern CONT_BYTE_ARRAY CONT_VALUE;
extern CONT_BYTE_ARRAY CONT_SIZES;
extern PSTRING<12> WORLD_FILE_NAME;

// The exit handler that was installed before the program's own.
extern EXIT_PROC EXIT_SAVE;

// --- The game
extern GAME_DATA_REC GAME;
extern REG_REC_ARRAY REGIONS;
extern REG_INTEGER_ARRAY REG_DANGER;
extern CONT_BYTE_ARRAY CONTS;
extern CONTS_INTEGER_ARRAY AVERAGE_CONTS;
extern CONTS_INTEGER_ARRAY TOTAL_CONTS;
extern PROFILE_CONTS_ARRAY PROFILE_CONTS;
extern PLAYER_REC_ARRAY PLAYERS;
extern int16_t CURR_PLAYER;
extern bool PLAYER_ATTACK;
extern bool CARD_GIVEN;
extern int16_t DEL_FACTOR;
extern bool WAITS;
extern GAME_HISTORY_ARRAY GAME_HISTORY;
extern bool QUIT;
// The players the challenger plays whenever the computer plays them (bit p
// for player p; ai/challenger.h), in the game in progress and in every new
// game the deal starts. A save carries them (docs/saved-game.md); 0 is the
// game as it always was.
extern uint16_t CHALLENGERS;
extern uint16_t NEW_GAME_CHALLENGERS;
inline bool IS_CHALLENGER(int16_t PLAYR) { return PLAYR > 0 && PLAYR < 16 && ((CHALLENGERS >> PLAYR) & 1U) != 0; }

// --- Who holds what, as sets of regions: kept from REGIONS, so that the rules
// walk a player's own regions rather than the whole map. Every change of a
// region's owner or armies keeps them in step: the rules' own changes do it as
// they go (ADJUST_ARMY_SIZE, SET_REGION_HOLDING), and anything that writes
// REGIONS or the world's tables directly (the deal, a load, a test's map)
// counts them afresh with RECOUNT_HOLDINGS. The invariant check compares them
// with a fresh count.
using REGION_SET = uint64_t;  // bit r for region r
constexpr REGION_SET REGION_BIT(int r) { return REGION_SET{1} << r; }
// How many regions a set holds. The sets the rules count are small, and the
// build targets processors without a population-count instruction, for which
// the library's count is a call.
constexpr int COUNT_REGIONS(REGION_SET set) {
    int n = 0;
    for (; set != 0; set &= set - 1) ++n;
    return n;
}

// What follows from the world's tables alone.
struct WORLD_SETS_REC {
    ARRAY_1<REGION_SET, ABS_MAX_REG> NEIGHBOURS{};   // the regions of each region's own link list
    ARRAY_1<REGION_SET, ABS_MAX_REG> LINKED_FROM{};  // the regions whose lists hold each region
    ARRAY_1<REGION_SET, ABS_MAX_CONT> CONTINENT{};
    REGION_SET EDGE = 0;  // the regions with a link into another continent (EDGE_CONT)
    ARRAY_1<REGION_SET, ABS_MAX_CONT> CONTINENT_BY_RANK{};  // the same two, bit k for sweep rank k
    REGION_SET EDGE_BY_RANK = 0;
    // The computer players' sweeps step through the regions five at a time
    // (ai/region_cursor.h). When five and MAX_REG share no factor a sweep
    // visits every region once, and the regions' places in that order (their
    // sweep ranks) turn a sweep from any start into a rotation of the ranks.
    bool SWEEP_VISITS_EACH_ONCE = false;
    ARRAY_1<uint8_t, ABS_MAX_REG> SWEEP_RANK{};
    std::array<uint8_t, ABS_MAX_REG> REGION_AT_RANK{};
    uint8_t STEP_INVERSE = 0;  // 5 * STEP_INVERSE = 1 modulo MAX_REG
    bool operator==(const WORLD_SETS_REC&) const = default;
};
extern WORLD_SETS_REC WORLD_SETS;

// What follows from REGIONS: part of the game's state.
struct HOLDINGS_REC {
    ARRAY_1<REGION_SET, ABS_MAX_PLAYER> OWNED{};          // [0]: the regions nobody holds
    ARRAY_1<REGION_SET, ABS_MAX_PLAYER> OWNED_BY_RANK{};  // the same, bit k for sweep rank k
    CONTS_INTEGER_ARRAY CONT_ARMIES{};                    // as TOTAL_CONTS, now
    PROFILE_CONTS_ARRAY PROFILE{};                        // as PROFILE_CONTS, now
    // The regions with a link to a region of another owner (HOSTILE above 0),
    // by region and by sweep rank.
    REGION_SET BORDER = 0;
    REGION_SET BORDER_BY_RANK = 0;
    bool operator==(const HOLDINGS_REC&) const = default;
};
extern HOLDINGS_REC HOLDINGS;

// Counts WORLD_SETS and HOLDINGS afresh from the world's tables and REGIONS.
void RECOUNT_HOLDINGS();
// Region R passes to player P (0: nobody) with A armies, HOLDINGS kept in step;
// PLAYERS is the caller's.
void SET_REGION_HOLDING(int16_t R, int16_t P, int16_t A);
// The border of HOLDINGS taken afresh around R, whose owner has changed.
void REDRAW_BORDER(int16_t R);

// --- Constant tables
extern const PLAYER_ATTRIB_ARRAY DEFAULT_PLAYER_ATTRIBS;
extern const ARRAY_1<PSTRING<1>, 3> CARD_TYPE;  // "S", "L", "A"

// The built-in world "World 1990".
extern const POSITION_ARRAY C_POS;
extern const REG_BYTE_ARRAY C_REG_CONTS;
extern const REG_BYTE_ARRAY C_NUM_LINKS;
extern const REG_BYTE_ARRAY C_EDGE_CONT;
extern const REG_LINKS_ARRAY C_LINKS;
extern const REG_NAME_ARRAY C_REG_NAMES;
extern const CONT_NAME_ARRAY C_CONT_NAMES;
extern const CONT_BYTE_ARRAY C_CONT_VALUE;
extern const CONT_BYTE_ARRAY C_CONT_SIZES;

// Unit start-up: default attributes into GAME, the built-in world into the tables.
void WORLD_DATA_INIT();

// Installs the built-in world's tables (part of the start-up, also used by tools).
void INSTALL_BUILT_IN_WORLD();

// Checks the invariants between REGIONS and PLAYERS (counts and sums per player,
// owned exactly when armed, at most 999 armies). Debug and sanitizer builds
// call it after every change of a region; a failure names `where` and what
// broke on stderr and ends the program with run-time error INVARIANT_ERROR.
constexpr int16_t INVARIANT_ERROR = 201;
void CHECK_GAME_INVARIANTS(const char* where);
// The part of it that a rule reading the region sets relies on: WORLD_SETS and
// HOLDINGS against a fresh count. The same builds check it at the start of each
// turn and on entry to the computer players' attacks and moves, so that a map
// written into REGIONS without RECOUNT_HOLDINGS is caught soon after; not
// after every change, which made their games many times slower.
void CHECK_HOLDINGS(const char* where);
#ifdef VELMORIA_CHECK_INVARIANTS
#define VERIFY_GAME_INVARIANTS(where) CHECK_GAME_INVARIANTS(where)
#define VERIFY_HOLDINGS(where) CHECK_HOLDINGS(where)
#else
#define VERIFY_GAME_INVARIANTS(where) ((void)0)
#define VERIFY_HOLDINGS(where) ((void)0)
#endif
