// The icon file reader, and every picture it gives, put on the screen.
#include "display/icons.h"
#include "fuzz_support.h"
#include "platform/libraries/graph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    FUZZ_WRITE_FILE("fuzz.ico", data, size);
    MACHINE_RESET();
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    LOAD_ICONS("fuzz.ico");
    for (int16_t i = 1; i <= NUM_ICONS; ++i) {
        INIT_ICON(static_cast<int16_t>(40 * ((i - 1) % 16)), 3, i);
        SHOW_ICON(i);
    }
    IORESULT();
    return 0;
}
