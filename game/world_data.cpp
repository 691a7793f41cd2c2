/*
 * Owns the state of the game and of the current world, and the region sets derived from them. The
 * built-in world's rows are spread into the C_ arrays at compile time, INSTALL_BUILT_IN_WORLD
 * copies these into the current world, and COUNT_HOLDINGS derives WORLD_SETS from its tables and
 * HOLDINGS from REGIONS. SET_REGION_HOLDING then keeps HOLDINGS in step one region at a time;
 * after a direct write to REGIONS or the world's tables, RECOUNT_HOLDINGS must run before the sets
 * are read. The checks at the end compare the kept figures with a fresh count.
 */
#include "game/world_data.h"

#include <bit>
#include <cstdio>
#include <string>
#include <string_view>

// --- The current world
PSTRING<255> WORLD_NAME;
PSTRING<255> MAP_FILE_NAME;
int16_t MAX_REG = 0;
int16_t MAX_CONT = 0;
POSITION_ARRAY POS{};
REG_BYTE_ARRAY REG_CONTS{};
REG_BYTE_ARRAY NUM_LINKS{};
REG_BYTE_ARRAY EDGE_CONT{};
REG_LINKS_ARRAY LINKS{};
REG_NAME_ARRAY REG_NAMES{};
CONT_NAME_ARRAY CONT_NAMES{};
CONT_BYTE_ARRAY CONT_VALUE{};
CONT_BYTE_ARRAY CONT_SIZES{};
PSTRING<12> WORLD_FILE_NAME;

EXIT_PROC EXIT_SAVE = nullptr;

// --- The game
GAME_DATA_REC GAME;
REG_REC_ARRAY REGIONS{};
REG_INTEGER_ARRAY REG_DANGER{};
CONT_BYTE_ARRAY CONTS{};
CONTS_INTEGER_ARRAY AVERAGE_CONTS{};
CONTS_INTEGER_ARRAY TOTAL_CONTS{};
PROFILE_CONTS_ARRAY PROFILE_CONTS{};
PLAYER_REC_ARRAY PLAYERS{};
int16_t CURR_PLAYER = 0;
bool PLAYER_ATTACK = false;
bool CARD_GIVEN = false;
int16_t DEL_FACTOR = 0;
bool WAITS = false;
GAME_HISTORY_ARRAY GAME_HISTORY{};
bool QUIT = false;
uint16_t CHALLENGERS = 0;
uint16_t NEW_GAME_CHALLENGERS = 0;
// Both records are derived data: WORLD_SETS changes with the world's tables, HOLDINGS also with
// the owner or armies of a region.
WORLD_SETS_REC WORLD_SETS{};
HOLDINGS_REC HOLDINGS{};

namespace {

// A string constant of the records, built at compile time; a text longer than
// the field does not compile.
template <std::size_t N>
constexpr PSTRING<N> PSTR(std::string_view s) {
    // During constant evaluation a throw that is reached is a compile error, which is how a long
    // text stops the build.
    if (s.size() > N) throw "text longer than its field";
    PSTRING<N> p;
    p.LEN = static_cast<uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) p.CHARS[i] = s[i];
    return p;
}

// Styles per player: attack, allocation, initial allocation, retreat.
constexpr uint8_t DEFAULT_STYLES[ABS_MAX_PLAYER][MAX_ATTRIB] = {
    {1, 1, 1, 1},  //  1
    {1, 1, 4, 2},  //  2
    {2, 2, 4, 3},  //  3
    {3, 3, 4, 4},  //  4
    {4, 4, 4, 1},  //  5
    {1, 1, 2, 2},  //  6
    {2, 2, 1, 3},  //  7
    {3, 1, 3, 4},  //  8
    {4, 3, 4, 1},  //  9
    {1, 2, 4, 2},  // 10
};

// "World 1990". A second fill point with x = 0 means the region is one area.
struct REGION_ROW {
    std::string_view NAME;
    uint8_t CONT;
    std::array<uint8_t, MAX_LINK> LINKS;  // in stored order, 0 after the last
    uint8_t EDGE;
    std::array<uint16_t, 4> POS;          // x1, y1, x2, y2
};

