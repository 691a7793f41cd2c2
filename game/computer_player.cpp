#include "game/computer_player.h"

namespace {

// The table set last, kept here so that the caller's copy may go.
GAME_COMPUTER_PLAYER INSTALLED{};

}  // namespace

// A pointer, so that the built-in table of another unit is there before any code runs.
constinit const GAME_COMPUTER_PLAYER* COMPUTER_PLAYER = &BUILT_IN_COMPUTER_PLAYER;

void SET_COMPUTER_PLAYER(const GAME_COMPUTER_PLAYER& player) {
    INSTALLED = player;
    COMPUTER_PLAYER = &INSTALLED;
}
