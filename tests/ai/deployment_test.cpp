// The initial deployment: dealing the regions and the starting armies.
#include <vector>

#include "ai/deployment.h"
#include "ai/reinforcement.h"
#include "game/stats.h"
#include "tests/support/rules_fixture.h"

namespace {

class DEPLOYMENT_TEST : public RULES_TEST {};

TEST_F(DEPLOYMENT_TEST, RegionsAreDealtInTurnStartingWithPlayerTwo) {
    INSTALL_BUILT_IN_WORLD();
    GAME.NUM_PLAYERS = 4;
    GAME.HUMAN_PLAYER = 0;
    GAME.SIMULATION_MODE = true;
    // The deal draws regions 1, 2, 3, ... in order; region 1 is drawn again
    // before region 2 to show that a taken region is drawn past.
    SCRIPTED_RANDOM draws({0, 0, 1});
    for (int16_t d = 2; d < 42; ++d) draws.add({d});
    draws.then_generate(5);
    INIT_REGIONS();
    for (int16_t r = 1; r <= 42; ++r) EXPECT_EQ(REGIONS[r].PLAYER, r % 4 + 1) << "region " << r;
    EXPECT_EQ(PLAYERS[1].REGS, 10);
    EXPECT_EQ(PLAYERS[2].REGS, 11);
    EXPECT_EQ(PLAYERS[3].REGS, 11);
    EXPECT_EQ(PLAYERS[4].REGS, 10);
    EXPECT_EQ(std::vector<int16_t>(draws.requests().begin(), draws.requests().begin() + 43), REPEATED(42, 43));
}

TEST_F(DEPLOYMENT_TEST, EveryPlayerBuildsUpToTheStartingTotal) {
    INSTALL_BUILT_IN_WORLD();
    const std::vector<int16_t> totals = {0, 0, 75, 50, 37, 30, 25, 21, 18, 16, 15};
    for (int16_t players = 2; players <= 10; ++players) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = players;
        GAME.SIMULATION_MODE = true;
        PLAYER_ATTACK = true;
        CONTS[2] = 1;
        REG_DANGER[50] = 3;
        SET_FIXED_SEED(1000u + players);
        INIT_REGIONS();
        EXPECT_EQ(NUM_START_ARMIES(), totals[players]);
        int16_t regions = 0;
        for (int16_t p = 1; p <= players; ++p) {
            EXPECT_EQ(PLAYERS[p].ARMIES, totals[players]) << players << " players, player " << p;
            EXPECT_EQ(PLAYERS[p].NEXT_CONT, 0);
            regions = static_cast<int16_t>(regions + PLAYERS[p].REGS);
        }
        EXPECT_EQ(regions, 42);
        EXPECT_EQ(INVARIANT_FAULT(), "") << players << " players";
        EXPECT_FALSE(PLAYER_ATTACK);
        EXPECT_EQ(CONTS[2], 0);
        EXPECT_EQ(REG_DANGER[50], 0);
    }
    SET_FIXED_SEED(std::nullopt);
}

// After the last placement every status field shows the player's full count.
TEST_F(DEPLOYMENT_TEST, TheStatusFieldsShowTheArmiesAfterTheLastPlacement) {
    INSTALL_BUILT_IN_WORLD();
    GAME.NUM_PLAYERS = 4;
    GAME.SIMULATION_MODE = true;
    SET_FIXED_SEED(7u);
    static std::vector<int16_t> shown;
    shown.assign(GAME.NUM_PLAYERS + 1, -1);
    GAME_VIEW view = NO_VIEW;
    view.DISPLAY_PLAYER_STATS = [](int16_t I) { shown[I] = PLAYERS[I].ARMIES; };
    SET_VIEW(view);
    INIT_REGIONS();
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p) EXPECT_EQ(shown[p], NUM_START_ARMIES()) << "player " << p;
    SET_FIXED_SEED(std::nullopt);
}

// A world of three regions and five players, as a loaded game could hold:
// the deal starts with player 2, so players 1 and 5 are dealt nothing, and the
// placements pass them over.
TEST_F(DEPLOYMENT_TEST, APlayerDealtNoRegionIsPassedOver) {
    BUILD_WORLD({1, 1, 1}, {{1, 2}, {2, 3}});
    for (const bool human : {false, true}) {
        SCOPED_TRACE(human ? "human player 5" : "a simulation");
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 5;
        GAME.SIMULATION_MODE = !human;
        GAME.HUMAN_PLAYER = human ? 5 : 0;
        SET_FIXED_SEED(77u);
        INIT_REGIONS();
        EXPECT_EQ(PLAYERS[1].REGS + PLAYERS[5].REGS, 0);
        EXPECT_EQ(PLAYERS[1].ARMIES + PLAYERS[5].ARMIES, 0);
        for (int16_t p = 2; p <= 4; ++p) EXPECT_EQ(PLAYERS[p].ARMIES, NUM_START_ARMIES()) << "player " << p;
        EXPECT_EQ(INVARIANT_FAULT(), "");
    }
    SET_FIXED_SEED(std::nullopt);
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

TEST_F(DEPLOYMENT_TEST, ComputerPlacementByInitialStyle) {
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
