#pragma once
// The title screen, and the registration of the graphics driver and fonts.
#include <string>

// Registers the EGA/VGA driver and the Gothic, Sans Serif, Small and Triplex
// fonts linked into the program; ends the program through ABORT on a failure.
void REGISTER_DRIVERS();
// Writes MSG, ": " and the graphics library's message for its last error,
// then ends the program with exit code 1.
[[noreturn]] void ABORT(const std::string& MSG);
// Shows the title and waits for one key: false for Esc alone, true for any
// other key (extended keys included).
bool TITLE_SCREEN(const std::string& TITLE, const std::string& VERSION);
// Unit start-up: REGISTER_DRIVERS.
void TITLE_INIT();
