#pragma once
// The title screen, and the registration of the graphics driver and fonts.
#include <string>

void REGISTER_DRIVERS();
bool TITLE_SCREEN(const std::string& TITLE, const std::string& VERSION);
// Unit start-up: REGISTER_DRIVERS.
void TITLE_INIT();
