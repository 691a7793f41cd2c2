// The challenger: its odds, that it acts only through the rules and only on
// what is its own, that its thinking draws nothing from the game's random
// source, and the choices it makes where the four styles have rules of their own.
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/challenger.h"
#include "game/cards.h"
#include "game/combat.h"
#include "game/computer_game.h"
#include "game/computer_player.h"
#include "game/threat.h"
#include "tests/support/computer_game.h"
#include "tests/support/rules_fixture.h"

namespace {

class CHALLENGER_TEST : public RULES_TEST {
protected:
    void SetUp() override {
        RULES_TEST::SetUp();
        GAME.NUM_PLAYERS = 3;
        GAME.TURN = 3;
        GAME.NUM_MOVE_ARMIES = 10;
        CHALLENGERS = 1U << 1;
    }
    void TearDown() override {
        CHALLENGERS = 0;
        NEW_GAME_CHALLENGERS = 0;
        RULES_TEST::TearDown();
    }
    // A line of regions 1 - 2 - 3 - 4 in one continent and 5 in another,
    // linked to 4; owners and armies as given.
    static void LINE(const std::vector<std::pair<int16_t, int16_t>>& map) {
        BUILD_WORLD({1, 1, 1, 1, 2}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}});
        SET_MAP(map);
        RECOUNT_PLAYERS();
        SET_REG_DANGER_LEVELS();
    }
};

TEST_F(CHALLENGER_TEST, TheOddsFollowTheExchangesOfTheRules) {
    const double p = 5.0 / 11.0, q = 1 - p;
    struct CASE {
        int a, d;
        double win;
    } cases[] = {
        {0, 1, 0.0},
        {1, 0, 1.0},
        {1, 1, p},
        {2, 1, 1 - q * q},
        {1, 2, 1.0 / 3.0 * p},            // one against two fights at 1/3 until it faces one
        {2, 2, 0.4 * (1 - q * q) + 0.6 * (1.0 / 3.0 * p)},
    };
    for (const CASE& c : cases) EXPECT_NEAR(WIN_PROBABILITY(c.a, c.d), c.win, 1e-6) << c.a << " against " << c.d;
    // More attackers never lower the odds, more defenders never raise them.
    for (int n = 1; n < 200; n += 7) {
        EXPECT_LE(WIN_PROBABILITY(n, 10), WIN_PROBABILITY(n + 1, 10));
        EXPECT_GE(WIN_PROBABILITY(10, n), WIN_PROBABILITY(10, n + 1));
    }
    EXPECT_GT(WIN_PROBABILITY(999, 500), 0.99);
    EXPECT_LT(WIN_PROBABILITY(999, 999), 0.2);
}

// Placement, moves, retreat answers and the followers of a conquest are thought
// out without a single draw; an attack draws exactly what its combat and its
// card draw.
TEST_F(CHALLENGER_TEST, ItsThinkingDrawsNothingFromTheGamesRandomSource) {
    LINE({{1, 12}, {1, 1}, {2, 1}, {3, 5}, {3, 2}});
    SCRIPTED_RANDOM draws({});  // any draw fails the test
    const int16_t placed = CHALLENGER_PLACEMENT(1);
    EXPECT_EQ(REGIONS[placed].PLAYER, 1);
    EXPECT_EQ(REGIONS[CHALLENGER_INITIAL_REGION(1)].PLAYER, 1);
    CHALLENGER_MOVES(1);
    CHALLENGER_RETREATS(1, 3, 2, 10);
    CHALLENGER_FOLLOWERS(2, 3, 5);
    EXPECT_TRUE(draws.requests().empty());

    // 12 armies against the 1 of region 3, between two of its own: the exchange
    // goes to the attacker (one Random(11)), and the card of the turn is a Random(3).
    LINE({{1, 1}, {1, 12}, {2, 1}, {1, 1}, {3, 2}});
    SCRIPTED_RANDOM fight({10, 0});
    CHALLENGER_ATTACKS(1);
    EXPECT_EQ(fight.requests(), (std::vector<int16_t>{11, 3}));
    EXPECT_EQ(REGIONS[3].PLAYER, 1);
    EXPECT_EQ(CARDS_HELD(1), 1);
    EXPECT_EQ(INVARIANT_FAULT(), "");
}

