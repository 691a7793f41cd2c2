#pragma once
// The load dialogue of the main menu and of the G command.

// STARTUP is true from the main menu. True when a game and its world were loaded.
bool LOAD_SAVED_GAME(bool STARTUP);
// Comfort mode, a game just loaded: one saved at its human player's action
// line resumes at that line, where the exact game would hand the turn to the
// next player; one saved between turns goes on with the next player in both.
// Vanilla: nothing.
void RESUME_LOADED_GAME();
