#pragma once
// The human player's turn commands and the general commands.
#include <cstdint>

void PROCESS_TURN_COMMAND();
void CHECK_FOR_GENERAL_COMMAND();
void GENERAL_COMMAND(char CMD);
