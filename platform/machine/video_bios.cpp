/*
 * Answers the video BIOS calls from the cursor and mode fields of the shared MACHINE state. The
 * high byte of AX picks the function, and results go back in the caller's registers. Calls that
 * set the cursor also report a change, while those that only read do not; an unlisted function
 * leaves registers and machine alone.
 */
#include "platform/machine/video_bios.h"

#include "platform/machine/machine.h"

uint8_t* TEXT_SEGMENT(uint16_t segment) {
    if (segment == COLOUR_TEXT_SEGMENT) return MACHINE.TEXT_MEMORY.data();
    if (segment == MONO_TEXT_SEGMENT) return MACHINE.MONO_MEMORY.data();
    return nullptr;
}

namespace {

uint8_t high(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
uint8_t low(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
uint16_t pair(uint8_t h, uint8_t l) { return static_cast<uint16_t>((h << 8) | l); }

}  // namespace

void VIDEO_BIOS_INTERRUPT(REGISTERS& r) {
    switch (high(r.AX)) {
        case 0x01:
            MACHINE.CURSOR_START = high(r.CX);
            MACHINE.CURSOR_END = low(r.CX);
            MACHINE_CHANGED();
            break;
        case 0x02:
            // A position off the screen is ignored whole: row 25 fails, since rows count from 0.
            if (high(r.DX) < TEXT_ROWS && low(r.DX) < TEXT_COLUMNS) {
                MACHINE.CURSOR_Y = high(r.DX);
                MACHINE.CURSOR_X = low(r.DX);
                MACHINE_CHANGED();
            }
            break;
        case 0x03:
            r.DX = pair(MACHINE.CURSOR_Y, MACHINE.CURSOR_X);
            r.CX = pair(MACHINE.CURSOR_START, MACHINE.CURSOR_END);
            break;
        case 0x0F:
            r.AX = pair(TEXT_COLUMNS, MACHINE.VIDEO_MODE);
            r.BX = static_cast<uint16_t>(r.BX & 0x00FF);  // page 0
            break;
        default: break;
    }
}
