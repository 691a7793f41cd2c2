#pragma once
// The icon file and the icon bar.
#include <array>
#include <cstdint>

extern int16_t LAST_ICON_NUM;
// The command letter of each icon 1..14.
extern const std::array<char, 15> ICON_CONVERSION;

void PLACE_ICONS();
void MARK_ICON();
uint16_t SCAN_FOR_ICON();
uint16_t GET_ICON();
// Map display unit start-up: pointer and icon state.
void MAP_DISPLAY_INIT();
