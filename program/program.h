#pragma once
// The program body: unit start-up in the game's order, the exit handler and the
// main menu, with the main program's own globals.
#include <cstdint>
#include <string>

#include "platform/libraries/pstring.h"

extern int16_t OPTION;       // main menu choice
extern PSTRING<255> FILENAME;

// Runs every unit's initialisation in the start-up order.
void START_UNITS();
// The exit handler; installed by the program body.
void EXIT_TRAP();
// The program body: exit handler, title screen, main menu. Ends with HALT(0).
[[noreturn]] void PROGRAM_BODY();
// The main menu, shown again after every option until "0 : Exit" is chosen.
void MAIN_MENU();
// Option 3: shows a map picture chosen from the current directory.
void VIEW_WORLD_MAPS();
