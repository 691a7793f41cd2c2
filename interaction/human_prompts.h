#pragma once
// The human player's side of the rules' questions: the keyboard and mouse
// prompts of his placement and reinforcement, the armies that follow his won
// attack, and his turn commands.
#include "game/view.h"

// The keyboard and the mouse: what the rules ask the human player.
extern const GAME_PROMPTS HUMAN_PROMPTS;

// Installs the map screen and the human player's prompts: the program's view of
// the rules, as start-up leaves it.
void INSTALL_MAP_SCREEN_PLAYER();
