// The map picture decoder, on the graphics screen.
#include "display/map_screen.h"
#include "fuzz_support.h"
#include "game/world_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    FUZZ_WRITE_FILE("fuzz.map", data, size);
    MACHINE_RESET();
    SCREEN_0();
    MAP_FILE_NAME = "fuzz.map";
    EGA_MAP();
    IORESULT();
    return 0;
}
