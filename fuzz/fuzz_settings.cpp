// The settings reader, from the file as a window run finds it. A file it takes
// gives settings whose own text reads back as the same settings; one it refuses
// is told in one line.
#include <cstring>
#include <string>

#include "app/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    FUZZ_WRITE_FILE("velmoria.ini", data, size);
    SETTINGS read;
    std::string error;
    if (!READ_SETTINGS("velmoria.ini", read, error)) {
        if (error.empty() || error.find('\n') != std::string::npos || !(read == SETTINGS{})) std::abort();
        return 0;
    }
    const std::string text = SETTINGS_TEXT(read);
    FUZZ_WRITE_FILE("again.ini", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    SETTINGS again;
    if (!READ_SETTINGS("again.ini", again, error) || !(again == read)) std::abort();
    return 0;
}
