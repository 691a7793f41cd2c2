// The saved-game reader, with the built-in world's file next to it, and the
// loaded game's position recomputed as a resumed game does.
#include <array>

#include "fuzz_support.h"
#include "game/game_file.h"
#include "game/stats.h"
#include "game/threat.h"
#include "game/world_data.h"
#include "game/world_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    static bool started = false;
    if (!started) {
        MACHINE_RESET();
        WORLD_DATA_INIT();
        std::array<uint8_t, WORLD_RECORD_SIZE> world{};
        ENCODE_WORLD_RECORD(CURRENT_WORLD_RECORD(), world);
        FUZZ_WRITE_FILE("world90.wld", world.data(), world.size());
        started = true;
    }
    FUZZ_WRITE_FILE("FUZZ.SAV", data, size);
    if (LOAD_GAME("FUZZ.SAV") && LOAD_WORLD_DETAILS(WORLD_FILE_NAME.str())) {
        CHECK_GAME_INVARIANTS("LOAD_GAME");
        SET_REG_DANGER_LEVELS();
        STATS();
    }
    IORESULT();
    return 0;
}
