// Attacks: the exchange of losses, retreats, conquest and the victorious
// armies' move, revenge markers, the attack history and the army primitives.
#include <string>
#include <vector>

#include "game/combat.h"
#include "platform/frontend/unattended.h"
#include "platform/machine/machine.h"
#include "tests/support/computer_game.h"
#include "tests/support/rules_fixture.h"

namespace {

// Fights single attacks on tiny hand-built worlds and checks what is left on the map, in the
// players' totals, in the history and on the screen. A test lays out continents and links with
// BUILD_WORLD, fills in owners and armies with SET_MAP, and then calls RECOUNT_PLAYERS, because
// the totals per player must match the map before ATTACK changes both. SCRIPTED_RANDOM decides
// each exchange and records the ranges asked for, so a test can check the odds as well as the
// result. Tests that loop over cases with CLEAR_GAME_STATE must set the number of players again
// before the next fight.
class COMBAT_TEST : public RULES_TEST {
protected:
    void SetUp() override {
        RULES_TEST::SetUp();
        MACHINE_RESET();
        SET_BACKEND(UNATTENDED_BACKEND());
        GAME.NUM_PLAYERS = 3;
        // ConquestUpdatesCountsFlagsAndPursuit expects this turn number in the history entry it
        // reads back.
        GAME.TURN = 7;
    }
};

TEST_F(COMBAT_TEST, EachPairingHasItsOdds) {
    // One lone attacker against several defenders wins an exchange 1 time in 3,
    // two attackers 2 in 5, and everything else 5 in 11. The first draw is the
    // one under test; every later draw goes against the attacker.
    struct CASE {
        int16_t size, defenders, n, winning_draws;
    };
    const std::vector<CASE> cases = {{1, 2, 3, 1}, {2, 2, 5, 2}, {1, 1, 11, 5}, {3, 1, 11, 5}, {6, 4, 11, 5}};
    BUILD_WORLD({1, 2}, {{1, 2}});
    for (const CASE& c : cases) {
        int16_t wins = 0;
        // Trying each possible first draw once makes the count of wins exact, with no statistical
        // tolerance: for n = 5 the draws are 0 to 4 and two of them must win.
        for (int16_t r = 0; r < c.n; ++r) {
            CLEAR_GAME_STATE();
            GAME.NUM_PLAYERS = 2;
            // The source gets one army more than the attack uses, since one stays behind in the
            // region.
            SET_MAP({{1, static_cast<int16_t>(c.size + 1)}, {2, c.defenders}});
            RECOUNT_PLAYERS();
            // The second argument is the value of the draws after the scripted ones. A 0 loses the
            // exchange for the attacking side, so the defender can lose an army to the first draw
            // only.
            SCRIPTED_RANDOM draws({r}, 0);
            const bool taken = ATTACK(1, 2, c.size);
            ASSERT_FALSE(draws.requests().empty());
            EXPECT_EQ(draws.requests()[0], c.n);
            // With a single defender a won first exchange already conquers the region, and its
            // army count then belongs to the new owner. The return value covers that case; with
            // more defenders the drop in their number shows it.
            const bool defender_lost_first = taken || REGIONS[2].ARMIES < c.defenders;
            if (defender_lost_first) ++wins;
            // The first exchange is lost exactly by the top draws.
            EXPECT_EQ(defender_lost_first, r >= c.n - c.winning_draws) << c.size << " against " << c.defenders;
            EXPECT_EQ(INVARIANT_FAULT(), "");
        }
        EXPECT_EQ(wins, c.winning_draws);
    }
}

TEST_F(COMBAT_TEST, WorkedExampleFiveAgainstThree) {
    // Region 2 borders region 3, so after the conquest it is the more endangered one.
    BUILD_WORLD({1, 1, 1}, {{1, 2}, {2, 3}});
    SET_MAP({{1, 6}, {2, 3}, {2, 4}});
    RECOUNT_PLAYERS();
    GAME.HUMAN_PLAYER = 2;
    SCRIPTED_RANDOM draws({10, 10, 0, 0, 0, 10});  // leaves 2 attackers, no defender
    EXPECT_TRUE(ATTACK(1, 2, 5));
    // The pairs are 5-3, 5-2, 5-1, 4-1, 3-1 and 2-1. The last one still draws from 11, because the
    // 2 in 5 odds need more than one defender.
    EXPECT_EQ(draws.requests(), REPEATED(11, 6));
    EXPECT_EQ(REGIONS[2].PLAYER, 1);
    EXPECT_EQ(REGIONS[2].ARMIES, 2);  // the one that entered and the one that follows
    EXPECT_EQ(REGIONS[1].ARMIES, 1);
    EXPECT_EQ(PLAYERS[1].REGS, 2);
    EXPECT_EQ(PLAYERS[2].REGS, 1);
    EXPECT_TRUE(PLAYER_ATTACK);
    EXPECT_EQ(INVARIANT_FAULT(), "");
}

TEST_F(COMBAT_TEST, VictoriousArmiesMoveByTheDangerOfSourceAndTarget) {
    // Every attack takes a single defender with its first draw.
    enum WORLD { SOURCE_MORE_ENDANGERED, BOTH_FRONT_LINE, TARGET_MORE_ENDANGERED };
    struct CASE {
        const char* name;
        WORLD world;
        int16_t human;
        int16_t source_armies, size;
        int16_t source_after, target_after;
    };
    // No attacking army is lost, so source and target together keep the starting number. In the
    // first case 5 of 10 attack and win, one must hold the target, and the other 4 return to the 5
    // at home, giving 9 and 1. In the second, 8 survivors would leave only 2 at home, so the 10
    // are split 5 and 5.
    const std::vector<CASE> cases = {
        {"the survivors guard the more endangered source", SOURCE_MORE_ENDANGERED, 2, 10, 5, 9, 1},
        {"equal danger and few left at home: half the source goes", BOTH_FRONT_LINE, 2, 10, 8, 5, 5},
        {"equal danger and enough at home: all survivors go", BOTH_FRONT_LINE, 2, 20, 5, 15, 5},
        {"a more endangered target gets all survivors", TARGET_MORE_ENDANGERED, 2, 10, 5, 5, 5},
        {"with no human involved all survivors go", SOURCE_MORE_ENDANGERED, 0, 10, 5, 5, 5},
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 3;
        switch (c.world) {
        case SOURCE_MORE_ENDANGERED: BUILD_WORLD({1, 1, 1}, {{1, 2}, {1, 3}}); break;
        case BOTH_FRONT_LINE: BUILD_WORLD({1, 1, 1, 1}, {{1, 2}, {1, 3}, {2, 4}}); break;
        case TARGET_MORE_ENDANGERED: BUILD_WORLD({1, 1, 1}, {{1, 2}, {2, 3}}); break;
        }
        SET_MAP({{1, c.source_armies}, {2, 1}, {2, 5}, {2, 5}});
        // The map above has four entries, but two of the worlds have three regions. There this
        // slot is the fourth region, and clearing it keeps an army outside the world from
        // lingering. In the four-region world it is the unused fifth.
        REGIONS[MAX_REG + 1] = {};
        RECOUNT_PLAYERS();
        GAME.HUMAN_PLAYER = c.human;
        GAME.SIMULATION_MODE = c.human == 0;
        SCRIPTED_RANDOM draws({10});
        EXPECT_TRUE(ATTACK(1, 2, c.size)) << c.name;
        EXPECT_EQ(REGIONS[1].ARMIES, c.source_after) << c.name;
        EXPECT_EQ(REGIONS[2].ARMIES, c.target_after) << c.name;
        EXPECT_EQ(INVARIANT_FAULT(), "") << c.name;
    }
}

TEST_F(COMBAT_TEST, HumanAttackerAcceptingTheAutomaticMoveGetsTheDangerRule) {
    BUILD_WORLD({1, 1, 1}, {{1, 2}, {1, 3}});
    SET_MAP({{1, 10}, {2, 1}, {2, 5}});
    RECOUNT_PLAYERS();
    GAME.HUMAN_PLAYER = 1;
    // The answer must be queued before ATTACK, which asks the question in the middle of its run.
    SCRIPTED_ANSWERS::START({true});
    SCRIPTED_RANDOM draws({10});
    EXPECT_TRUE(ATTACK(1, 2, 5));
    // This is the same split as the first case of the table above: region 1 still borders region
    // 3, so only one army stays in the conquered region.
    EXPECT_EQ(REGIONS[2].ARMIES, 1);
    EXPECT_EQ(REGIONS[1].ARMIES, 9);
    EXPECT_EQ(SCRIPTED_ANSWERS::ASKED, std::vector<std::string>{"Automatically Move Victorious Armies"});
}

TEST_F(COMBAT_TEST, CombatMessagesAreShownWhenTheHumanIsInvolved) {
    BUILD_WORLD({1, 1}, {{1, 2}});
    SET_MAP({{1, 6}, {2, 2}});
    RECOUNT_PLAYERS();
    GAME.HUMAN_PLAYER = 2;
    RECORDED_VIEW::START();
    {
        // Two winning draws remove both defenders without a loss. A line with the current
        // strengths precedes each exchange, hence 5 against 2, then 5 against 1, then the result.
        SCRIPTED_RANDOM draws({10, 10});
        EXPECT_TRUE(ATTACK(1, 2, 5));
    }
    EXPECT_EQ(RECORDED_VIEW::MESSAGES(), (std::vector<std::string>{
                                             "ATTACKER (R1) :    5   DEFENDER  (R2) :    2",
                                             "ATTACKER (R1) :    5   DEFENDER  (R2) :    1",
                                             "ATTACKER (R1) Wins Conflict. 5 Army(s) Survive",
                                         }));

    SET_MAP({{1, 3}, {2, 9}});
    RECOUNT_PLAYERS();
    RECORDED_VIEW::START();
    {
        // With only losing draws the two attacking armies fall one after the other, and the 3
        // defenders named in the message are untouched.
        SCRIPTED_RANDOM draws({}, 0);
        EXPECT_FALSE(ATTACK(2, 1, 2));
    }
    EXPECT_EQ(RECORDED_VIEW::MESSAGES().back(), "DEFENDER  (R1) Repells Attack. 3 Army(s) survive");

    // Between computer players nothing is written.
    GAME.HUMAN_PLAYER = 3;
    RECORDED_VIEW::START();
    {
        SCRIPTED_RANDOM draws({}, 0);
        // The map carries over from the repelled attack: region 2 has 7 of its 9 armies left,
        // enough to attack with 2 again. Player 3 is now the human and owns neither region.
        ATTACK(2, 1, 2);
    }
    EXPECT_TRUE(RECORDED_VIEW::MESSAGES().empty());
    EXPECT_GT(RECORDED_VIEW::REDRAWS, 0);
}

// Region 2 (player 2, 10 armies) is attacked from region 1; regions 3 and 4 are
// its friendly neighbours; region 5 lets player 2 hold all of continent 1 or not.
struct RETREAT_CASE {
    const char* name;
    int16_t style;
    int16_t size;
    int16_t target_armies = 10;
    bool whole_continent = false;
    bool allowed = true;
    int16_t neighbour_owner = 2;
    int16_t target_after;  // after the retreat, before combat
};

TEST_F(COMBAT_TEST, RetreatSendsEqualSharesToFriendlyNeighbours) {
    // The computer holds back 3 armies and divides the rest evenly. From 10, 7 may go, 3 to each
    // of two neighbours, and the odd one stays, leaving 4. From 5, 2 may go, one each. From 4 only
    // 1 could go, fewer than there are neighbours, so nobody moves.
    const std::vector<RETREAT_CASE> cases = {
        {"25 against 10: keeps 3, sends 3 to each, keeps the remainder", 1, 25, 10, false, true, 2, 4},
        {"style 2 retreats like style 1", 2, 25, 10, false, true, 2, 4},
        {"style 3 never retreats", 3, 25, 10, false, true, 2, 10},
        {"style 4 never retreats", 4, 25, 10, false, true, 2, 10},
        {"a continent held whole is defended", 1, 25, 10, true, true, 2, 10},
        {"no retreat from a weaker attack", 1, 10, 10, false, true, 2, 10},
        {"not allowed in this game", 1, 25, 10, false, false, 2, 10},
        {"too few to give every neighbour one", 1, 25, 4, false, true, 2, 4},
        {"just enough for one each", 1, 25, 5, false, true, 2, 3},
        {"no friendly neighbour", 1, 25, 10, false, true, 3, 10},
    };
    for (const RETREAT_CASE& c : cases) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 3;
        BUILD_WORLD({2, 1, 1, 1, 1}, {{1, 2}, {2, 3}, {2, 4}});
        // Regions 2 to 5 form continent 1, so the owner of region 5 decides whether player 2 holds
        // it whole. Region 5 has no link and can't receive retreating armies.
        SET_MAP({{1, 30}, {2, c.target_armies}, {c.neighbour_owner, 1}, {c.neighbour_owner, 1},
                 {static_cast<int16_t>(c.whole_continent ? 2 : 3), 1}});
        RECOUNT_PLAYERS();
        GAME.RETREAT_ALLOWED = c.allowed;
        GAME.PLAYER_ATTRIBS[2][RETREAT_STYLE] = static_cast<uint8_t>(c.style);
        GAME.HUMAN_PLAYER = 0;
        // Calling the retreat check directly, without ATTACK, keeps combat losses out of the
        // numbers compared below.
        CHECK_FOR_RETREAT(1, 2, c.size);
        EXPECT_EQ(REGIONS[2].ARMIES, c.target_after) << c.name;
        // This is zero in the cases without a retreat, so the neighbours must then still have
        // their single army. In the first case it is (10 - 4) / 2 = 3.
        const int16_t sent = static_cast<int16_t>((c.target_armies - c.target_after) / 2);
        EXPECT_EQ(REGIONS[3].ARMIES, 1 + sent) << c.name;
        EXPECT_EQ(REGIONS[4].ARMIES, 1 + sent) << c.name;
        EXPECT_EQ(INVARIANT_FAULT(), "") << c.name;
    }
}

