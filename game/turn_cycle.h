#pragma once
// The turn cycle: the one loop of play.
#include <cstdint>

void GAME_INIT();
void MAIN_GAME_LOOP();
void GAME_TURN(int16_t PLAYR);
bool CHECK_END_CONDITION();
// Regular reinforcements for a player holding `regs` regions.
int16_t REINFORCEMENTS_FOR(int16_t regs, int16_t num_players);
