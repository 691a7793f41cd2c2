// Continent statistics, shares of a continent, the continent bonus and the
// megapower test.
#include <algorithm>
#include <vector>

#include "game/stats.h"
#include "tests/support/rules_fixture.h"

namespace {

// Checks the figures worked out from the map: shares of a continent, bonuses, army totals, the
// continent each player pursues and the megapower decision. A test first sets up a world, then
// fills in owners and armies, has the derived counts brought up to date and only then calls the
// function it checks. Results come back as return values or in globals such as CONTS and
// PROFILE_CONTS. Where a random draw matters it is scripted, so the outcome is fixed.
class STATS_TEST : public RULES_TEST {};

TEST_F(STATS_TEST, PercentHeldCountsASingleRegionAsNoHold) {
    // Continent 1 has 4 regions, continent 2 has 3, continent 3 a single one.
    BUILD_WORLD({1, 1, 1, 1, 2, 2, 2, 3}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}});
    struct CASE {
        std::vector<int16_t> owners;
        int16_t cont;
        int16_t expected;
    };
    const std::vector<CASE> cases = {
        {{1, 2, 2, 2, 2, 2, 2, 2}, 1, 0},   // 1 of 4
        {{1, 1, 2, 2, 2, 2, 2, 2}, 1, 50},  // 2 of 4
        {{1, 1, 1, 1, 2, 2, 2, 2}, 1, 100},
        {{2, 2, 2, 2, 1, 1, 2, 2}, 2, 66},  // 2 of 3, truncated
        {{2, 2, 2, 2, 2, 2, 2, 1}, 3, 0},   // a one-region continent never reads 100
    };
    GAME.NUM_PLAYERS = 2;
    for (const CASE& c : cases) {
        // Regions count from 1 and the owners vector from 0, hence r - 1. REGIONS is written
        // directly here, so the holdings must be counted afresh before a share is asked for.
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {1, c.owners[r - 1]};
        RECOUNT_HOLDINGS();
        EXPECT_EQ(PERCENT_HELD(1, c.cont), c.expected) << "continent " << c.cont;
    }
}

TEST_F(STATS_TEST, BonusCountsEveryContinentHeldWhole) {
    INSTALL_BUILT_IN_WORLD();
    struct CASE {
        const char* name;
        std::vector<int16_t> player_1_regions;
        int16_t bonus;
        std::vector<int16_t> flagged;
    };
    // The bonus of 7 is 5 for continent 1 plus 2 for continent 5. The near misses leave out region
    // 42 and region 10, the last and the first of their continents, so a scan that stops one short
    // or starts one late would pay a bonus.
    const std::vector<CASE> cases = {
        {"North America and Australasia", {1, 2, 3, 4, 5, 6, 7, 8, 9, 27, 28, 29, 30}, 7, {1, 5}},
        {"all of Asia but its last region, the world's last", {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}, 0, {}},
        {"all of South America but its first region", {11, 12, 13}, 0, {}},
    };
    for (const CASE& c : cases) {
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {1, 2};
        for (int16_t r : c.player_1_regions) REGIONS[r].PLAYER = 1;
        RECOUNT_HOLDINGS();
        // The mark 3 differs from the 1 that the call sets, which lets the loop below tell a
        // flagged continent from an untouched one.
        CONTS.fill(3);
        EXPECT_EQ(ARMY_CONT_ALLOCATION(1), c.bonus) << c.name;
        for (int16_t cont = 1; cont <= MAX_CONT; ++cont) {
            const bool flagged = std::find(c.flagged.begin(), c.flagged.end(), cont) != c.flagged.end();
            EXPECT_EQ(CONTS[cont], flagged ? 1 : 3) << c.name << ", continent " << cont;  // others keep their flag
        }
    }
}

TEST_F(STATS_TEST, AOneRegionContinentCountsLikeAnyOther) {
    BUILD_WORLD({1, 1, 2}, {{1, 2}, {2, 3}});
    // SET_MAP takes the owner and then the armies, while a REGIONS row takes the armies first.
    SET_MAP({{2, 1}, {2, 1}, {1, 1}});
    EXPECT_EQ(ARMY_CONT_ALLOCATION(1), 2);
    EXPECT_EQ(CONTS[2], 1);
}

TEST_F(STATS_TEST, AveragePerContTotalsEveryOwnerAndTruncates) {
    BUILD_WORLD({1, 1, 1, 2, 2}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}});
    GAME.NUM_PLAYERS = 3;
    SET_MAP({{1, 5}, {2, 3}, {1, 3}, {0, 0}, {0, 0}});
    PROFILE_CONTS[2][1] = 77;  // stale figures are cleared first
    STATS();
    EXPECT_EQ(TOTAL_CONTS[1], 11);
    EXPECT_EQ(AVERAGE_CONTS[1], 3);  // 11 div 3
    EXPECT_EQ(PROFILE_CONTS[1][1], 8);
    EXPECT_EQ(PROFILE_CONTS[1][2], 3);
    EXPECT_EQ(PROFILE_CONTS[1][3], 0);
    // A continent of unowned regions has total and average 0.
    EXPECT_EQ(TOTAL_CONTS[2], 0);
    EXPECT_EQ(AVERAGE_CONTS[2], 0);
    EXPECT_EQ(PROFILE_CONTS[2][1], 0);
    EXPECT_EQ(OWN_IN_CONT(1, 1), 8);
    EXPECT_EQ(OWN_IN_CONT(2, 2), 0);
}

