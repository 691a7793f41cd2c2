#pragma once
// The setup form of a new game and the options form during play.
// False when the user left it with Esc on the world name: no game is set up.
bool SETUP_SCREEN();
void DISPLAY_OPTIONS_SCREEN();
// Gives all ten players random attributes, each 1..4.
void SETUP_PLAYER_ATTRIBS();