TEST_F(COMBAT_TEST, RetreatInAnAttackLeavesTheRemainderToFight) {
    BUILD_WORLD({2, 1, 1, 1, 1}, {{1, 2}, {2, 3}, {2, 4}});
    SET_MAP({{1, 26}, {2, 10}, {2, 1}, {2, 1}, {3, 1}});
    RECOUNT_PLAYERS();
    GAME.RETREAT_ALLOWED = true;
    RECORDED_VIEW::START();
    SCRIPTED_RANDOM draws({}, 0);  // the attacker loses every exchange
    EXPECT_FALSE(ATTACK(1, 2, 25));
    // The retreat is the only message, although the rest of the attack is fought to the end.
    EXPECT_EQ(RECORDED_VIEW::MESSAGES(), std::vector<std::string>{"Player 2 retreats from attack on R2"});
    // 4 face the attack: 23 exchanges at 5 in 11 down to two attackers, then 2 and 1 against 4.
    EXPECT_EQ(draws.requests(), JOINED({REPEATED(11, 23), {5, 3}}));
    EXPECT_EQ(REGIONS[2].ARMIES, 4);
    EXPECT_EQ(REGIONS[3].ARMIES, 4);
    EXPECT_EQ(REGIONS[4].ARMIES, 4);
    EXPECT_EQ(REGIONS[1].ARMIES, 1);
}