TEST_F(CHALLENGER_TEST, ItAttacksOnlyAtGoodOddsAndNotWhenTheTurnsReinforcementsAreWorthMore) {
    struct CASE {
        const char* name;
        int16_t attackers, defenders;
        bool attacks;
    } cases[] = {
        {"an easy conquest earns a card", 12, 1, true},
        {"even odds", 5, 5, false},
        {"a region it cannot take", 3, 9, false},
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 3;
        GAME.NUM_MOVE_ARMIES = 10;
        PLAYER_ATTACK = false;
        LINE({{1, 1}, {1, c.attackers}, {2, c.defenders}, {3, 1}, {3, 1}});
        SCRIPTED_RANDOM draws;
        draws.then_generate(7);
        CHALLENGER_ATTACKS(1);
        EXPECT_EQ(GAME_HISTORY[0].TURN_NUM != 0, c.attacks) << c.name;
        EXPECT_EQ(PLAYER_ATTACK, c.attacks) << c.name;
    }
}

TEST_F(CHALLENGER_TEST, ItsMovesStayOnItsOwnRegionsAndLeaveNoneEmpty) {
    // Regions 1 and 2 lie behind 3, which faces player 2 at region 4.
    LINE({{1, 9}, {1, 6}, {1, 2}, {2, 5}, {3, 3}});
    GAME.NUM_MOVE_ARMIES = 7;
    const auto before = REGIONS;
    CHALLENGER_MOVES(1);
    int32_t moved = 0;
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        EXPECT_EQ(REGIONS[r].PLAYER, before[r].PLAYER) << r;
        EXPECT_GE(REGIONS[r].ARMIES, 1) << r;
        if (before[r].PLAYER != 1) {
            EXPECT_EQ(REGIONS[r].ARMIES, before[r].ARMIES) << r;
        }
        moved += std::abs(REGIONS[r].ARMIES - before[r].ARMIES);
    }
    EXPECT_EQ(PLAYERS[1].ARMIES, 17);
    // The front gains; no more than the budget crosses a link.
    EXPECT_GT(REGIONS[3].ARMIES, 2);
    EXPECT_LE(moved, 2 * 7);
    EXPECT_EQ(INVARIANT_FAULT(), "");
}

TEST_F(CHALLENGER_TEST, SurvivorsOfAConquestGoWhereTheEnemyIs) {
    // Player 1 has just taken region 3 from region 2 with 9 survivors still in 2.
    // Region 1 behind is its own: all follow. With an enemy of 20 next to the
    // source and none ahead, most stay.
    LINE({{1, 1}, {1, 10}, {1, 1}, {2, 6}, {2, 3}});
    EXPECT_EQ(CHALLENGER_FOLLOWERS(2, 3, 9), 9);
    LINE({{2, 20}, {1, 10}, {1, 1}, {1, 1}, {1, 1}});
    EXPECT_LT(CHALLENGER_FOLLOWERS(2, 3, 9), 2);
    EXPECT_EQ(CHALLENGER_FOLLOWERS(2, 3, 0), 0);
}

TEST_F(CHALLENGER_TEST, ItRetreatsOnlyFromAnAttackItCannotHold) {
    LINE({{1, 1}, {1, 10}, {2, 30}, {3, 1}, {3, 1}});
    EXPECT_TRUE(CHALLENGER_RETREATS(1, 3, 2, 29));
    EXPECT_FALSE(CHALLENGER_RETREATS(1, 3, 2, 8));
    // The rules ask it, not its retreat style: style 3 never retreats.
    GAME.RETREAT_ALLOWED = 1;
    GAME.PLAYER_ATTRIBS[1][RETREAT_STYLE] = 3;
    CHECK_FOR_RETREAT(3, 2, 29);
    EXPECT_LT(REGIONS[2].ARMIES, 10);
    EXPECT_EQ(REGIONS[1].ARMIES, 1 + (10 - (29 / 10 + 1)));
}

TEST_F(CHALLENGER_TEST, ItTradesTriplesThatTheStylesKeepPastOneHundredArmies) {
    for (const bool challenger : {false, true}) {
        CHALLENGERS = challenger ? 1U << 1 : 0;
        LINE({{1, 120}, {1, 1}, {2, 1}, {3, 1}, {3, 1}});
        PLAYERS[1].CARD_ARRAY = {0, 3, 0, 0, 0};
        SCRIPTED_RANDOM draws({}, 0);
        TRADE_CARDS(1, false);
        EXPECT_EQ(CARDS_HELD(1), challenger ? 0 : 3) << challenger;
    }
}

