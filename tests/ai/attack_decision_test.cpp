// The computer player's attacks: megapower rules, the four attack styles, the
// sweep and the card of the turn.
#include <map>
#include <optional>
#include <vector>

#include "ai/attack_decision.h"
#include "game/threat.h"
#include "tests/support/rules_fixture.h"

namespace {

struct OWNED {
    int16_t REGION, PLAYER, ARMIES;
};

// Region 1 (player 1, continent 1) faces region 2 (player 2, continent 2).
// Regions 3 to 6 are player 2's and region 7 player 3's, each with one army and
// out of the way unless a case links them in or changes them.
struct ARENA {
    int16_t A = 10, TA = 1;
    std::vector<OWNED> changes = {};
    std::vector<LINK> extra_links = {};
    bool one_sided = false;  // region 2 does not list region 1
};

struct CASE {
    const char* name;
    ARENA arena;
    int16_t style = 1;
    int16_t megapower = 0;
    int16_t next_cont = 0;
    int16_t average = 0;  // AVERAGE_CONTS of the source's continent
    std::map<int16_t, std::vector<int16_t>> answers = {};
    std::vector<int16_t> sizes = {};       // attacks made, in order
    std::vector<int16_t> rule_draws = {};  // draws of n 4 and 20, in order
};

class ATTACK_DECISION_TEST : public RULES_TEST {
protected:
    void SetUp() override {
        RULES_TEST::SetUp();
        GAME.NUM_PLAYERS = 3;
        GAME.TURN = 3;
    }
    static void BUILD(const ARENA& a) {
        std::vector<LINK> links{{1, 2, a.one_sided}};
        links.insert(links.end(), a.extra_links.begin(), a.extra_links.end());
        BUILD_WORLD({1, 2, 2, 3, 3, 3, 3}, links);
        SET_MAP({{1, a.A}, {2, a.TA}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {3, 1}});
        for (const OWNED& o : a.changes) REGIONS[o.REGION] = {o.ARMIES, o.PLAYER};
        RECOUNT_PLAYERS();
        SET_REG_DANGER_LEVELS();
    }
    static std::vector<int16_t> ATTACK_SIZES() {
        std::vector<int16_t> sizes;
        for (int16_t h = 1; h <= GAME_HISTORY[0].TURN_NUM; ++h) sizes.push_back(GAME_HISTORY[h].ATTACK_SIZE);
        return sizes;
    }
    static std::vector<int16_t> RULE_DRAWS(const std::vector<int16_t>& requests) {
        std::vector<int16_t> rule;
        for (int16_t n : requests)
            if (n == 4 || n == 20) rule.push_back(n);
        return rule;
    }
    static void RUN(const CASE& c) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 3;
        GAME.TURN = 3;
        BUILD(c.arena);
        GAME.PLAYER_ATTRIBS[1][ATTACK_STYLE] = static_cast<uint8_t>(c.style);
        GAME.MEGAPOWER = c.megapower;
        PLAYERS[1].NEXT_CONT = static_cast<uint8_t>(c.next_cont);
        AVERAGE_CONTS[1] = c.average;
        // Unscripted draws are 0: the cursor starts at region 1 (visiting 7, 5, 3, 1, 6, 4, 2)
        // and every exchange goes against the attacker.
        SCRIPTED_RANDOM draws({}, 0);
        for (const auto& [n, values] : c.answers)
            for (int16_t v : values) draws.answer(n, {v});
        ATTACK_DECISION(1);
        EXPECT_EQ(ATTACK_SIZES(), c.sizes) << c.name;
        EXPECT_EQ(RULE_DRAWS(draws.requests()), c.rule_draws) << c.name;
        EXPECT_EQ(INVARIANT_FAULT(), "") << c.name;
    }
};

// Three wins in a row for the attacker: a conquest of three defenders.
const std::map<int16_t, std::vector<int16_t>> TAKES_3 = {{11, {10, 10, 10}}};

