// The help file reader: the first byte picks the screen asked for, the rest is
// the file. Esc is waiting, so the help screen closes once shown.
#include "console/help.h"
#include "console/scrnout.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    if (size == 0) return 0;
    FUZZ_WRITE_FILE("fuzz.hlp", data + 1, size - 1);
    MACHINE_RESET();
    SCRNOUT_INIT();  // the screen kit's start-up, as the program runs it
    HELP_FILE_NAME = "fuzz.hlp";
    CURRENT_HELP = static_cast<int8_t>(data[0] % 16);
    MACHINE_PUSH_KEY(27, 0x01);
    HELP();
    IORESULT();
    return 0;
}