// Row r - 1 is region r, and links name regions by that number, so moving a row means renumbering
// the links. Each link stands in the rows of both its regions. Edge is 1 for the regions with a
// link into another continent: Alaska has it through 35, Okhotsk.
constexpr REGION_ROW WORLD_1990_REGIONS[C_MAX_REG] = {
    // name              cont  links                       edge    x1   y1   x2   y2
    {"Alaska",            1, {2, 4, 35},                    1, { 84,  56,   0,   0}},  //  1
    {"NW Territory",      1, {1, 3, 4, 5},                  0, {122,  63,   0,   0}},  //  2
    {"Greenland",         1, {2, 5, 6, 14},                 1, {152,  85, 158,  49}},  //  3
    {"Alberta",           1, {1, 2, 5, 7},                  0, { 80,  93,   0,   0}},  //  4
    {"Ontario",           1, {2, 3, 4, 6, 7, 8},            0, {110, 100,   0,   0}},  //  5
    {"Quebec",            1, {3, 5, 8},                     0, {141, 115,   0,   0}},  //  6
    {"Western U.S.",      1, {4, 5, 8, 9},                  0, { 68, 122,   0,   0}},  //  7
    {"Eastern U.S.",      1, {5, 6, 7, 9},                  0, { 97, 131,   0,   0}},  //  8
    {"Central America",   1, {7, 8, 10},                    1, {106, 156,   0,   0}},  //  9
    {"Columbia",          2, {9, 11, 12},                   1, {146, 177,   0,   0}},  // 10
    {"Peru",              2, {10, 12, 13},                  0, {133, 211,   0,   0}},  // 11
    {"Brazil",            2, {10, 11, 13, 21},              1, {189, 206,   0,   0}},  // 12
    {"Argentina",         2, {11, 12},                      0, {172, 254,   0,   0}},  // 13
    {"Iceland",           3, {3, 15, 16},                   1, {282,  64,   0,   0}},  // 14
    {"Great Britain",     3, {14, 16, 18, 19},              0, {308,  90, 298,  90}},  // 15
    {"Scandinavia",       3, {14, 15, 17, 18},              0, {342,  76,   0,   0}},  // 16
    {"Ukraine",           3, {16, 18, 20, 31, 37, 38},      1, {379,  90,   0,   0}},  // 17
    {"Low Countries",     3, {15, 16, 17, 19, 20},          0, {333,  94,   0,   0}},  // 18
    {"Spain",             3, {15, 18, 20, 21},              1, {301, 115,   0,   0}},  // 19
    {"Southern Europe",   3, {17, 18, 19, 21, 22, 38},      1, {338, 109,   0,   0}},  // 20
    {"West Africa",       4, {12, 19, 20, 22, 23, 24},      1, {304, 149,   0,   0}},  // 21
    {"Egypt",             4, {20, 21, 24, 38},              1, {353, 147,   0,   0}},  // 22
    {"Zaire",             4, {21, 24, 25, 26},              0, {343, 190,   0,   0}},  // 23
    {"Sudan",             4, {21, 22, 23, 26, 38},          1, {394, 176,   0,   0}},  // 24
    {"South Africa",      4, {23, 26},                      0, {359, 235,   0,   0}},  // 25
    {"Mozambique",        4, {23, 24, 25},                  0, {379, 203,   0,   0}},  // 26
    {"Indonesia",         5, {28, 29, 41},                  1, {570, 192, 549, 197}},  // 27
    {"New Guinea",        5, {27, 29, 30},                  0, {622, 198,   0,   0}},  // 28
    {"West Australia",    5, {27, 28, 30},                  0, {578, 238,   0,   0}},  // 29
    {"East Australia",    5, {28, 29},                      0, {615, 242,   0,   0}},  // 30
    {"Central Russia",    6, {17, 32, 37, 39},              1, {431,  88,   0,   0}},  // 31
    {"Siberia",           6, {31, 33, 34, 39, 42},          0, {475,  73,   0,   0}},  // 32
    {"Yakutsk",           6, {32, 34, 35},                  0, {520,  69,   0,   0}},  // 33
    {"Irkutsk",           6, {32, 33, 35, 42},              0, {520,  90,   0,   0}},  // 34
    {"Okhotsk",           6, {1, 33, 34, 36, 42},           1, {564,  62,   0,   0}},  // 35
    {"Japan",             6, {35, 42},                      0, {605, 114, 589, 123}},  // 36
    {"Persia",            6, {17, 31, 38, 39, 40},          1, {438, 126,   0,   0}},  // 37
    {"Middle East",       6, {17, 20, 22, 24, 37, 40},      1, {406, 144,   0,   0}},  // 38
    {"China",             6, {31, 32, 37, 40, 41, 42},      0, {524, 128,   0,   0}},  // 39
    {"India",             6, {37, 38, 39, 41},              0, {485, 148,   0,   0}},  // 40
    {"Thailand",          6, {27, 39, 40},                  1, {539, 157,   0,   0}},  // 41
    {"Mongolia",          6, {32, 34, 35, 36, 39},          0, {551, 105,   0,   0}},  // 42
};