// Whole games of ten players with challengers among them, every decision
// checked as it is made: each army placed on a region of the player's, no more
// followers than survivors, moves only between its own regions within the
// budget, none emptied, no army made or lost; and every turn leaves a sound
// state. The seats the challenger plays are played differently.
struct CHECKED_PLAYER {
    static inline std::string FAULT;
    static void NOTE(bool ok, const std::string& what) {
        if (!ok && FAULT.empty()) FAULT = "round " + std::to_string(GAME.TURN) + ": " + what;
    }
    static void INSTALL() {
        FAULT.clear();
        SET_COMPUTER_PLAYER({
            [](int16_t PLAYR) {
                const int16_t r = BUILT_IN_COMPUTER_PLAYER.INITIAL_REGION(PLAYR);
                NOTE(r >= 1 && r <= MAX_REG && REGIONS[r].PLAYER == PLAYR, "a starting army off its regions");
                return r;
            },
            [](int16_t PLAYR) {
                const int16_t r = BUILT_IN_COMPUTER_PLAYER.PLACEMENT(PLAYR);
                NOTE(r >= 1 && r <= MAX_REG && REGIONS[r].PLAYER == PLAYR, "a reinforcement off its regions");
                return r;
            },
            BUILT_IN_COMPUTER_PLAYER.ATTACK_DECISION,
            [](int16_t PLAYR) {
                const auto before = REGIONS;
                const int32_t armies = PLAYERS[PLAYR].ARMIES;
                BUILT_IN_COMPUTER_PLAYER.MOVE_ARMIES(PLAYR);
                int32_t changed = 0;
                for (int16_t r = 1; r <= MAX_REG; ++r) {
                    NOTE(REGIONS[r].PLAYER == before[r].PLAYER, "a move changed an owner");
                    if (REGIONS[r].ARMIES != before[r].ARMIES) {
                        NOTE(REGIONS[r].PLAYER == PLAYR, "a move touched another's region");
                        changed += std::abs(REGIONS[r].ARMIES - before[r].ARMIES);
                    }
                }
                NOTE(PLAYERS[PLAYR].ARMIES == armies, "a move made or lost armies");
                NOTE(changed <= 2 * GAME.NUM_MOVE_ARMIES, "moves beyond the budget");
            },
            BUILT_IN_COMPUTER_PLAYER.RETREAT,
            [](int16_t SOURCE, int16_t TARGET, int16_t S_SIZE, bool SHOWN) {
                const int16_t n = BUILT_IN_COMPUTER_PLAYER.VICTORIOUS_ARMIES(SOURCE, TARGET, S_SIZE, SHOWN);
                NOTE(n >= 0 && n <= S_SIZE, "more followers than survivors");
                return n;
            },
            BUILT_IN_COMPUTER_PLAYER.TRADES_TRIPLE,
            BUILT_IN_COMPUTER_PLAYER.MEMORY,
            BUILT_IN_COMPUTER_PLAYER.MEMORY_SIZE,
        });
    }
};

TEST_F(CHALLENGER_TEST, WholeGamesKeepTheRules) {
    CHECKED_PLAYER::INSTALL();
    for (uint32_t seed : {3u, 4u}) {
        NEW_GAME_CHALLENGERS = 1U << 4 | 1U << 7;
        const GAME_OUTCOME with = PLAY_CHECKED_COMPUTER_GAME(COMPUTER_GAME{10, seed, true, 0, 400}, NO_VIEW);
        EXPECT_EQ(with.FAULT, "") << seed;
        EXPECT_EQ(CHECKED_PLAYER::FAULT, "") << seed;
        EXPECT_EQ(CHALLENGERS, NEW_GAME_CHALLENGERS);
        const auto end_with = REGIONS;
        NEW_GAME_CHALLENGERS = 0;
        const GAME_OUTCOME without = PLAY_CHECKED_COMPUTER_GAME(COMPUTER_GAME{10, seed, true, 0, 400}, NO_VIEW);
        EXPECT_EQ(without.FAULT, "") << seed;
        EXPECT_NE(end_with, REGIONS) << seed;
    }
}

// A challenger marked for a seat the game does not have is no challenger.
TEST_F(CHALLENGER_TEST, TheDealKeepsOnlyTheGamesOwnPlayers) {
    NEW_GAME_CHALLENGERS = 1U << 2 | 1U << 9;
    const GAME_OUTCOME outcome = PLAY_CHECKED_COMPUTER_GAME(COMPUTER_GAME{4, 5, false, 0, 3}, NO_VIEW);
    EXPECT_EQ(outcome.FAULT, "");
    EXPECT_EQ(CHALLENGERS, 1U << 2);
}

}  // namespace
