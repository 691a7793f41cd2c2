#pragma once
// The turn cycle: the one loop of play.
#include <cstdint>

// The human player's last command key of the turn: space, M or N decides the
// end-of-turn movement.
extern char KEY;
// The player that qualified as megapower at the last round's end (0 for none).
extern int16_t TEMP_MEGAPOWER;

void GAME_INIT();
void MAIN_GAME_LOOP();
// One pass of the main game loop: the next player's turn, the general-command
// poll, the round's end after the last player. True when the game is over.
bool MAIN_GAME_PASS();
void GAME_TURN(int16_t PLAYR);
bool CHECK_END_CONDITION();
// After `player`'s turn: true when that turn ended round `limit` or a later one
// and the game goes on, that is unless exactly one player has just reached the
// mark (that game is won at this pass, not stalled). The lab and headless runs
// stop a game that cannot end here.
bool ROUND_LIMIT_REACHED(int16_t player, int32_t limit);
// Regular reinforcements for a player holding `regs` regions.
int16_t REINFORCEMENTS_FOR(int16_t regs, int16_t num_players);
// The round-end step of the megapower designation, given the player that
// qualifies now (0 for none).
void AGE_MEGAPOWER(int16_t qualifying);
