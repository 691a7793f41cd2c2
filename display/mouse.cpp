/*
 * Puts a function number in AX of the shared REGS, raises interrupt 33h and takes answers from the
 * same registers.
 */
#include "display/mouse.h"

bool MOUSE_PRESENT = false;
REGISTERS REGS;

bool INIT_MOUSE() {
    REGS.AX = 0;
    INTR(0x33, REGS);
    return REGS.AX != 0;
}

void READ_MOUSE(uint16_t& X, uint16_t& Y, uint16_t& BUTTON_1, uint16_t& BUTTON_2) {
    REGS.AX = 3;
    INTR(0x33, REGS);
    X = REGS.CX;
    Y = REGS.DX;
    // BX holds one bit per button: 2 gives 0 here and 1 below.
    BUTTON_1 = REGS.BX & 1;
    BUTTON_2 = (REGS.BX >> 1) & 1;
}

void SHOW_MOUSE() {
    REGS.AX = 1;
    INTR(0x33, REGS);
}

void HIDE_MOUSE() {
    REGS.AX = 2;
    INTR(0x33, REGS);
}

void MOUSE_INIT() { MOUSE_PRESENT = INIT_MOUSE(); }
