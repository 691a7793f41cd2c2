#include "game/deployment.h"

#include "game/computer_player.h"
#include "game/stats.h"
#include "game/threat.h"
#include "game/view.h"
#include "game/world_data.h"
#include "platform/libraries/system.h"

int16_t NUM_START_ARMIES() { return static_cast<int16_t>(150 / GAME.NUM_PLAYERS); }

void INIT_REGIONS() {
    PLAYER_ATTACK = false;
    RANDOMIZE();
    // Only the players of this game can be the challenger's.
    CHALLENGERS = static_cast<uint16_t>(NEW_GAME_CHALLENGERS & ((1U << (GAME.NUM_PLAYERS + 1)) - 2U));

    PLAYERS = PLAYER_REC_ARRAY{};
    CONTS.fill(0);
    REGIONS = REG_REC_ARRAY{};
    RECOUNT_HOLDINGS();
    REG_DANGER.fill(0);
    VIEW.CLEAR_SAVE_AREA();

    // Region I goes to player (I mod players) + 1, so the deal begins with player 2.
    for (int16_t I = 1; I <= MAX_REG; ++I) {
        int16_t R;
        do R = static_cast<int16_t>(RANDOM(MAX_REG) + 1);
        while (REGIONS[R].PLAYER != 0);
        const int16_t p = static_cast<int16_t>(I % GAME.NUM_PLAYERS + 1);
        SET_REGION_HOLDING(R, p, 1);
        ++PLAYERS[p].REGS;
        ++PLAYERS[p].ARMIES;
        VERIFY_GAME_INVARIANTS("INIT_REGIONS");
    }
    SET_REG_DANGER_LEVELS();
    VIEW.SEE_EGA_MAP();
    VIEW.WRITE_XY(1, 25, {MESSAGE_KIND::INITIAL_ALLOCATION});

    // One army per player and pass, in player order, until each reaches the total.
    const int16_t START = NUM_START_ARMIES();
    for (int16_t pass = 1; pass <= START; ++pass) {
        for (int16_t J = 1; J <= GAME.NUM_PLAYERS; ++J) {
            STATS();
            // A player dealt no region has nowhere to place an army; it is
            // passed over rather than searched for a region of its own.
            if (PLAYERS[J].REGS > 0 && PLAYERS[J].ARMIES < START) {
                VIEW.DISPLAY_PLAYER_STATS(J);
                INIT_PLAYER_ARMIES(J);
            }
        }
    }
    // Each field was written just before its player's placement; after the last one
    // it would show an army less until some other screen redrew it.
    for (int16_t J = 1; J <= GAME.NUM_PLAYERS; ++J) VIEW.DISPLAY_PLAYER_STATS(J);
    VIEW.CLEAR_LINE(25);
}

void INIT_PLAYER_ARMIES(int16_t PLAYR) {
    const int16_t T = PLAYR == GAME.HUMAN_PLAYER && !GAME.SIMULATION_MODE ? PROMPTS.INITIAL_REGION()
                                                                          : COMPUTER_PLAYER->INITIAL_REGION(PLAYR);
    // The starting armies are few, so the 999 cap is never reached here.
    if (T >= 1 && T <= MAX_REG) {
        SET_REGION_HOLDING(T, REGIONS[T].PLAYER, static_cast<int16_t>(REGIONS[T].ARMIES + 1));
        ++PLAYERS[PLAYR].ARMIES;
        VERIFY_GAME_INVARIANTS("INIT_PLAYER_ARMIES");
    }
    VIEW.DISPLAY_REGIONS();
}
