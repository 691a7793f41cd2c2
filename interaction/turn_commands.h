#pragma once
// The human player's turn commands and the general commands.
#include <cstdint>

// The second code of an extended key read with KEY.
extern char KEY2;

// The action line of the human player's turn: attacks, card trades and general
// commands, until KEY is space, M or N (or the game is quit, or simulation mode
// has been entered).
void PROCESS_TURN_COMMAND();
// One general command between turns, when a key is waiting or an icon clicked.
void CHECK_FOR_GENERAL_COMMAND();
// B, Q, S, O, D, H, F and G; any other letter does nothing.
void GENERAL_COMMAND(char CMD);