TEST_F(COMBAT_TEST, HumanDefenderIsAskedWhateverTheOdds) {
    BUILD_WORLD({2, 1, 1, 1, 1}, {{1, 2}, {2, 3}, {2, 4}});
    GAME.RETREAT_ALLOWED = true;
    GAME.HUMAN_PLAYER = 2;
    for (const char* answer : {"y", "n"}) {
        // The state isn't cleared between the two answers; rewriting all five regions and
        // recounting undoes the retreat of the first pass.
        SET_MAP({{1, 30}, {2, 10}, {2, 1}, {2, 1}, {3, 1}});
        RECOUNT_PLAYERS();
        SCRIPTED_ANSWERS::START({answer[0] == 'y'});
        CHECK_FOR_RETREAT(1, 2, 5);  // a computer would stand against 5
        EXPECT_EQ(SCRIPTED_ANSWERS::ASKED, std::vector<std::string>{"R2 is under attack. Retreat armies"});
        // Only one army is held back here, where a computer player keeps 3. The ninth can't be
        // shared evenly and stays too, which makes 2.
        EXPECT_EQ(REGIONS[2].ARMIES, answer[0] == 'y' ? 2 : 10);  // 9 may go: 4 to each
        EXPECT_EQ(INVARIANT_FAULT(), "");
    }
}

