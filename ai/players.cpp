// The game's own computer players, as the rules ask for them
// (game/computer_player.h): every player plays by its four styles, except the
// players marked in CHALLENGERS, whom the challenger plays (ai/challenger.h).
#include "ai/attack_decision.h"
#include "ai/challenger.h"
#include "ai/movement.h"
#include "ai/placement.h"
#include "game/combat.h"
#include "ai/region_cursor.h"
#include "game/computer_player.h"
#include "game/stats.h"
#include "game/world_data.h"

namespace {

int16_t INITIAL_REGION(int16_t PLAYR) {
    return IS_CHALLENGER(PLAYR) ? CHALLENGER_INITIAL_REGION(PLAYR) : CHOOSE_COMPUTER_INITIAL_REGION(PLAYR);
}

int16_t PLACEMENT(int16_t PLAYR) {
    return IS_CHALLENGER(PLAYR) ? CHALLENGER_PLACEMENT(PLAYR) : CHOOSE_COMPUTER_PLACEMENT(PLAYR);
}

void ATTACKS(int16_t PLAYR) {
    if (IS_CHALLENGER(PLAYR))
        CHALLENGER_ATTACKS(PLAYR);
    else
        ATTACK_DECISION(PLAYR);
}

void MOVES(int16_t PLAYR) {
    if (IS_CHALLENGER(PLAYR))
        CHALLENGER_MOVES(PLAYR);
    else
        MOVE_ARMIES(PLAYR);
}

// Retreat styles 1 and 2 give way to a larger force outside a continent held
// whole; styles 3 and 4 stand.
bool RETREAT(int16_t DEFENDER, int16_t SOURCE, int16_t TARGET, int16_t SIZE) {
    if (IS_CHALLENGER(DEFENDER)) return CHALLENGER_RETREATS(DEFENDER, SOURCE, TARGET, SIZE);
    switch (GAME.PLAYER_ATTRIBS[DEFENDER][RETREAT_STYLE]) {
    case 1:
    case 2:
        return PERCENT_HELD(DEFENDER, REG_CONTS[TARGET]) != 100 && SIZE > REGIONS[TARGET].ARMIES;
    default:
        return false;
    }
}

// With no human involved all survivors follow.
int16_t VICTORIOUS_ARMIES(int16_t SOURCE, int16_t TARGET, int16_t S_SIZE, bool SHOWN) {
    if (IS_CHALLENGER(REGIONS[SOURCE].PLAYER)) return CHALLENGER_FOLLOWERS(SOURCE, TARGET, S_SIZE);
    return SHOWN ? AUTOMATIC_VICTORIOUS_ARMIES(SOURCE, TARGET, S_SIZE) : S_SIZE;
}

// The four styles keep their triples once they have 100 armies.
bool TRADES_TRIPLE(int16_t PLAYR) { return IS_CHALLENGER(PLAYR) || PLAYERS[PLAYR].ARMIES < 100; }

}  // namespace

constinit const GAME_COMPUTER_PLAYER BUILT_IN_COMPUTER_PLAYER = {
    INITIAL_REGION, PLACEMENT, ATTACKS, MOVES, RETREAT, VICTORIOUS_ARMIES, TRADES_TRIPLE,
    // The region cursor: every sweep draws its start afresh, but where it
    // stands is kept with the game all the same.
    &CURR_REG,
    sizeof CURR_REG,
};