TEST_F(ATTACK_DECISION_TEST, MegapowerRules) {
    const std::vector<CASE> cases = {
        {.name = "M1: seven more than the target, all but 1 to 4",
         .arena = {20, 13},
         .megapower = 2,
         .answers = {{4, {2}}},
         .sizes = {17},
         .rule_draws = {4}},
        {.name = "M1 needs more than six over the target, and draws nothing otherwise",
         .arena = {20, 14},
         .megapower = 2},
        {.name = "M2: all but 100 from above 250", .arena = {300, 295}, .megapower = 2, .sizes = {200}},
        {.name = "M3: all but 10", .arena = {50, 45}, .megapower = 2, .sizes = {40}},
        {.name = "M3 spreads the target over its three hostile links",
         .arena = {50, 120, {{4, 1, 1}, {5, 1, 1}}, {{2, 4}, {2, 5}}},
         .megapower = 2,
         .sizes = {40}},
        {.name = "M3 against a target with two hostile links",
         .arena = {50, 120, {{4, 1, 1}}, {{2, 4}}},
         .megapower = 2},
        {.name = "M3 makes no attack on a target without a hostile link",
         .arena = {50, 45, {}, {}, true},
         .megapower = 2},
        {.name = "M4: a third player only with overwhelming force", .arena = {100, 4}, .megapower = 3, .sizes = {50}},
        {.name = "M4 needs a target below a twentieth", .arena = {100, 5}, .megapower = 3},
        {.name = "M4 needs more armies than all hostile neighbours",
         .arena = {100, 4, {{3, 2, 96}}, {{1, 3}}},
         .megapower = 3},
        {.name = "the megapower itself follows its style", .arena = {10, 1}, .style = 3, .megapower = 1,
         .answers = {{11, {10}}}, .sizes = {6}},
    };
    for (const CASE& c : cases) RUN(c);
}

TEST_F(ATTACK_DECISION_TEST, StyleOneScoresEveryLink) {
    const std::vector<CASE> cases = {
        {.name = "pursuit and odds; the luck draw is made at every evaluation",
         .arena = {30, 10},
         .sizes = {24},
         .rule_draws = {20, 20}},
        {.name = "the lucky draw makes up the score",
         .arena = {25, 10},
         .average = 30,
         .answers = {{20, {1}}},
         .sizes = {20},
         .rule_draws = {20}},
        {.name = "without the lucky draw the score is too low", .arena = {25, 10}, .average = 30, .rule_draws = {20}},
        {.name = "a weakly held border outside the pursued continent",
         .arena = {12, 2},
         .next_cont = 3,
         .sizes = {9},
         .rule_draws = {20}},
        {.name = "five armies never attack, and draw nothing", .arena = {5, 1}},
    };
    for (const CASE& c : cases) RUN(c);
}

TEST_F(ATTACK_DECISION_TEST, StyleTwoGoesForThePursuitOrEasyPrey) {
    std::vector<CASE> cases;
    // 40 against 3 outside the pursued continent: 10 whatever divisor is drawn.
    for (int16_t r : {0, 1, 2, 3}) {
        CASE c{.name = "40 against 3", .arena = {40, 3}, .style = 2, .next_cont = 3, .answers = TAKES_3};
        c.answers[4] = {r};
        c.sizes = {10};
        c.rule_draws = {4};
        cases.push_back(c);
    }
    cases.push_back({.name = "everything but one and the other hostile armies, no divisor drawn",
                     .arena = {30, 5, {{3, 2, 4}}, {{1, 3}}},
                     .style = 2,
                     .answers = {{11, {10, 10, 10, 10, 10}}},
                     .sizes = {25}});
    for (const CASE& c : cases) RUN(c);
}

TEST_F(ATTACK_DECISION_TEST, StyleThreeKeepsAHomeGuard) {
    const std::vector<CASE> cases = {
        {.name = "four stay home per hostile link", .arena = {10, 1}, .style = 3, .answers = {{11, {10}}}, .sizes = {6}},
        {.name = "six armies may attack", .arena = {6, 1}, .style = 3, .answers = {{11, {10}}}, .sizes = {2}},
        {.name = "outside the pursuit a lucky draw decides",
         .arena = {10, 1},
         .style = 3,
         .next_cont = 3,
         .answers = {{20, {1}}, {11, {10}}},
         .sizes = {6},
         .rule_draws = {20}},
        {.name = "outside the pursuit an unlucky draw", .arena = {10, 1}, .style = 3, .next_cont = 3,
         .rule_draws = {20}},
        {.name = "no draw when the guard leaves too little",
         .arena = {6, 1, {{3, 2, 1}}, {{1, 3}}},
         .style = 3,
         .next_cont = 3},
    };
    for (const CASE& c : cases) RUN(c);
}

