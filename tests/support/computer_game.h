#pragma once
// Computer-only games for the tests: the game's own runner, with the invariants
// of the game state checked independently after every turn.
#include <string>

#include "game/computer_game.h"
#include "game/world_data.h"
#include "tests/support/invariants.h"

struct GAME_OUTCOME : COMPUTER_GAME_RESULT {
    std::string FAULT;  // the first broken invariant seen after a turn, if any
};

namespace computer_game_detail {
inline GAME_OUTCOME* OUTCOME = nullptr;
inline void AFTER_TURN(int16_t) {
    if (!OUTCOME->FAULT.empty()) return;
    std::string fault = INVARIANT_FAULT();
    if (!fault.empty()) OUTCOME->FAULT = "round " + std::to_string(GAME.TURN) + ": " + fault;
}
}  // namespace computer_game_detail

// Plays a game from the deal to its end with `view` installed, and puts back the
// view that was installed before.
inline GAME_OUTCOME PLAY_CHECKED_COMPUTER_GAME(const COMPUTER_GAME& game, const GAME_VIEW& view) {
    GAME_OUTCOME outcome;
    computer_game_detail::OUTCOME = &outcome;
    static_cast<COMPUTER_GAME_RESULT&>(outcome) = PLAY_COMPUTER_GAME(game, view, computer_game_detail::AFTER_TURN);
    computer_game_detail::OUTCOME = nullptr;
    return outcome;
}