TEST_F(COMBAT_TEST, BreakingIntoAWholeContinentLeavesRevengeMarkers) {
    // Continent 1 is regions 2 and 3; region 4 joins it in the second case.
    for (bool whole : {true, false}) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 3;
        BUILD_WORLD({2, 1, 1, 1}, {{1, 2}, {2, 3}});
        CONT_VALUE[1] = 4;
        // Region 4 lies in continent 1 in both passes; its owner, player 2 or 3, decides whether
        // the conquest breaks into a continent held whole.
        SET_MAP({{1, 10}, {2, 1}, {2, 3}, {static_cast<int16_t>(whole ? 2 : 3), 1}});
        RECOUNT_PLAYERS();
        // These three values differ from what a broken continent would write (its value 4, region
        // 2 and player 1), so the test can tell an update from markers left alone.
        PLAYERS[2].REVENGE_MODE = 9;
        PLAYERS[2].NEXT_REG = 3;
        PLAYERS[2].CURRENT_ENEMY = 3;
        SCRIPTED_RANDOM draws({10});
        EXPECT_TRUE(ATTACK(1, 2, 5));
        EXPECT_EQ(PLAYERS[2].REVENGE_MODE, whole ? 4 : 9);
        EXPECT_EQ(PLAYERS[2].NEXT_REG, whole ? 2 : 3);
        EXPECT_EQ(PLAYERS[2].CURRENT_ENEMY, whole ? 1 : 3);
        EXPECT_EQ(PLAYERS[1].REVENGE_MODE, 0);
    }
}