TEST_F(ATTACK_DECISION_TEST, StyleFourScoresAndTakesRevenge) {
    const ARENA weak_score{20, 9, {{3, 2, 20}}, {{1, 3}}};
    std::vector<CASE> cases = {
        {.name = "a strong score", .arena = {20, 5}, .style = 4, .average = 30, .sizes = {10}},
        {.name = "a weak score", .arena = weak_score, .style = 4, .next_cont = 3},
    };
    for (const CASE& c : cases) RUN(c);

    // Revenge on the lost region, or on any region of the enemy, whatever the score.
    struct REVENGE {
        uint8_t next_reg, enemy;
        int16_t mode;
        std::vector<int16_t> sizes;
    };
    for (const REVENGE& r : std::vector<REVENGE>{{2, 0, 1, {10}}, {0, 2, 2, {10, 5}}, {2, 0, 0, {}}}) {
        CLEAR_GAME_STATE();
        GAME.NUM_PLAYERS = 3;
        BUILD(weak_score);
        GAME.PLAYER_ATTRIBS[1][ATTACK_STYLE] = 4;
        PLAYERS[1].NEXT_CONT = 3;
        PLAYERS[1].NEXT_REG = r.next_reg;
        PLAYERS[1].CURRENT_ENEMY = r.enemy;
        PLAYERS[1].REVENGE_MODE = r.mode;
        SCRIPTED_RANDOM draws({}, 0);
        ATTACK_DECISION(1);
        EXPECT_EQ(ATTACK_SIZES(), r.sizes);
        EXPECT_EQ(PLAYERS[1].REVENGE_MODE, 0);  // one revenge attack per point
    }
}

TEST_F(ATTACK_DECISION_TEST, AnyOtherStyleNeverAttacks) {
    for (int16_t style : {0, 5}) RUN({.name = "no style", .arena = {40, 1}, .style = style});
}

// One continent, so that every target is in the pursued continent; regions
// 4 to 7 are player 2's and out of the way unless linked in.
void CARD_WORLD(const std::vector<LINK>& links, const std::vector<std::pair<int16_t, int16_t>>& map) {
    BUILD_WORLD({1, 1, 1, 1, 1, 1, 1}, links);
    SET_MAP(map);
    RECOUNT_PLAYERS();
    SET_REG_DANGER_LEVELS();
    GAME.PLAYER_ATTRIBS[1][ATTACK_STYLE] = 3;
}

int CARDS(int16_t p) { return PLAYERS[p].CARD_ARRAY[1] + PLAYERS[p].CARD_ARRAY[2] + PLAYERS[p].CARD_ARRAY[3]; }

TEST_F(ATTACK_DECISION_TEST, TwoConquestsGiveOneCard) {
    CARD_WORLD({{1, 2}, {1, 3}}, {{1, 20}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}});
    SCRIPTED_RANDOM draws({}, 0);
    draws.answer(11, {10, 10});
    ATTACK_DECISION(1);
    EXPECT_EQ(ATTACK_SIZES(), (std::vector<int16_t>{12, 4}));
    EXPECT_EQ(CARDS(1), 1);
    // Cursor, two conquests, the card, a last sweep that finds no front line.
    EXPECT_EQ(draws.requests(), (std::vector<int16_t>{7, 11, 11, 3, 7}));
}

TEST_F(ATTACK_DECISION_TEST, ACardNeedsTheRegionsLastAttackToWinAndAnAttackAtTheLastPositionEndsTheCall) {
    // Region 1 takes region 2, then fails against region 3: no card yet. In the
    // next sweep region 2, visited last, takes region 4: the card, and the end.
    CARD_WORLD({{1, 2}, {1, 3}, {2, 4}}, {{1, 20}, {2, 1}, {2, 3}, {2, 1}, {2, 1}, {2, 1}, {2, 1}});
    SCRIPTED_RANDOM draws({}, 0);
    draws.answer(11, {10, 0, 0, 10});
    ATTACK_DECISION(1);
    EXPECT_EQ(ATTACK_SIZES(), (std::vector<int16_t>{12, 4, 8}));
    EXPECT_EQ(GAME_HISTORY[2].SUCCESS, 0);
    EXPECT_EQ(REGIONS[4].PLAYER, 1);
    EXPECT_EQ(CARDS(1), 1);
    EXPECT_EQ(draws.requests(), (std::vector<int16_t>{7, 11, 11, 11, 5, 3, 7, 11, 3}));
}

}  // namespace
