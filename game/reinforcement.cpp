/*
 * Places a player's armies, chosen through the prompts or the computer player, and redraws the map
 * after each choice.
 */
#include "game/reinforcement.h"

#include "game/combat.h"
#include "game/computer_player.h"
#include "game/view.h"
#include "game/world_data.h"

void ALLOCATE_PLAYER_ARMYS(int16_t PLAYR, int16_t NUMBER) {
    do {
        int16_t T = 0, N = 1;
        if (PLAYR == GAME.HUMAN_PLAYER && !GAME.SIMULATION_MODE)
            PROMPTS.PLACEMENT(PLAYR, NUMBER, T, N);
        else
            T = COMPUTER_PLAYER->PLACEMENT(PLAYR);
        // An answer outside 1..MAX_REG places nothing and leaves NUMBER unchanged, so the loop
        // asks again.
        if (T >= 1 && T <= MAX_REG) {
            NUMBER = static_cast<int16_t>(NUMBER - N);
            ADJUST_ARMY_SIZE(T, N);
        }
        VIEW.DISPLAY_REGIONS();
    } while (NUMBER > 0);
    VIEW.DISPLAY_PLAYER_STATS(PLAYR);
}
