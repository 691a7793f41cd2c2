// Where a computer player places its armies: the probe, the style tests and
// megapower containment for reinforcements, the initial styles at the deal.
#include <algorithm>
#include <vector>

#include "game/deployment.h"
#include "game/reinforcement.h"
#include "game/stats.h"
#include "game/threat.h"
#include "tests/support/rules_fixture.h"

namespace {

class PLACEMENT_TEST : public RULES_TEST {
protected:
    void SetUp() override {
        RULES_TEST::SetUp();
        GAME.NUM_PLAYERS = 3;
    }
};

// Player 1 holds regions 1 to 5 (continent 1, which it pursues), player 2 the
// rest (continent 2); region 4 alone borders the enemy, so it alone passes the
// style 2 test.
void PURSUIT_WORLD(int16_t regions) {
    std::vector<int16_t> conts;
    std::vector<LINK> links{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {4, 6}};
    for (int16_t r = 1; r <= regions; ++r) conts.push_back(r <= 5 ? 1 : 2);
    for (int16_t r = 6; r < regions; ++r) links.push_back({r, static_cast<int16_t>(r + 1)});
    BUILD_WORLD(conts, links);
    for (int16_t r = 1; r <= regions; ++r) REGIONS[r] = {3, static_cast<int16_t>(r <= 5 ? 1 : 2)};
    RECOUNT_PLAYERS();
    SET_REG_DANGER_LEVELS();
    PLAYERS[1].NEXT_CONT = 1;
    GAME.PLAYER_ATTRIBS[1][ALLOCATION_STYLE] = 2;
}

TEST_F(PLACEMENT_TEST, ProbeOnAMultipleOfFiveRegionsSeesOnlyAFifth) {
    struct CASE {
        int16_t regions;
        std::vector<int16_t> script;
        int16_t placed_on;
        std::vector<int16_t> requests;
    };
    const std::vector<CASE> cases = {
        // 12 regions: from region 1 in steps of 5 the walk reaches region 4 at its fourth step.
        {12, {0}, 4, {12}},
        // 10 regions: the walk only ever sees regions 1 and 6; it ends on region 1,
        // which failed the test but is the player's own, and is used.
        {10, {0}, 1, {10}},
        // Started from region 2 it sees 2 and 7 and ends on 7, not the player's: a
        // random own region follows (8, then 1).
        {10, {1, 7, 0}, 1, {10, 10, 10}},
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 2;
        PURSUIT_WORLD(c.regions);
        SCRIPTED_RANDOM draws;
        for (int16_t v : c.script) draws.add({v});
        ALLOCATE_PLAYER_ARMYS(1, 1);
        EXPECT_EQ(REGIONS[c.placed_on].ARMIES, 4) << c.regions << " regions";
        EXPECT_EQ(PLAYERS[1].ARMIES, 16);
        EXPECT_EQ(draws.requests(), c.requests) << c.regions << " regions";
    }
}

// Twelve regions: player 1 holds continent 1 (regions 1 to 6), player 2 regions
// 7 to 9 and player 3 regions 10 to 12 of continent 2. Region 4 borders player 2
// and region 6 player 3.
void TWO_FRONTS_WORLD(bool border_with_2 = true) {
    std::vector<LINK> links{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 10}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}};
    if (border_with_2) links.push_back({4, 7});
    BUILD_WORLD({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}, links);
    for (int16_t r = 1; r <= 12; ++r) REGIONS[r] = {3, static_cast<int16_t>(r <= 6 ? 1 : r <= 9 ? 2 : 3)};
    RECOUNT_PLAYERS();
    SET_REG_DANGER_LEVELS();
}

TEST_F(PLACEMENT_TEST, MegapowerContainmentInTheRoundAfterADesignation) {
    struct CASE {
        const char* name;
        bool border_with_2;
        int16_t mega_count;
        int16_t placed_on;
    };
    const std::vector<CASE> cases = {
        {"next to the megapower", true, 5, 4},
        {"later rounds use the style: its probe ends on region 5", true, 4, 5},
        {"no region next to the megapower: the probe's last region", false, 5, 5},
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 3;
        TWO_FRONTS_WORLD(c.border_with_2);
        GAME.MEGAPOWER = 2;
        GAME.MEGA_COUNT = c.mega_count;
        SCRIPTED_RANDOM draws({0});
        ALLOCATE_PLAYER_ARMYS(1, 1);
        EXPECT_EQ(REGIONS[c.placed_on].ARMIES, 4) << c.name;
        EXPECT_EQ(draws.requests(), std::vector<int16_t>{12}) << c.name;
    }
    // The megapower itself places by its style.
    CLEAR_GAME_STATE();
    GAME.NUM_PLAYERS = 3;
    TWO_FRONTS_WORLD();
    GAME.MEGAPOWER = 1;
    GAME.MEGA_COUNT = 5;
    SCRIPTED_RANDOM draws({0});
    ALLOCATE_PLAYER_ARMYS(1, 1);
    EXPECT_EQ(REGIONS[5].ARMIES, 4);
}