TEST_F(COMBAT_TEST, ConquestUpdatesCountsFlagsAndPursuit) {
    // Continent 1: regions 1 and 2; continent 2: regions 3 and 4.
    BUILD_WORLD({1, 1, 2, 2}, {{1, 2}, {2, 3}, {3, 4}});
    SET_MAP({{1, 8}, {2, 2}, {2, 3}, {1, 1}});
    RECOUNT_PLAYERS();
    // Both marks are set after the recount and by hand. The conquest lies in continent 1, so only
    // that mark may change and the 3 of continent 2 must survive.
    CONTS[1] = 2;  // stale: nobody held it whole
    CONTS[2] = 3;
    SCRIPTED_RANDOM draws({10, 10});
    EXPECT_TRUE(ATTACK(1, 2, 5));
    EXPECT_EQ(PLAYERS[1].REGS, 3);
    EXPECT_EQ(PLAYERS[2].REGS, 1);
    EXPECT_EQ(CONTS[1], 1);  // cleared by the conquest, then marked for the new holder
    EXPECT_EQ(CONTS[2], 3);
    EXPECT_EQ(PLAYERS[1].NEXT_CONT, 2);
    EXPECT_EQ(REG_DANGER[2], FRONT_LINE);
    // Region 1 touches only region 2, now friendly, so it lies one step behind the front and gets
    // a lower danger than FRONT_LINE.
    EXPECT_EQ(REG_DANGER[1], 14);
    // Entry 0 is no attack: its TURN_NUM holds the index of the latest entry.
    const HISTORY_REC& h = GAME_HISTORY[GAME_HISTORY[0].TURN_NUM];
    EXPECT_EQ(h.TURN_NUM, 7);
    EXPECT_EQ(h.ATTACKER, 1);
    EXPECT_EQ(h.ATTACK_REG, 1);
    EXPECT_EQ(h.ATTACK_SIZE, 5);
    EXPECT_EQ(h.DEFENDER, 2);
    EXPECT_EQ(h.DEFEND_REG, 2);
    EXPECT_EQ(h.SUCCESS, 1);
    EXPECT_EQ(INVARIANT_FAULT(), "");
}

