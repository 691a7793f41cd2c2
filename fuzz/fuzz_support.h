#pragma once
// What every fuzz target shares: a scratch folder of its own, made once and
// made current, where each input is written as the file its reader opens.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/libraries/dos.h"
#include "platform/machine/machine.h"

inline void FUZZ_ENTER_SCRATCH_DIR() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmoria-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) std::abort();
}

inline void FUZZ_WRITE_FILE(const char* name, const uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}
