// The continent bonus and computer reinforcement placement: the probe, the
// style tests and megapower containment.
#include <algorithm>
#include <vector>

#include "ai/reinforcement.h"
#include "ai/threat.h"
#include "tests/support/rules_fixture.h"

namespace {

class REINFORCEMENT_TEST : public RULES_TEST {
protected:
    void SetUp() override {
        RULES_TEST::SetUp();
        GAME.NUM_PLAYERS = 3;
    }
};

TEST_F(REINFORCEMENT_TEST, BonusCountsEveryContinentHeldWhole) {
    INSTALL_BUILT_IN_WORLD();
    struct CASE {
        const char* name;
        std::vector<int16_t> player_1_regions;
        int16_t bonus;
        std::vector<int16_t> flagged;
    };
    const std::vector<CASE> cases = {
        {"North America and Australasia", {1, 2, 3, 4, 5, 6, 7, 8, 9, 27, 28, 29, 30}, 7, {1, 5}},
        {"all of Asia but its last region, the world's last", {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}, 0, {}},
        {"all of South America but its first region", {11, 12, 13}, 0, {}},
    };
    for (const CASE& c : cases) {
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {1, 2};
        for (int16_t r : c.player_1_regions) REGIONS[r].PLAYER = 1;
        CONTS.fill(3);
        EXPECT_EQ(ARMY_CONT_ALLOCATION(1), c.bonus) << c.name;
        for (int16_t cont = 1; cont <= MAX_CONT; ++cont) {
            const bool flagged = std::find(c.flagged.begin(), c.flagged.end(), cont) != c.flagged.end();
            EXPECT_EQ(CONTS[cont], flagged ? 1 : 3) << c.name << ", continent " << cont;  // others keep their flag
        }
    }
}

TEST_F(REINFORCEMENT_TEST, AOneRegionContinentCountsLikeAnyOther) {
    BUILD_WORLD({1, 1, 2}, {{1, 2}, {2, 3}});
    SET_MAP({{2, 1}, {2, 1}, {1, 1}});
    EXPECT_EQ(ARMY_CONT_ALLOCATION(1), 2);
    EXPECT_EQ(CONTS[2], 1);
}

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

TEST_F(REINFORCEMENT_TEST, ProbeOnAMultipleOfFiveRegionsSeesOnlyAFifth) {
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

TEST_F(REINFORCEMENT_TEST, MegapowerContainmentInTheRoundAfterADesignation) {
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

TEST_F(REINFORCEMENT_TEST, StyleFourChoosesItsTargetContinent) {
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

TEST_F(REINFORCEMENT_TEST, ArmiesBeyondTheCapAreLostButCountAsPlaced) {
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

}  // namespace
