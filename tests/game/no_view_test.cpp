// With no view installed the rules make no text: a game nobody watches builds
// none of the lines a view would show (the turn line, card trades, retreats,
// the deal's line), which the count of heap allocations while it plays shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "game/computer_game.h"
#include "game/deployment.h"
#include "game/turn_cycle.h"
#include "game/view.h"
#include "game/world_data.h"
#include "platform/machine/machine.h"
#include "platform/frontend/unattended.h"

namespace {
bool COUNTING = false;
long ALLOCATIONS = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (COUNTING) ++ALLOCATIONS;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(NO_VIEW_TEST, AGameNobodyWatchesBuildsNoText) {
    // Ten players with retreats, so that trades and retreats come up too.
    MACHINE_RESET();
    SET_BACKEND(UNATTENDED_BACKEND());
    SET_VIEW(NO_VIEW);
    SETUP_COMPUTER_GAME(COMPUTER_GAME{10, 5, true, 0, 0});
    QUIT = false;
    ALLOCATIONS = 0;
    COUNTING = true;
    INIT_REGIONS();
    GAME_INIT();
    long turns = 0;
    while (!MAIN_GAME_PASS() && turns < 3000) ++turns;
    COUNTING = false;
    EXPECT_GT(turns, 100);
    EXPECT_EQ(ALLOCATIONS, 0) << "in " << turns << " turns";

    // The same lines, made by a view that shows them, are there to be made.
    EXPECT_EQ(MESSAGE_TEXT({MESSAGE_KIND::TURN_LINE, 12, 3}), "Turn :    12   Current Megapower :  3");
    EXPECT_EQ(MESSAGE_TEXT({MESSAGE_KIND::CARD_TRADE, 4, 14}), "Player 4 trades cards for 14 armies");
}

}  // namespace