// SIZE must equal the number of regions whose CONT names this continent. The threat code divides
// by it for the share a player holds, so it may not be 0 for a continent in use.
struct CONTINENT_ROW {
    std::string_view NAME;
    uint8_t VALUE;
    uint8_t SIZE;
};

constexpr CONTINENT_ROW WORLD_1990_CONTINENTS[C_MAX_CONT] = {
    // name            value  size      regions
    {"North America",    5,    9},   //  1..9
    {"South America",    3,    4},   // 10..13
    {"Europe",           6,    7},   // 14..20
    {"Africa",           4,    6},   // 21..26
    {"Australasia",      2,    4},   // 27..30
    {"Asia",             9,   12},   // 31..42
};

// The C_ tables are the rows above spread over the game's one-based arrays;
// the slots past the built-in world stay zero.
template <typename TABLE, typename FILL>
constexpr TABLE PER_REGION(FILL fill) {
    // Starts from an all-zero table and lets `fill` write one slot per row. Slot r takes row r -
    // 1; slot 0 keeps its zeros.
    TABLE t{};
    for (int r = 1; r <= C_MAX_REG; ++r) fill(t[r], WORLD_1990_REGIONS[r - 1]);
    return t;
}
template <typename TABLE, typename FILL>
constexpr TABLE PER_CONTINENT(FILL fill) {
    TABLE t{};
    for (int c = 1; c <= C_MAX_CONT; ++c) fill(t[c], WORLD_1990_CONTINENTS[c - 1]);
    return t;
}

}  // namespace

// Moves the zero-based rows to one-based indices: a[2][3] is DEFAULT_STYLES[1][2], which is 4.
constinit const PLAYER_ATTRIB_ARRAY DEFAULT_PLAYER_ATTRIBS = [] {
    PLAYER_ATTRIB_ARRAY a{};
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        for (int k = 1; k <= MAX_ATTRIB; ++k) a[p][k] = DEFAULT_STYLES[p - 1][k - 1];
    return a;
}();

// The empty string fills slot 0, so that the three letters stand at 1 to 3.
constinit const ARRAY_1<PSTRING<1>, 3> CARD_TYPE = {PSTRING<1>{}, PSTR<1>("S"), PSTR<1>("L"), PSTR<1>("A")};

constinit const POSITION_ARRAY C_POS = PER_REGION<POSITION_ARRAY>([](auto& slot, const REGION_ROW& row) {
    for (int k = 1; k <= 4; ++k) slot[k] = row.POS[k - 1];
});
constinit const REG_BYTE_ARRAY C_REG_CONTS =
    PER_REGION<REG_BYTE_ARRAY>([](auto& slot, const REGION_ROW& row) { slot = row.CONT; });
