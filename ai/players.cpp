// The game's own computer players, as the rules ask for them
// (game/computer_player.h): every player plays by its four styles.
#include "ai/attack_decision.h"
#include "ai/movement.h"
#include "ai/placement.h"
#include "ai/region_cursor.h"
#include "game/computer_player.h"

constinit const GAME_COMPUTER_PLAYER BUILT_IN_COMPUTER_PLAYER = {
    CHOOSE_COMPUTER_INITIAL_REGION,
    CHOOSE_COMPUTER_PLACEMENT,
    ATTACK_DECISION,
    MOVE_ARMIES,
    // The region cursor: every sweep draws its start afresh, but where it
    // stands is kept with the game all the same.
    &CURR_REG,
    sizeof CURR_REG,
};
