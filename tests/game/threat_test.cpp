// Map queries: links, hostility, danger levels and the continents a player
// holds best.
#include <set>
#include <vector>

#include "game/threat.h"
#include "tests/support/rules_fixture.h"

namespace {

class THREAT_TEST : public RULES_TEST {};

TEST_F(THREAT_TEST, LinkedSeesOnlyTheFirstRegionsOwnList) {
    BUILD_WORLD({1, 1, 1}, {{1, 2}, {2, 3, true}});
    EXPECT_TRUE(LINKED(1, 2));
    EXPECT_TRUE(LINKED(2, 1));
    EXPECT_TRUE(LINKED(2, 3));
    EXPECT_FALSE(LINKED(3, 2));
    EXPECT_FALSE(LINKED(1, 3));
}

TEST_F(THREAT_TEST, HostilityCountsUnownedLinksButNotTheirArmies) {
    BUILD_WORLD({1, 1, 1, 1}, {{1, 2}, {1, 3}, {1, 4}});
    GAME.NUM_PLAYERS = 2;
    SET_MAP({{1, 4}, {2, 7}, {0, 0}, {1, 9}});
    EXPECT_EQ(HOSTILE(1), 2);
    EXPECT_EQ(HOSTILE_ARMIES(1), 7);
    EXPECT_EQ(SUM_HOSTILE_ARMIES(1, 2), 9);  // everything not of player 2
    EXPECT_EQ(HOSTILE(4), 0);
}

TEST_F(THREAT_TEST, FrontLineNeedsHostileArmiesNotJustAnotherOwner) {
    // Region 2 borders only an empty region: not a front-line region.
    BUILD_WORLD({1, 1, 1, 1}, {{1, 2}, {2, 3}, {3, 4}});
    GAME.NUM_PLAYERS = 2;
    SET_MAP({{0, 0}, {1, 3}, {1, 3}, {2, 3}});
    SET_REG_DANGER_LEVELS();
    EXPECT_EQ(HOSTILE(2), 1);
    EXPECT_EQ(REG_DANGER[2], 14);  // from region 3
    EXPECT_EQ(REG_DANGER[3], FRONT_LINE);
    EXPECT_EQ(REG_DANGER[4], FRONT_LINE);
}

TEST_F(THREAT_TEST, DangerLevelsDependOnRegionNumbering) {
    // Regions 1, 2, 3, 10 and 20 are player 1's; only 10 faces an enemy (region 21).
    BUILD_WORLD({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                {{10, 21}, {10, 1}, {1, 2}, {2, 3}, {3, 20}, {20, 10}});
    GAME.NUM_PLAYERS = 2;
    for (int16_t r : {1, 2, 3, 10, 20}) REGIONS[r] = {5, 1};
    REGIONS[21] = {5, 2};
    RECOUNT_HOLDINGS();
    SET_REG_DANGER_LEVELS();
    EXPECT_EQ(REG_DANGER[10], FRONT_LINE);
    EXPECT_EQ(REG_DANGER[21], FRONT_LINE);
    EXPECT_EQ(REG_DANGER[1], 14);
    EXPECT_EQ(REG_DANGER[2], 13);
    // Region 3 is visited before region 20 has a level and keeps 12, two links from the front.
    EXPECT_EQ(REG_DANGER[3], 12);
    EXPECT_EQ(REG_DANGER[20], 14);
    EXPECT_EQ(REG_DANGER[4], 0);  // unlinked regions have no level
}

TEST_F(THREAT_TEST, FourteenInPlacePassesReachFourteenLinksBack) {
    // A chain numbered against the direction of the passes: region 17 faces the
    // enemy in region 18, region 16 stands one link back, region 1 sixteen links.
    // Each pass carries the levels one link further, so the last of the 14 passes
    // gives region 3 its level 1.
    BUILD_WORLD({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12},
                 {12, 13}, {13, 14}, {14, 15}, {15, 16}, {16, 17}, {17, 18}});
    GAME.NUM_PLAYERS = 2;
    for (int16_t r = 1; r <= 17; ++r) REGIONS[r] = {3, 1};
    REGIONS[18] = {3, 2};
    RECOUNT_HOLDINGS();
    REG_DANGER[ABS_MAX_REG] = 7;  // the whole table is cleared, not only the world's part
    SET_REG_DANGER_LEVELS();
    for (int16_t r = 3; r <= 17; ++r) EXPECT_EQ(REG_DANGER[r], r - 2) << "region " << r;
    EXPECT_EQ(REG_DANGER[2], 0);  // 15 links from the front
    EXPECT_EQ(REG_DANGER[1], 0);
    EXPECT_EQ(REG_DANGER[ABS_MAX_REG], 0);
}

TEST_F(THREAT_TEST, NoLevelsWhereNobodyBordersAnother) {
    BUILD_WORLD({1, 1, 2, 2}, {{1, 2}, {3, 4}});
    GAME.NUM_PLAYERS = 2;
    SET_MAP({{1, 2}, {1, 2}, {2, 2}, {2, 2}});
    SET_REG_DANGER_LEVELS();
    for (int16_t r = 1; r <= 4; ++r) EXPECT_EQ(REG_DANGER[r], 0);
    EXPECT_EQ(FIND_GREATEST_DANGER(1), 0);
}

TEST_F(THREAT_TEST, FindBestContPrefersTheLargestPartialShare) {
    // Continents of 2, 2, 4 and 1 regions.
    BUILD_WORLD({1, 1, 2, 2, 3, 3, 3, 3, 4}, {});
    GAME.NUM_PLAYERS = 2;
    struct CASE {
        std::vector<int16_t> owners;
        int16_t expected;
    };
    const std::vector<CASE> cases = {
        {{1, 2, 1, 2, 2, 2, 2, 2, 2}, 1},  // 50 and 50: the lower number
        {{1, 2, 2, 2, 1, 1, 1, 2, 2}, 3},  // 75 beats 50
        {{1, 1, 2, 2, 2, 2, 2, 2, 1}, 0},  // every continent it touches is held whole
        {{2, 2, 2, 2, 2, 2, 2, 2, 2}, 0},  // no regions
        {{1, 1, 1, 2, 1, 2, 2, 2, 2}, 2},  // the whole continent 1 never qualifies
    };
    for (const CASE& c : cases) {
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {1, c.owners[r - 1]};
        RECOUNT_HOLDINGS();
        EXPECT_EQ(FIND_BEST_CONT(1), c.expected);
    }
}

TEST_F(THREAT_TEST, FindAbsBestContDrawsOnlyOnEqualShares) {
    BUILD_WORLD({1, 1, 2, 2, 3, 3, 3, 3}, {});
    GAME.NUM_PLAYERS = 2;
    struct CASE {
        std::vector<int16_t> owners;
        std::vector<int16_t> draws;
        int16_t expected;
        std::vector<int16_t> requests;
    };
    const std::vector<CASE> cases = {
        {{1, 2, 1, 2, 2, 2, 2, 2}, {0}, 1, {3}},     // 50 = 50: keeps the lower unless the draw is 1
        {{1, 2, 1, 2, 2, 2, 2, 2}, {2}, 1, {3}},
        {{1, 2, 1, 2, 2, 2, 2, 2}, {1}, 2, {3}},
        {{1, 2, 1, 2, 1, 1, 2, 2}, {1, 0}, 2, {3, 3}},  // three continents at 50
        {{1, 1, 1, 2, 2, 2, 2, 2}, {}, 1, {}},     // 100 beats 50, no draw
        {{2, 2, 2, 2, 2, 2, 2, 2}, {}, 0, {}},
    };
    for (const CASE& c : cases) {
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {1, c.owners[r - 1]};
        RECOUNT_HOLDINGS();
        SCRIPTED_RANDOM draws;
        for (int16_t d : c.draws) draws.add({d});
        EXPECT_EQ(FIND_ABS_BEST_CONT(1), c.expected);
        EXPECT_EQ(draws.requests(), c.requests);
    }
}

}  // namespace
