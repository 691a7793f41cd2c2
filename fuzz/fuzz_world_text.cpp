// The world text reader of velmoria-world build: a text it reads without a
// fault is a world the game plays on, and the text written of that world reads
// back to the very same world.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/world_file.h"
#include "tools/world_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<WORLD_PROBLEM> problems;
    const WORLD_TEXT world = PARSE_WORLD_TEXT(text, problems);
    for (const WORLD_PROBLEM& p : problems)
        if (p.LINE < 0 || p.TEXT.empty()) std::abort();
    if (!problems.empty()) return 0;
    if (!WORLD_RECORD_VALID(world.WORLD)) std::abort();

    std::string written, problem;
    if (!WRITE_WORLD_TEXT(world.WORLD, "fuzz.txt", written, problem)) std::abort();
    std::vector<WORLD_PROBLEM> again_problems;
    const WORLD_TEXT again = PARSE_WORLD_TEXT(written, again_problems);
    if (!again_problems.empty()) std::abort();
    std::array<uint8_t, WORLD_RECORD_SIZE> first{}, second{};
    ENCODE_WORLD_RECORD(world.WORLD, first);
    ENCODE_WORLD_RECORD(again.WORLD, second);
    if (first != second) std::abort();
    return 0;
}
