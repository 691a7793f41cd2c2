// Automatic end-of-turn movement: forward from the rear, then evening out the front.
#include <vector>

#include "ai/movement.h"
#include "game/threat.h"
#include "tests/support/rules_fixture.h"

namespace {

class MOVEMENT_TEST : public RULES_TEST {
protected:
    void SetUp() override {
        RULES_TEST::SetUp();
        GAME.NUM_PLAYERS = 2;
        GAME.NUM_MOVE_ARMIES = 10;
        GAME.TURN = 1;
    }
    static void PLAY(const std::vector<LINK>& links, const std::vector<std::pair<int16_t, int16_t>>& map) {
        BUILD_WORLD(std::vector<int16_t>(map.size(), 1), links);
        SET_MAP(map);
        RECOUNT_PLAYERS();
        SET_REG_DANGER_LEVELS();
    }
};

TEST_F(MOVEMENT_TEST, RearArmiesMoveForwardLevelByLevelWithinTheBudget) {
    // Region 2 faces the enemy in region 1; regions 3, 4 and 5 stand 1, 2 and 3
    // links behind it; region 8 is cut off.
    PLAY({{1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 6}, {1, 7}},
         {{2, 5}, {1, 5}, {1, 5}, {1, 5}, {1, 5}, {2, 5}, {2, 5}, {1, 9}});
    ASSERT_EQ(REG_DANGER[5], 12);
    ASSERT_EQ(REG_DANGER[4], 13);
    ASSERT_EQ(REG_DANGER[3], 14);
    ASSERT_EQ(REG_DANGER[8], 0);
    SCRIPTED_RANDOM draws({}, 0);
    MOVE_ARMIES(1);
    // Level 12 sends 4 on; level 13, then holding 9, sends 6 of its 8 and the budget is spent.
    EXPECT_EQ(REGIONS[5].ARMIES, 1);
    EXPECT_EQ(REGIONS[4].ARMIES, 3);
    EXPECT_EQ(REGIONS[3].ARMIES, 11);
    EXPECT_EQ(REGIONS[2].ARMIES, 5);
    EXPECT_EQ(REGIONS[8].ARMIES, 9);  // no level, no move
    // One sweep per level from 1 to 13, where the budget ran out.
    EXPECT_EQ(draws.requests(), REPEATED(8, 13));
    EXPECT_EQ(INVARIANT_FAULT(), "");
}

TEST_F(MOVEMENT_TEST, TheRearMovesToItsWeakestMostEndangeredNeighbour) {
    // Region 4 (level 14) has two front-line neighbours, 2 and 3, of 6 armies
    // each: the first listed gets them. With a large budget the rear is emptied.
    GAME.NUM_MOVE_ARMIES = 99;
    PLAY({{4, 2}, {4, 3}, {2, 1}, {3, 1}}, {{2, 5}, {1, 6}, {1, 6}, {1, 8}});
    SCRIPTED_RANDOM draws({}, 0);
    MOVE_ARMIES(1);
    EXPECT_EQ(REGIONS[4].ARMIES, 1);
    EXPECT_EQ(REGIONS[2].ARMIES, 13);
    EXPECT_EQ(REGIONS[3].ARMIES, 6);
}

TEST_F(MOVEMENT_TEST, FrontLineIsEvenedOutFromTheFifthTurn) {
    struct CASE {
        const char* name;
        int16_t turn;
        int16_t strong;
        int16_t strong_after, weak_after;
    };
    const std::vector<CASE> cases = {
        {"8 against 5 evens out to 7 and 6", 5, 8, 7, 6},
        {"not in the first four turns", 4, 8, 8, 5},
        {"7 armies never give", 5, 7, 7, 5},
        {"20 against 5 ends at 13 and 12", 5, 20, 13, 12},
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 2;
        GAME.NUM_MOVE_ARMIES = 10;
        GAME.TURN = c.turn;
        PLAY({{1, 2}, {1, 3}, {2, 3}, {3, 4}}, {{1, c.strong}, {1, 5}, {2, 5}, {2, 5}});
        SCRIPTED_RANDOM draws({}, 0);
        MOVE_ARMIES(1);
        EXPECT_EQ(REGIONS[1].ARMIES, c.strong_after) << c.name;
        EXPECT_EQ(REGIONS[2].ARMIES, c.weak_after) << c.name;
        EXPECT_EQ(draws.requests(), REPEATED(4, c.turn > 4 ? 15 : 14)) << c.name;
    }
}

TEST_F(MOVEMENT_TEST, EquallyWeakFrontNeighboursGoByLinkOrder) {
    GAME.TURN = 5;
    PLAY({{1, 2}, {1, 3}, {1, 4}, {2, 3}, {4, 3}}, {{1, 12}, {1, 4}, {2, 5}, {1, 4}});
    SCRIPTED_RANDOM draws({}, 0);
    MOVE_ARMIES(1);
    EXPECT_EQ(REGIONS[1].ARMIES, 8);
    EXPECT_EQ(REGIONS[2].ARMIES, 8);
    EXPECT_EQ(REGIONS[4].ARMIES, 4);
}

TEST_F(MOVEMENT_TEST, AFullDestinationSwallowsTheArmies) {
    PLAY({{1, 2}, {2, 3}}, {{2, 5}, {1, 999}, {1, 5}});
    SCRIPTED_RANDOM draws({}, 0);
    MOVE_ARMIES(1);
    EXPECT_EQ(REGIONS[3].ARMIES, 1);
    EXPECT_EQ(REGIONS[2].ARMIES, 999);
    EXPECT_EQ(PLAYERS[1].ARMIES, 1000);
    EXPECT_EQ(INVARIANT_FAULT(), "");
}

}  // namespace
