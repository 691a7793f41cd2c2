#pragma once
// The mouse unit: a thin layer over the mouse driver (interrupt 33h).
#include <cstdint>

#include "platform/libraries/dos.h"

extern bool MOUSE_PRESENT;
extern REGISTERS REGS;

bool INIT_MOUSE();
void READ_MOUSE(uint16_t& X, uint16_t& Y, uint16_t& BUTTON_1, uint16_t& BUTTON_2);
void SHOW_MOUSE();
void HIDE_MOUSE();
// Unit start-up: MOUSE_PRESENT := INIT_MOUSE.
void MOUSE_INIT();