// Counted from the row and not written by hand, so the number cannot drift from the list: Alaska's
// 2, 4, 35 give 3.
constinit const REG_BYTE_ARRAY C_NUM_LINKS = PER_REGION<REG_BYTE_ARRAY>([](auto& slot, const REGION_ROW& row) {
    slot = 0;
    for (uint8_t link : row.LINKS)
        if (link != 0) ++slot;
});
constinit const REG_BYTE_ARRAY C_EDGE_CONT =
    PER_REGION<REG_BYTE_ARRAY>([](auto& slot, const REGION_ROW& row) { slot = row.EDGE; });
// Copies the closing zeros too. Readers go by NUM_LINKS and so stop before them.
constinit const REG_LINKS_ARRAY C_LINKS = PER_REGION<REG_LINKS_ARRAY>([](auto& slot, const REGION_ROW& row) {
    for (int l = 1; l <= MAX_LINK; ++l) slot[l] = row.LINKS[l - 1];
});
// The field holds 15 characters, and "Central America" and "Southern Europe" use them all; a
// longer name would not compile.
constinit const REG_NAME_ARRAY C_REG_NAMES =
    PER_REGION<REG_NAME_ARRAY>([](auto& slot, const REGION_ROW& row) { slot = PSTR<15>(row.NAME); });
constinit const CONT_NAME_ARRAY C_CONT_NAMES =
    PER_CONTINENT<CONT_NAME_ARRAY>([](auto& slot, const CONTINENT_ROW& row) { slot = PSTR<13>(row.NAME); });
constinit const CONT_BYTE_ARRAY C_CONT_VALUE =
    PER_CONTINENT<CONT_BYTE_ARRAY>([](auto& slot, const CONTINENT_ROW& row) { slot = row.VALUE; });
constinit const CONT_BYTE_ARRAY C_CONT_SIZES =
    PER_CONTINENT<CONT_BYTE_ARRAY>([](auto& slot, const CONTINENT_ROW& row) { slot = row.SIZE; });

// Replaces the tables of the world but leaves REGIONS as it is. The recount has to come last,
// because it reads the sizes, links, continents and edges set above it.
void INSTALL_BUILT_IN_WORLD() {
    WORLD_NAME = "World 1990";
    WORLD_FILE_NAME = "world90.wld";
    MAP_FILE_NAME = "world90.map";
    MAX_CONT = C_MAX_CONT;
    MAX_REG = C_MAX_REG;
    POS = C_POS;
    REG_CONTS = C_REG_CONTS;
    NUM_LINKS = C_NUM_LINKS;
    EDGE_CONT = C_EDGE_CONT;
    LINKS = C_LINKS;
    REG_NAMES = C_REG_NAMES;
    CONT_NAMES = C_CONT_NAMES;
    CONT_VALUE = C_CONT_VALUE;
    CONT_SIZES = C_CONT_SIZES;
    RECOUNT_HOLDINGS();
}

void WORLD_DATA_INIT() {
    // Only here: a later game that keeps the "default" characteristics keeps
    // whatever the previous game ended with.
    GAME.PLAYER_ATTRIBS = DEFAULT_PLAYER_ATTRIBS;
    INSTALL_BUILT_IN_WORLD();
}

