// Card trades and the card given for a won attack.
#include <array>
#include <vector>

#include "game/cards.h"
#include "tests/support/rules_fixture.h"

namespace {

// Player 1 holds regions 1 and 2 of four; its placements land on region 1 when
// every draw is 0, one draw of Random(4) per army.
class CARDS_TEST : public RULES_TEST {
protected:
    void SetUp() override {
        RULES_TEST::SetUp();
        GAME.NUM_PLAYERS = 2;
        BUILD_WORLD({1, 1, 1, 1}, {{1, 2}, {2, 3}, {3, 4}});
    }
    // Splits the armies over player 1's two regions, with an odd one going to region 1: 11 become
    // 6 and 5. CARD_ARRAY counts the card kinds from 1, hence the shift by one.
    static void HOLD(std::array<uint8_t, 3> cards, int16_t armies) {
        SET_MAP({{1, static_cast<int16_t>(armies - armies / 2)}, {1, static_cast<int16_t>(armies / 2)}, {2, 5}, {2, 5}});
        RECOUNT_PLAYERS();
        for (int k = 0; k < 3; ++k) PLAYERS[1].CARD_ARRAY[k + 1] = cards[k];
    }
    static std::array<uint8_t, 3> HAND() {
        return {PLAYERS[1].CARD_ARRAY[1], PLAYERS[1].CARD_ARRAY[2], PLAYERS[1].CARD_ARRAY[3]};
    }
};

TEST_F(CARDS_TEST, TradesPayFourteenForASetAndEightForATriple) {
    // The hands hold a count for each of the three kinds. "placed" is the number of armies a trade
    // adds to the player, 0 when no trade happens.
    struct CASE {
        const char* name;
        std::array<uint8_t, 3> before;
        int16_t armies;
        bool forced;
        std::array<uint8_t, 3> after;
        int16_t placed;
    };
    const std::vector<CASE> cases = {
        {"one of each kind", {1, 1, 1}, 10, false, {0, 0, 0}, 14},
        {"a triple is kept from 100 armies on", {3, 0, 0}, 120, false, {3, 0, 0}, 0},
        {"a forced trade takes the triple anyway", {3, 0, 0}, 120, true, {0, 0, 0}, 8},
        {"a triple below 100 armies", {3, 0, 0}, 50, false, {0, 0, 0}, 8},
        {"the set goes first", {3, 1, 1}, 50, false, {2, 0, 0}, 14},
        {"a triple of the third kind", {0, 0, 4}, 10, false, {0, 0, 1}, 8},
        {"three cards without a set", {0, 2, 1}, 10, true, {0, 2, 1}, 0},
        {"two cards never trade", {2, 0, 0}, 10, true, {2, 0, 0}, 0},
    };
    for (const CASE& c : cases) {
        HOLD(c.before, c.armies);
        // With no scripted values each draw falls back to 0, which puts the armies on region 1.
        SCRIPTED_RANDOM draws({}, 0);
        TRADE_CARDS(1, c.forced);
        EXPECT_EQ(HAND(), c.after) << c.name;
        EXPECT_EQ(PLAYERS[1].ARMIES - c.armies, c.placed) << c.name;
        // One request per placed army also proves that a refused trade draws nothing at all.
        EXPECT_EQ(draws.requests(), REPEATED(4, c.placed)) << c.name;
        EXPECT_EQ(INVARIANT_FAULT(), "") << c.name;
    }
}

TEST_F(CARDS_TEST, TradeIsAnnouncedOnTheMessageLine) {
    HOLD({1, 1, 1}, 10);
    // Recording starts after the hand is set up, so the list holds messages of the trade alone.
    RECORDED_VIEW::START();
    SCRIPTED_RANDOM draws({}, 0);
    TRADE_CARDS(1, false);
    EXPECT_EQ(RECORDED_VIEW::MESSAGES(), std::vector<std::string>{"Player 1 trades cards for 14 armies"});
}

TEST_F(CARDS_TEST, AFullHandIsTradedBeforeTheNewCard) {
    // Five cards force the trade even at 120 armies. The triple goes for 8 armies and leaves {0,
    // 2, 0}; the new card then makes it {0, 3, 0}.
    HOLD({3, 2, 0}, 120);
    // The first eight draws place the armies and the ninth picks the kind of card: 1 means the
    // second kind. Giving the card before trading would change the order of the requests.
    SCRIPTED_RANDOM draws({0, 0, 0, 0, 0, 0, 0, 0, 1});
    GIVE_PLAYER_CARD(1);
    EXPECT_EQ(HAND(), (std::array<uint8_t, 3>{0, 3, 0}));
    EXPECT_EQ(PLAYERS[1].ARMIES, 128);
    EXPECT_EQ(draws.requests(), JOINED({REPEATED(4, 8), {3}}));
}

TEST_F(CARDS_TEST, FourCardsTakeAFifthWithoutTrading) {
    // The hand already holds a set of three kinds, yet the single request, a draw of 3 for the new
    // card, shows that nothing was traded.
    HOLD({1, 1, 2}, 10);
    SCRIPTED_RANDOM draws({0});
    GIVE_PLAYER_CARD(1);
    EXPECT_EQ(HAND(), (std::array<uint8_t, 3>{2, 1, 2}));
    EXPECT_EQ(draws.requests(), std::vector<int16_t>{3});
}

}  // namespace
