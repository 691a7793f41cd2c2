// The headless script reader, from a file as the command line gives it.
#include <memory>

#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/host/terminal_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    FUZZ_WRITE_FILE("fuzz.script", data, size);
    HEADLESS_OPTIONS options;
    options.SCRIPT_PATH = "fuzz.script";
    std::string error;
    std::unique_ptr<BACKEND> backend = MAKE_HEADLESS_BACKEND(options, error);
    // The one-line message a user sees, as the program shows it, holds nothing a
    // terminal would act on.
    for (char c : ESCAPED(error))
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    return 0;
}
