// The initial deployment: dealing the regions and the starting armies.
#include <vector>

#include "game/deployment.h"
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

}  // namespace
