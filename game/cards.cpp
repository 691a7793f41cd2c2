// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "game/cards.h"

void GIVE_PLAYER_CARD(int16_t) {}
void TRADE_CARDS(int16_t, bool) {}
