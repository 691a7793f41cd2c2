#pragma once
// The video BIOS (interrupt 10h) and the text memory it shows.
#include <cstdint>

#include "platform/machine/registers.h"

// AH 01h set cursor type (CH start, CL end), AH 02h set cursor position (DH row,
// DL column, 0-based), AH 03h read cursor position and type, AH 0Fh get video
// mode (AL mode, AH columns, BH page). Reached through INTR(0x10, ...).
void VIDEO_BIOS_INTERRUPT(REGISTERS& r);

// The text memory segments the screen kit addresses directly.
constexpr uint16_t COLOUR_TEXT_SEGMENT = 0xB800;
constexpr uint16_t MONO_TEXT_SEGMENT = 0xB000;
uint8_t* TEXT_SEGMENT(uint16_t segment);  // 4,000 bytes: character, attribute per cell
