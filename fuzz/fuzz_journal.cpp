// The journal reader as a replay uses it: the file checked whole before the
// run, then read line by line as it is played into a program that polls its
// keys and the mouse, waits for keys and seeds its random source from the
// clock, for a few thousand input reads.
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/system.h"

namespace {

struct STOPPED {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    // A snapshot line would write wherever its path points: none is played.
    std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at + 1 < text.size(); ++at)
        if (std::tolower(static_cast<unsigned char>(text[at])) == 's' &&
            std::tolower(static_cast<unsigned char>(text[at + 1])) == 'n')
            text[at] = 'x';
    FUZZ_WRITE_FILE("fuzz.vjl", reinterpret_cast<const uint8_t*>(text.data()), text.size());

    MACHINE_RESET();
    SET_FIXED_SEED(std::nullopt);
    SET_HALT_HOOK([](int16_t) { throw STOPPED{}; });
    HEADLESS_OPTIONS options;
    options.SCRIPT_PATH = "fuzz.vjl";
    std::string error;
    std::unique_ptr<BACKEND> backend = MAKE_HEADLESS_BACKEND(options, error);
    // The one-line message a user sees.
    if (!backend && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
    if (backend) {
        SET_BACKEND(backend.get());
        try {
            for (int step = 0; step < 2000; ++step) {
                REGISTERS mouse;
                mouse.AX = 3;
                INTR(0x33, mouse);
                while (KEYPRESSED()) READKEY();
                if (step % 64 == 0) RANDOMIZE();
                if (step % 256 == 255) READKEY();  // a wait for a key
            }
        } catch (const STOPPED&) {
        }
        SET_BACKEND(nullptr);
    }
    SET_CLOCK_SEED_SOURCE(nullptr);
    SET_HALT_HOOK({});
    return 0;
}
