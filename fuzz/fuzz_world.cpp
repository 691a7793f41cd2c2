// The world file reader, and the figures of the world it installs drawn at
// its seed points.
#include "display/figures.h"
#include "display/map_screen.h"
#include "fuzz_support.h"
#include "game/world_data.h"
#include "game/world_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    static bool started = false;
    if (!started) {
        MACHINE_RESET();
        WORLD_DATA_INIT();
        started = true;
    }
    FUZZ_WRITE_FILE("fuzz.wld", data, size);
    if (LOAD_WORLD_DETAILS("fuzz.wld")) {
        // What the game relies on once a world is in: every link within the world.
        for (int r = 1; r <= MAX_REG; ++r)
            for (int l = 1; l <= NUM_LINKS[r]; ++l)
                if (LINKS[r][l] < 1 || LINKS[r][l] > MAX_REG) std::abort();
        MACHINE_RESET();
        SCREEN_0();
        GAME.NUM_PLAYERS = 2;
        GAME.LEVEL = 1;
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {static_cast<int16_t>(r * 37 % 999 + 1), static_cast<int16_t>(r % 2 + 1)};
        CLEAR_SAVE_AREA();
        UPDATE_MAP_FIGURES();
        REGIONS = REG_REC_ARRAY{};
        UPDATE_MAP_FIGURES();
        INSTALL_BUILT_IN_WORLD();
    }
    IORESULT();
    return 0;
}
