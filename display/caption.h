#pragma once
// The line about the game in progress that the window's title shows: the turn,
// the player to move in his colour's name, and which player the human is. It
// leaves the game's own screen untouched.
#include <cstdint>
#include <string>

// The name of each of the 16 colours, as the game's players know them.
const char* COLOUR_NAME(uint16_t COLOUR);
// "Velmoria — turn 12 — player 3 (light red) to move — you are player 1 (light
// cyan)"; "… — simulation" when no human plays.
std::string TURN_CAPTION(int16_t PLAYER);
// Captions the turn of PLAYER, now starting.
void SHOW_TURN_CAPTION(int16_t PLAYER);
// Back to the program's plain caption, out of a game.
void SHOW_PROGRAM_CAPTION();
