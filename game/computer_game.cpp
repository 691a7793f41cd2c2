/*
 * Plays one unattended game at a time: PLAY_COMPUTER_GAME sets up the globals, runs the turn loop
 * and reads the outcome back from them. The turn watcher receives only a player number, so the
 * running game's result, limit and callback sit in file-level variables. These must be set before
 * the loop starts.
 */
#include "game/computer_game.h"

#include "game/deployment.h"
#include "game/trace.h"
#include "game/turn_cycle.h"
#include "game/world_data.h"
#include "platform/frontend/unattended.h"
#include "platform/libraries/system.h"
#include "platform/machine/machine.h"

namespace {

// Points at a local of PLAY_COMPUTER_GAME, so it is valid only during that call.
COMPUTER_GAME_RESULT* RESULT = nullptr;
int16_t ROUND_LIMIT = 0;
void (*WATCHER)(int16_t) = nullptr;

// With 4 players and a limit of 20, QUIT is set after player 4's turn in round 20, not after
// player 3's.
void AFTER_EACH_TURN(int16_t player) {
    ++RESULT->TURNS;
    if (WATCHER != nullptr) WATCHER(player);
    // Quit at the end of the limit's last round; the loop honours it after this pass.
    if (ROUND_LIMIT != 0 && player == GAME.NUM_PLAYERS && GAME.TURN >= ROUND_LIMIT) QUIT = true;
}

}  // namespace

void SETUP_COMPUTER_GAME(const COMPUTER_GAME& game) {
    INSTALL_BUILT_IN_WORLD();
    GAME.PLAYER_ATTRIBS = DEFAULT_PLAYER_ATTRIBS;
    GAME.NUM_PLAYERS = game.NUM_PLAYERS;
    GAME.END_CONDITION = game.END_CONDITION != 0 ? game.END_CONDITION : MAX_REG;
    GAME.NUM_MOVE_ARMIES = 10;
    GAME.HUMAN_PLAYER = 0;
    GAME.PREV_HUMAN = 1;
    GAME.SIMULATION_MODE = true;
    GAME.RETREAT_ALLOWED = game.RETREAT_ALLOWED;
    GAME.LEVEL = 1;
    DEL_FACTOR = 0;
    WAITS = false;
    SET_FIXED_SEED(game.SEED);
}

COMPUTER_GAME_RESULT PLAY_COMPUTER_GAME(const COMPUTER_GAME& game, const GAME_VIEW& view,
                                        void (*AFTER_TURN)(int16_t player)) {
    MACHINE_RESET();
    SET_BACKEND(UNATTENDED_BACKEND());
    const GAME_VIEW saved_view = VIEW;
    SET_VIEW(view);
    SETUP_COMPUTER_GAME(game);

    COMPUTER_GAME_RESULT result;
    RESULT = &result;
    ROUND_LIMIT = game.ROUND_LIMIT;
    WATCHER = AFTER_TURN;
    SET_TURN_WATCHER(AFTER_EACH_TURN);
    INIT_REGIONS();
    GAME_INIT();
    MAIN_GAME_LOOP();
    // The watcher is removed before RESULT is cleared, because AFTER_EACH_TURN uses RESULT without
    // a null check.
    SET_TURN_WATCHER(nullptr);
    WATCHER = nullptr;
    RESULT = nullptr;
    SET_VIEW(saved_view);

    // A game won before the end of a round counts that round.
    result.ROUNDS = static_cast<int16_t>(CURR_PLAYER == GAME.NUM_PLAYERS ? GAME.TURN - 1 : GAME.TURN);
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
        if (PLAYERS[p].REGS >= GAME.END_CONDITION) result.WINNER = p;
    result.HIT_ROUND_LIMIT = QUIT;
    // This overrides the search above: a player who meets END_CONDITION on the turn that sets QUIT
    // is not reported as winner.
    if (QUIT) result.WINNER = 0;
    return result;
}