namespace {

// Derives both records from the tables and REGIONS and writes nowhere but to its two arguments.
// That lets the same count fill the kept records and make fresh ones to compare them with.
void COUNT_HOLDINGS(WORLD_SETS_REC& w, HOLDINGS_REC& h) {
    // The sets and sums below are built up by adding to them, so whatever was there before has to
    // go first.
    w = WORLD_SETS_REC{};
    h = HOLDINGS_REC{};
    // Keeps the region number within the fixed arrays whatever MAX_REG holds; a negative one
    // counts as an empty world.
    const int regions = MAX_REG < 0 ? 0 : MAX_REG > ABS_MAX_REG ? ABS_MAX_REG : MAX_REG;
    for (int r = 1; r <= regions; ++r) {
        for (int l = 1; l <= NUM_LINKS[r] && l <= MAX_LINK; ++l) {
            // NEIGHBOURS holds the links going out of r, LINKED_FROM those coming in. They differ
            // where a link is listed on one side alone.
            w.NEIGHBOURS[r] |= REGION_BIT(LINKS[r][l]);
            if (LINKS[r][l] <= ABS_MAX_REG) w.LINKED_FROM[LINKS[r][l]] |= REGION_BIT(r);
        }
        if (REG_CONTS[r] <= ABS_MAX_CONT) w.CONTINENT[REG_CONTS[r]] |= REGION_BIT(r);
        if (EDGE_CONT[r] == 1) w.EDGE |= REGION_BIT(r);
    }
    // A walk in steps of 5 around the regions meets each one once exactly when their number shares
    // no factor with 5. As 5 is prime, not being a multiple of it is enough: 42 qualifies, 40 does
    // not.
    w.SWEEP_VISITS_EACH_ONCE = regions > 0 && regions % 5 != 0;
    // Looks for the number that undoes a step of 5 modulo the regions. For 42 that is 17, as 5 *
    // 17 = 85 = 2 * 42 + 1. In a world of one region every remainder is 0, so the target is 1 %
    // regions and not 1; otherwise the search would never end.
    if (w.SWEEP_VISITS_EACH_ONCE)
        while ((5 * w.STEP_INVERSE) % regions != 1 % regions) ++w.STEP_INVERSE;
    // Otherwise the ranks are only kept apart, one to a region, and never walked.
    for (int r = 1; r <= regions; ++r) {
        // The rank is the number of steps from region 1 to r, counted from 0. With 42 regions,
        // region 6 gives 5 * 17 % 42 = 1, the first step, and region 2 gives 17, as 1 + 5 * 17 =
        // 86 wraps round to 2.
        w.SWEEP_RANK[r] = static_cast<uint8_t>(w.SWEEP_VISITS_EACH_ONCE ? (r - 1) * w.STEP_INVERSE % regions : r - 1);
        w.REGION_AT_RANK[w.SWEEP_RANK[r]] = static_cast<uint8_t>(r);
        // The sets by rank have bit 0 for the first region of the walk, while the sets by region
        // start at bit 1. The two kinds must not be mixed in one expression.
        if (REG_CONTS[r] <= ABS_MAX_CONT) w.CONTINENT_BY_RANK[REG_CONTS[r]] |= REGION_BIT(w.SWEEP_RANK[r]);
        if (EDGE_CONT[r] == 1) w.EDGE_BY_RANK |= REGION_BIT(w.SWEEP_RANK[r]);
    }
    for (int r = 1; r <= regions; ++r) {
        const REG_REC& reg = REGIONS[r];
        // Owner and continent index the arrays below, so a region with either out of range is left
        // out. Owner 0, nobody, is kept and has a set of his own.
        if (reg.PLAYER < 0 || reg.PLAYER > ABS_MAX_PLAYER || REG_CONTS[r] > ABS_MAX_CONT) continue;
        h.OWNED[reg.PLAYER] |= REGION_BIT(r);
        h.OWNED_BY_RANK[reg.PLAYER] |= REGION_BIT(w.SWEEP_RANK[r]);
        const int c = REG_CONTS[r];
        // The continent's total takes in the armies of all the regions counted, while PROFILE
        // splits them among the players and leaves out owner 0.
        h.CONT_ARMIES[c] = static_cast<int16_t>(h.CONT_ARMIES[c] + reg.ARMIES);
        if (reg.PLAYER > 0) h.PROFILE[c][reg.PLAYER] = static_cast<int16_t>(h.PROFILE[c][reg.PLAYER] + reg.ARMIES);
    }
    // Needs a loop of its own: whether a neighbour is foreign can be told only when the OWNED sets
    // are complete.
    for (int r = 1; r <= regions; ++r) {
        const int16_t p = REGIONS[r].PLAYER;
        // Any other owner makes a border, nobody included, and a region that nobody holds is
        // itself on the border when a player holds a neighbour.
        if (p < 0 || p > ABS_MAX_PLAYER || (w.NEIGHBOURS[r] & ~h.OWNED[p]) == 0) continue;
        h.BORDER |= REGION_BIT(r);
        h.BORDER_BY_RANK |= REGION_BIT(w.SWEEP_RANK[r]);
    }
}

}  // namespace

