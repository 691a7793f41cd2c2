#pragma once
// Computer-only games for the tests and the benchmark: GAME set up as the setup
// form leaves it for a simulation, then played from the deal to its end on the
// headless machine through the real turn cycle.
#include <cstdint>
#include <memory>
#include <string>

#include "ai/deployment.h"
#include "display/pointer.h"
#include "game/trace.h"
#include "game/turn_cycle.h"
#include "game/view.h"
#include "game/world_data.h"
#include "platform/machine.h"
#include "platform/system.h"
#include "tests/support/invariants.h"

struct COMPUTER_GAME {
    int16_t NUM_PLAYERS = 10;
    uint32_t SEED = 1;
    bool RETREAT_ALLOWED = false;
    int16_t END_CONDITION = 0;  // 0: all regions, the setup form's default
    int16_t ROUND_LIMIT = 0;    // 0: none; otherwise the game is quit once this round is over
};

struct GAME_OUTCOME {
    int16_t WINNER = 0;  // 0 when the game was stopped at the round limit
    int16_t ROUNDS = 0;  // rounds played
    int32_t TURNS = 0;   // turns played, eliminated players' included
    bool HIT_ROUND_LIMIT = false;
    std::string FAULT;   // the first broken invariant seen after a turn, if any
};

// A backend with nobody at the keyboard: polls find nothing, and a read that
// waits for a key (the winner's message) is answered with a space.
class NOBODY_AT_THE_KEYBOARD : public BACKEND {
public:
    void PUMP(bool wait) override {
        if (wait) MACHINE_PUSH_KEY(' ', 0x39);
    }
    void DELAY(unsigned) override {}
};
inline NOBODY_AT_THE_KEYBOARD NOBODY;

// The setup form's values for a simulation of `game.NUM_PLAYERS` players on the
// built-in world, with the default player characteristics.
inline void SETUP_COMPUTER_GAME(const COMPUTER_GAME& game) {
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
    USING_MOUSE = false;
    SET_FIXED_SEED(game.SEED);
}

namespace computer_game_detail {
inline GAME_OUTCOME* OUTCOME = nullptr;
inline int16_t ROUND_LIMIT = 0;
inline void AFTER_TURN(int16_t player) {
    ++OUTCOME->TURNS;
    if (OUTCOME->FAULT.empty()) {
        std::string fault = INVARIANT_FAULT();
        if (!fault.empty()) OUTCOME->FAULT = "round " + std::to_string(GAME.TURN) + ": " + fault;
    }
    // Quit at the end of the limit's last round; the loop honours it after this pass.
    if (ROUND_LIMIT != 0 && player == GAME.NUM_PLAYERS && GAME.TURN >= ROUND_LIMIT) QUIT = true;
}
}  // namespace computer_game_detail

// Plays a game from the deal to its end with `view` installed, and puts the
// view that was installed before back afterwards.
inline GAME_OUTCOME PLAY_COMPUTER_GAME(const COMPUTER_GAME& game, const GAME_VIEW& view) {
    MACHINE_RESET();
    SET_BACKEND(&NOBODY);
    const GAME_VIEW saved_view = VIEW;
    SET_VIEW(view);
    SETUP_COMPUTER_GAME(game);

    GAME_OUTCOME outcome;
    computer_game_detail::OUTCOME = &outcome;
    computer_game_detail::ROUND_LIMIT = game.ROUND_LIMIT;
    SET_TURN_WATCHER(computer_game_detail::AFTER_TURN);
    INIT_REGIONS();
    GAME_INIT();
    MAIN_GAME_LOOP();
    SET_TURN_WATCHER(nullptr);
    SET_VIEW(saved_view);

    // A game won before the end of a round counts that round.
    outcome.ROUNDS = static_cast<int16_t>(CURR_PLAYER == GAME.NUM_PLAYERS ? GAME.TURN - 1 : GAME.TURN);
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
        if (PLAYERS[p].REGS >= GAME.END_CONDITION) outcome.WINNER = p;
    outcome.HIT_ROUND_LIMIT = QUIT;
    if (QUIT) outcome.WINNER = 0;
    return outcome;
}