TEST_F(COMBAT_TEST, AttackOnAnUnlinkedRegionIsLoggedAsLost) {
    BUILD_WORLD({1, 1, 1}, {{1, 2}, {2, 3}});
    SET_MAP({{1, 8}, {2, 2}, {2, 3}});
    RECOUNT_PLAYERS();
    // Nothing is scripted because the missing link must end the attack before any exchange is
    // drawn.
    SCRIPTED_RANDOM draws;
    EXPECT_FALSE(ATTACK(1, 3, 5));
    EXPECT_TRUE(draws.requests().empty());
    EXPECT_FALSE(PLAYER_ATTACK);
    EXPECT_EQ(REGIONS[1].ARMIES, 8);
    EXPECT_EQ(REGIONS[3].ARMIES, 3);
    EXPECT_EQ(GAME_HISTORY[1].DEFEND_REG, 3);
    EXPECT_EQ(GAME_HISTORY[1].SUCCESS, 0);
}

TEST_F(COMBAT_TEST, HistoryIsARingOfTwenty) {
    // The attacking region doubles as a serial number, so the checks below can tell which call
    // filled which slot.
    for (int16_t k = 1; k <= 19; ++k) LOG_ATTACK(1, k, 5, 2, 30, false);
    EXPECT_EQ(GAME_HISTORY[0].TURN_NUM, 19);
    EXPECT_EQ(GAME_HISTORY[20].TURN_NUM, 0);  // still unused
    LOG_ATTACK(1, 20, 5, 2, 30, true);
    LOG_ATTACK(1, 21, 5, 2, 30, true);
    EXPECT_EQ(GAME_HISTORY[0].TURN_NUM, 1);
    EXPECT_EQ(GAME_HISTORY[1].ATTACK_REG, 21);  // the 21st replaces the first
    EXPECT_EQ(GAME_HISTORY[2].ATTACK_REG, 2);
    EXPECT_EQ(GAME_HISTORY[20].ATTACK_REG, 20);
}

TEST_F(COMBAT_TEST, AdjustArmySizeKeepsTheOwnersTotalsAndTheCap) {
    BUILD_WORLD({1, 1, 1}, {{1, 2}});
    SET_MAP({{1, 998}, {1, 4}, {0, 0}});
    RECOUNT_PLAYERS();
    ADJUST_ARMY_SIZE(1, 5);
    // 998 + 5 would be 1003, but a region stops at 999, so only 1 army is added and the owner's
    // total goes from 1002 to 1003.
    EXPECT_EQ(REGIONS[1].ARMIES, 999);
    EXPECT_EQ(PLAYERS[1].ARMIES, 1003);  // grew by the kept part only
    ADJUST_ARMY_SIZE(2, -4);
    // Losing its last 4 armies leaves the region without an owner, so player 1 must drop from two
    // regions to one along with the armies.
    EXPECT_EQ(REGIONS[2].PLAYER, 0);
    EXPECT_EQ(REGIONS[2].ARMIES, 0);
    EXPECT_EQ(PLAYERS[1].REGS, 1);
    EXPECT_EQ(PLAYERS[1].ARMIES, 999);
    ADJUST_ARMY_SIZE(3, 0);  // an empty region has no owner to charge
    EXPECT_EQ(PLAYERS[0].REGS, 0);
    EXPECT_EQ(INVARIANT_FAULT(), "");
}

}  // namespace
