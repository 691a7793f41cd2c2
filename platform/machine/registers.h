#pragma once
// The processor's registers as a software interrupt takes and gives them: the
// video BIOS and the mouse driver read their arguments here and answer here.
#include <cstdint>

struct REGISTERS {
    uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, FLAGS = 0;
};