void RECOUNT_HOLDINGS() { COUNT_HOLDINGS(WORLD_SETS, HOLDINGS); }

// Brings the border up to date after R has changed hands. Beyond R itself, only a region that
// lists R among its links can be affected, hence LINKED_FROM and not NEIGHBOURS. REGIONS and the
// OWNED sets must already show the new owner.
void REDRAW_BORDER(int16_t R) {
    // Takes the lowest region left in the set on each round; `left & (left - 1)` removes that bit.
    for (REGION_SET left = WORLD_SETS.LINKED_FROM[R] | REGION_BIT(R); left != 0; left &= left - 1) {
        const int x = std::countr_zero(left);
        const REGION_SET bit = REGION_BIT(x), ranked = REGION_BIT(WORLD_SETS.SWEEP_RANK[x]);
        if ((WORLD_SETS.NEIGHBOURS[x] & ~HOLDINGS.OWNED[REGIONS[x].PLAYER]) != 0) {
            HOLDINGS.BORDER |= bit;
            HOLDINGS.BORDER_BY_RANK |= ranked;
        } else {
            HOLDINGS.BORDER &= ~bit;
            HOLDINGS.BORDER_BY_RANK &= ~ranked;
        }
    }
}

// Gives region R to player P with A armies and adjusts the kept sums by the difference. If player
// 2 loses it with 5 armies to player 3 with 4, the continent's total falls by 1, player 2's share
// by 5, and player 3's rises by 4. The arguments are not checked, and the counts in PLAYERS are
// left to the caller.
void SET_REGION_HOLDING(int16_t R, int16_t P, int16_t A) {
    REG_REC& reg = REGIONS[R];
    const int c = REG_CONTS[R];
    // The old owner and armies are read from `reg` down to the test for a new owner, so REGIONS
    // may be written only after that.
    HOLDINGS.CONT_ARMIES[c] = static_cast<int16_t>(HOLDINGS.CONT_ARMIES[c] + A - reg.ARMIES);
    // Taking away before adding also serves an unchanged owner: both lines then meet in one cell,
    // which ends up changed by A less the old armies.
    if (reg.PLAYER > 0) HOLDINGS.PROFILE[c][reg.PLAYER] = static_cast<int16_t>(HOLDINGS.PROFILE[c][reg.PLAYER] - reg.ARMIES);
    if (P > 0) HOLDINGS.PROFILE[c][P] = static_cast<int16_t>(HOLDINGS.PROFILE[c][P] + A);
    // Clear first, then set: when P already owns R both lines touch the same bit, and the other
    // order would drop it.
    HOLDINGS.OWNED[reg.PLAYER] &= ~REGION_BIT(R);
    HOLDINGS.OWNED[P] |= REGION_BIT(R);
    const REGION_SET ranked = REGION_BIT(WORLD_SETS.SWEEP_RANK[R]);
    HOLDINGS.OWNED_BY_RANK[reg.PLAYER] &= ~ranked;
    HOLDINGS.OWNED_BY_RANK[P] |= ranked;
    const bool new_owner = reg.PLAYER != P;
    reg.PLAYER = P;
    reg.ARMIES = A;
    // Armies play no part in the border, so a mere change in their number skips this work.
    if (new_owner) REDRAW_BORDER(R);
}

