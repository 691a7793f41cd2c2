// make_world OUTPUT: writes the built-in world "World 1990" as a world file.
#include <cstdio>

#include "game/world_data.h"
#include "game/world_file.h"

// Returns 2 for a wrong argument count, 1 when the world or the writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_world OUTPUT.wld\n", stderr);
        return 2;
    }
    INSTALL_BUILT_IN_WORLD();
    const MAP_DEFINITION_RECORD world = CURRENT_WORLD_RECORD();
    if (!WORLD_RECORD_VALID(world)) {
        std::fputs("make_world: the built-in world breaks a property of worlds\n", stderr);
        return 1;
    }
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(world, bytes);

    // Opened only after the validity check, because "wb" empties an existing file at once.
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first so the file is closed even after a short write; buffered bytes may also
    // fail only here.
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
