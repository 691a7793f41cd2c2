#pragma once
// The mouse driver (interrupt 33h).
#include "platform/machine/registers.h"

// AX 0 reset (AX FFFFh and BX 2 buttons when a driver is installed, pointer
// hidden), 1 show, 2 hide, 3 read position (CX, DX) and buttons (BX bit 0 left,
// bit 1 right). Reading the mouse is an input poll. Without a driver, no
// register changes. Reached through INTR(0x33, ...).
void MOUSE_DRIVER_INTERRUPT(REGISTERS& r);
