/*
 * Deals cards and turns sets of three into armies: a new card first forces a trade when the hand
 * is full, and a trade hands its armies to ALLOCATE_PLAYER_ARMYS.
 */
#include "game/cards.h"

#include "console/file_utils.h"
#include "game/computer_player.h"
#include "game/reinforcement.h"
#include "game/view.h"
#include "game/world_data.h"
#include "platform/libraries/system.h"

int16_t CARDS_HELD(int16_t PLAYR) {
    const auto& cards = PLAYERS[PLAYR].CARD_ARRAY;
    return static_cast<int16_t>(cards[1] + cards[2] + cards[3]);
}

void GIVE_PLAYER_CARD(int16_t PLAYR) {
    // A full hand is traded first, so no hand ever holds more than five.
    if (CARDS_HELD(PLAYR) > 4) TRADE_CARDS(PLAYR, true);
    ++PLAYERS[PLAYR].CARD_ARRAY[RANDOM(3) + 1];
    VIEW.DISPLAY_PLAYER_STATS(PLAYR);
}

void TRADE_CARDS(int16_t PLAYR, bool FORCED) {
    VIEW.DISPLAY_PLAYER_STATS(PLAYR);
    auto& cards = PLAYERS[PLAYR].CARD_ARRAY;
    int16_t ALLOCATE = 0;
    if (CARDS_HELD(PLAYR) > 2) {
        // A mixed set goes even when FORCED is false. From five cards it leaves two, so the loop
        // below cannot find a triple and lower ALLOCATE to 8.
        if (cards[1] >= 1 && cards[2] >= 1 && cards[3] >= 1) {
            --cards[1];
            --cards[2];
            --cards[3];
            ALLOCATE = 14;
        }
        // A computer player may keep its triples until a trade is forced.
        for (int16_t k = 1; k <= 3; ++k) {
            // Five cards without a mixed set span at most two kinds, so a forced trade finds a
            // triple: 3, 2, 0 becomes 0, 2, 0.
            if (cards[k] > 2 && (FORCED || COMPUTER_PLAYER->TRADES_TRIPLE(PLAYR))) {
                cards[k] = static_cast<uint8_t>(cards[k] - 3);
                ALLOCATE = 8;
            }
        }
    }
    if (ALLOCATE > 0) {
        VIEW.CLEAR_LINE(25);
        VIEW.WRITE({MESSAGE_KIND::CARD_TRADE, PLAYR, ALLOCATE});
        if (WAITS) PROMPTS.WAIT();
        ALLOCATE_PLAYER_ARMYS(PLAYR, ALLOCATE);
        VIEW.CLEAR_LINE(25);
    }
    VIEW.DISPLAY_PLAYER_STATS(PLAYR);
}