namespace {

// Describes the first difference between the kept records and a fresh count, or returns an empty
// string when there is none.
std::string WHAT_HOLDINGS_MISS() {
    WORLD_SETS_REC world;
    HOLDINGS_REC holdings;
    COUNT_HOLDINGS(world, holdings);
    // Tested first, since the holdings are counted with the world's links and ranks: a stale world
    // would show up below as a wrong holding.
    if (!(world == WORLD_SETS)) return "the world's region sets are not those of its tables";
    for (int p = 0; p <= ABS_MAX_PLAYER; ++p)
        if (holdings.OWNED[p] != HOLDINGS.OWNED[p] || holdings.OWNED_BY_RANK[p] != HOLDINGS.OWNED_BY_RANK[p])
            return "the set of player " + std::to_string(p) + "'s regions is not the one REGIONS gives";
    if (holdings.BORDER != HOLDINGS.BORDER || holdings.BORDER_BY_RANK != HOLDINGS.BORDER_BY_RANK)
        return "the regions with a hostile link are not those REGIONS gives";
    // Owners and borders have been compared by now, so a difference left over lies in the armies.
    if (!(holdings == HOLDINGS)) return "the armies per continent are not those REGIONS gives";
    return {};
}

// Checks REGIONS against its own rules, then the totals in PLAYERS against sums made here. It
// returns the first fault found, or an empty string.
std::string WHAT_IS_BROKEN() {
    ARRAY_1<int16_t, ABS_MAX_PLAYER> regs{};
    ARRAY_1<int32_t, ABS_MAX_PLAYER> armies{};
    for (int r = 1; r <= MAX_REG && r <= ABS_MAX_REG; ++r) {
        const REG_REC& reg = REGIONS[r];
        // The labels are built only for a report: this check runs after every change.
        auto region = [r] { return "region " + std::to_string(r); };
        if (reg.ARMIES < 0 || reg.ARMIES > MAX_REGION_ARMIES)
            return region() + " holds " + std::to_string(reg.ARMIES) + " armies";
        // Must come before the sums below, which use the owner as an index.
        if (reg.PLAYER < 0 || reg.PLAYER > GAME.NUM_PLAYERS || reg.PLAYER > ABS_MAX_PLAYER)
            return region() + " is owned by player " + std::to_string(reg.PLAYER) + " of " +
                   std::to_string(GAME.NUM_PLAYERS);
        // Armies and an owner come together: a region held by a player has at least one army, and
        // one held by nobody has none.
        if ((reg.ARMIES > 0) != (reg.PLAYER != 0))
            return region() + " has " + std::to_string(reg.ARMIES) + " armies and owner " +
                   std::to_string(reg.PLAYER);
        if (reg.PLAYER != 0) {
            ++regs[reg.PLAYER];
            armies[reg.PLAYER] += reg.ARMIES;
        }
    }
    // Runs past GAME.NUM_PLAYERS on purpose: a player who is not in the game has to count 0
    // regions and 0 armies.
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p) {
        auto player = [p] { return "player " + std::to_string(p); };
        if (PLAYERS[p].REGS != regs[p])
            return player() + " counts " + std::to_string(PLAYERS[p].REGS) + " regions but owns " +
                   std::to_string(regs[p]);
        if (PLAYERS[p].ARMIES != armies[p])
            return player() + " counts " + std::to_string(PLAYERS[p].ARMIES) + " armies but holds " +
                   std::to_string(armies[p]);
    }
    // The region sets are counted afresh once a turn and where they are read
    // (CHECK_HOLDINGS), not after every change: a fresh count after each army
    // moved made the Debug builds' games many times slower.
    return {};
}

}  // namespace

// Here `where` names the step about to read the sets, so the report says "before";
// CHECK_GAME_INVARIANTS says "after".
void CHECK_HOLDINGS(const char* where) {
    const std::string broken = WHAT_HOLDINGS_MISS();
    if (broken.empty()) return;
    std::fprintf(stderr, "velmoria: game state broken before %s: %s\n", where, broken.c_str());
    // The message goes to stderr first, because the error code alone does not say what was wrong.
    RUN_ERROR(INVARIANT_ERROR);
}

// Covers REGIONS and the totals in PLAYERS but not the region sets, which CHECK_HOLDINGS compares.
void CHECK_GAME_INVARIANTS(const char* where) {
    const std::string broken = WHAT_IS_BROKEN();
    if (broken.empty()) return;
    std::fprintf(stderr, "velmoria: game state broken after %s: %s\n", where, broken.c_str());
    RUN_ERROR(INVARIANT_ERROR);
}