TEST_F(STATS_TEST, InitStatsSetsEveryPlayersPursuedContinent) {
    BUILD_WORLD({1, 1, 2, 2, 2}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}});
    GAME.NUM_PLAYERS = 3;
    SET_MAP({{1, 1}, {2, 1}, {1, 1}, {1, 1}, {2, 1}});
    PLAYERS[3].NEXT_CONT = 2;
    INIT_STATS();
    EXPECT_EQ(PLAYERS[1].NEXT_CONT, 2);  // 66 percent of continent 2 beats 50 of continent 1
    // A single region does count here: player 2's half of continent 1 beats its third of continent
    // 2.
    EXPECT_EQ(PLAYERS[2].NEXT_CONT, 1);
    EXPECT_EQ(PLAYERS[3].NEXT_CONT, 0);  // no regions
}

// Regions of the built-in world dealt in order: the first regs[0] to player 1, and so
// on; each player's armies spread over its regions, the remainder on its first.
void DEAL(const std::vector<int16_t>& regs, const std::vector<int16_t>& armies) {
    int16_t r = 1;
    for (std::size_t p = 0; p < regs.size(); ++p) {
        for (int16_t k = 0; k < regs[p]; ++k, ++r) {
            REGIONS[r].PLAYER = static_cast<int16_t>(p + 1);
            // 900 armies over 40 regions give 22 each, and the remaining 20 go to the first, which
            // gets 42. A player dealt no regions never reaches the division.
            REGIONS[r].ARMIES = static_cast<int16_t>(armies[p] / regs[p] + (k == 0 ? armies[p] % regs[p] : 0));
        }
    }
    ASSERT_EQ(r, MAX_REG + 1);
    RECOUNT_PLAYERS();
}

TEST_F(STATS_TEST, MegapowerTestDecidesByRegionAndArmyShares) {
    struct CASE {
        const char* name;
        std::vector<int16_t> regs, armies;
        int16_t draw;
        int16_t expected;
    };
    // The draw moves the threshold: 27 of 42 regions is 64.3 percent, enough at draw 4 (64) and
    // too little at draw 5 (65). With six alive and draw 0, 14 regions are 33.3 percent and 16 are
    // 38.1, on either side of 36. In the army case two players hold 480 of 1000 each, 48 percent.
    const std::vector<CASE> cases = {
        {"three alive, 30 of 42 at the highest threshold", {30, 6, 6}, {30, 6, 6}, 19, 1},
        {"three alive, 30 of 42 at the lowest threshold", {30, 6, 6}, {30, 6, 6}, 0, 1},
        {"27 of 42 is over a threshold of 64", {27, 8, 7}, {27, 200, 200}, 4, 1},
        {"27 of 42 is under a threshold of 65", {27, 8, 7}, {27, 200, 200}, 5, 0},
        {"region leader and army leader differ", {27, 8, 7}, {27, 400, 20}, 0, 0},
        {"two over the army threshold: the higher-numbered", {11, 11, 10, 10}, {480, 480, 20, 20}, 0, 2},
        {"one over regions, two over armies",
         {10, 4, 4, 4, 4, 4, 3, 3, 3, 3},
         {10, 300, 300, 4, 4, 4, 3, 3, 3, 3},
         0,
         0},
        {"two over regions", {10, 10, 3, 3, 3, 3, 3, 3, 2, 2}, {10, 10, 3, 3, 3, 3, 3, 3, 2, 2}, 0, 0},
        {"six alive use the higher base: 14 of 42 is under 36", {14, 6, 6, 6, 5, 5}, {14, 6, 6, 6, 5, 5}, 0, 0},
        {"six alive, 16 of 42 is over 36", {16, 6, 5, 5, 5, 5}, {16, 6, 5, 5, 5, 5}, 0, 1},
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        INSTALL_BUILT_IN_WORLD();
        GAME.NUM_PLAYERS = static_cast<int16_t>(c.regs.size());
        DEAL(c.regs, c.armies);
        SCRIPTED_RANDOM draws({c.draw});
        EXPECT_EQ(CHECK_FOR_MEGAPOWER(), c.expected) << c.name;
        // One draw of range 20 is expected whatever the outcome; an extra or missing draw would
        // shift the later random numbers of a seeded game.
        EXPECT_EQ(draws.requests(), std::vector<int16_t>{20}) << c.name;
    }
}

TEST_F(STATS_TEST, NoMegapowerWithTwoPlayersLeftAndNoDraw) {
    INSTALL_BUILT_IN_WORLD();
    GAME.NUM_PLAYERS = 3;
    DEAL({40, 2}, {900, 2});  // player 3 is out
    // Player 1 has 40 of 42 regions, yet the result is 0 without a random number being asked for,
    // so the script holds no answers.
    SCRIPTED_RANDOM draws;
    EXPECT_EQ(CHECK_FOR_MEGAPOWER(), 0);
    EXPECT_TRUE(draws.requests().empty());
}

}  // namespace
