#pragma once
// Cards: one per turn for a won attack, traded in sets for armies.
#include <cstdint>

void GIVE_PLAYER_CARD(int16_t PLAYR);
void TRADE_CARDS(int16_t PLAYR, bool FORCED);
// Cards of kinds 1..3 held by a player.
int16_t CARDS_HELD(int16_t PLAYR);