TEST_F(PLACEMENT_TEST, StyleFourChoosesItsTargetContinent) {
    struct CASE {
        const char* name;
        bool holds_region_7;
        int16_t tc_draw;
        int16_t placed_on;
    };
    const std::vector<CASE> cases = {
        // Continent 1 held whole: the pursued continent is none, so the best held one,
        // continent 1, where region 6 is an edge region.
        {"all held whole", false, 0, 6},
        {"all held whole, the one-in-four draw", false, 1, 6},
        // Region 7 makes continent 2 the pursued one, with region 7 on its edge.
        {"the pursued continent", true, 0, 7},
        {"one time in four the best held continent", true, 1, 6},
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 3;
        TWO_FRONTS_WORLD();
        if (c.holds_region_7) {
            REGIONS[7].PLAYER = 1;
            RECOUNT_PLAYERS();
            SET_REG_DANGER_LEVELS();
        }
        GAME.PLAYER_ATTRIBS[1][ALLOCATION_STYLE] = 4;
        SCRIPTED_RANDOM draws({c.tc_draw, 0});
        ALLOCATE_PLAYER_ARMYS(1, 1);
        EXPECT_EQ(REGIONS[c.placed_on].ARMIES, 4) << c.name;
        EXPECT_EQ(draws.requests(), (std::vector<int16_t>{4, 12})) << c.name;
    }
}

TEST_F(PLACEMENT_TEST, ArmiesBeyondTheCapAreLostButCountAsPlaced) {
    TWO_FRONTS_WORLD();
    for (int16_t r = 2; r <= 6; ++r) REGIONS[r].PLAYER = 2;
    REGIONS[1].ARMIES = 999;
    RECOUNT_PLAYERS();
    SET_REG_DANGER_LEVELS();
    // Each army: the probe ends on region 5, player 2's, and the fallback draws region 1.
    SCRIPTED_RANDOM draws({0, 0, 0, 0, 0, 0});
    RECORDED_VIEW::START();
    ALLOCATE_PLAYER_ARMYS(1, 3);
    EXPECT_EQ(REGIONS[1].ARMIES, 999);
    EXPECT_EQ(PLAYERS[1].ARMIES, 999);
    EXPECT_EQ(draws.requests(), REPEATED(12, 6));
    EXPECT_EQ(RECORDED_VIEW::REDRAWS, 3);  // the map is redrawn after every army
}

// Twelve regions in two continents; player 1 holds 1 to 6 with one army each,
// player 2 the rest. Region 6 is the only edge region of continent 1.
void SMALL_DEAL(bool player_1_holds_first_half = true) {
    BUILD_WORLD({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2},
                {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}});
    for (int16_t r = 1; r <= 12; ++r) {
        const bool first = player_1_holds_first_half ? r <= 6 : r % 2 == 0;
        REGIONS[r] = {1, static_cast<int16_t>(first ? 1 : 2)};
    }
    RECOUNT_PLAYERS();
    STATS();
}

TEST_F(PLACEMENT_TEST, InitialPlacementByInitialStyle) {
    struct CASE {
        const char* name;
        int16_t style;
        bool first_half;
        bool flag_continent_1;
        int16_t others_in_continent_1;
        std::vector<int16_t> script;
        int16_t placed_on;
        std::vector<int16_t> requests;
    };
    const std::vector<CASE> cases = {
        // Nothing passes the tests at deployment time: style 1 keeps the probe's last
        // region (5) when it is its own...
        {"style 1 on its own last region", 1, true, false, 0, {0}, 5, {12}},
        // ...and otherwise takes a random region of its own (7 refused, then 4).
        {"style 1 after a foreign last region", 1, false, false, 0, {0, 6, 3}, 4, {12, 12, 12}},
        {"style 3 like style 1", 3, true, false, 0, {0}, 5, {12}},
        // Style 2 and 4 never keep an unpassed region: a random one of their own.
        {"style 2 takes a random region", 2, true, false, 0, {0, 7, 2}, 3, {12, 12, 12}},
        {"style 4 like style 2", 4, true, false, 0, {0, 2}, 3, {12, 12}},
        // A flagged continent makes its edge region 6 pass, used while others hold
        // at most 9 armies there.
        {"style 2 on a passing region", 2, true, true, 0, {0}, 6, {12}},
        {"style 2 where others hold 9", 2, true, true, 9, {0}, 6, {12}},
        {"style 2 where others hold 10", 2, true, true, 10, {0, 0}, 1, {12, 12}},
        {"any other style: a random region", 0, true, false, 0, {4}, 5, {12}},
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 2;
        GAME.SIMULATION_MODE = true;
        SMALL_DEAL(c.first_half);
        if (c.flag_continent_1) CONTS[1] = 1;
        if (c.others_in_continent_1 > 0) {
            REGIONS[5] = {c.others_in_continent_1, 2};
            RECOUNT_PLAYERS();
            STATS();
        }
        GAME.PLAYER_ATTRIBS[1][INIT_ALLOCATION_STYLE] = static_cast<uint8_t>(c.style);
        const int16_t before = REGIONS[c.placed_on].ARMIES;
        SCRIPTED_RANDOM draws;
        for (int16_t v : c.script) draws.add({v});
        INIT_PLAYER_ARMIES(1);
        EXPECT_EQ(REGIONS[c.placed_on].ARMIES, before + 1) << c.name;
        EXPECT_EQ(draws.requests(), c.requests) << c.name;
        EXPECT_EQ(INVARIANT_FAULT(), "") << c.name;
    }
}

}  // namespace
