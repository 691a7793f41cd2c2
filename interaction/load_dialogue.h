#pragma once
// The load dialogue of the main menu and of the G command.

// STARTUP is true from the main menu. True when a game and its world were loaded.
bool LOAD_SAVED_GAME(bool STARTUP);
