#include "platform/machine/mouse_driver.h"

#include "platform/machine/machine.h"

void MOUSE_DRIVER_INTERRUPT(REGISTERS& r) {
    if (!MACHINE.MOUSE_INSTALLED) {
        // The vector points at a bare return; a read still lets input in, so a
        // program polling a missing mouse cannot stall a run.
        if (r.AX == 0x0003) MACHINE_INPUT_POLL();
        return;
    }
    switch (r.AX) {
        case 0x0000:
            r.AX = 0xFFFF;
            r.BX = 2;
            MACHINE.MOUSE_SHOW_COUNT = -1;
            MACHINE_CHANGED();
            break;
        case 0x0001:
            if (MACHINE.MOUSE_SHOW_COUNT < 0) {
                ++MACHINE.MOUSE_SHOW_COUNT;
                MACHINE_CHANGED();
            }
            break;
        case 0x0002:
            --MACHINE.MOUSE_SHOW_COUNT;
            MACHINE_CHANGED();
            break;
        case 0x0003:
            MACHINE_INPUT_POLL();
            ++MACHINE.MOUSE_READS;
            r.CX = static_cast<uint16_t>(MACHINE.MOUSE_X);
            r.DX = static_cast<uint16_t>(MACHINE.MOUSE_Y);
            // A press and release that both came between two reads still shows as
            // one press: the program polls, and a quick tap would otherwise be lost.
            r.BX = static_cast<uint16_t>((MACHINE.MOUSE_LEFT || MACHINE.MOUSE_LEFT_PRESSED ? 1 : 0) |
                                         (MACHINE.MOUSE_RIGHT || MACHINE.MOUSE_RIGHT_PRESSED ? 2 : 0));
            MACHINE.MOUSE_LEFT_PRESSED = MACHINE.MOUSE_RIGHT_PRESSED = false;
            break;
        default: break;
    }
}
