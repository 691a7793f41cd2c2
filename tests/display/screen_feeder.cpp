/*
 * Records the screen at each wait while keys remain, so a shot shows what the next key answers.
 * The fixture resets the machine before starting the screen kit, with the feeder and halt hook
 * already in place. Teardown removes both.
 */
#include "tests/display/screen_feeder.h"

#include <unistd.h>

#include <algorithm>

#include "console/scrnout.h"

std::string SCREEN_SHOT::ROW(int row) const {
    std::size_t start = 0;
    // Row 3 starts after the second newline.
    for (int r = 1; r < row; ++r) start = TEXT.find('\n', start) + 1;
    return TEXT.substr(start, TEXT.find('\n', start) - start);
}

SCREEN_FEEDER::SCREEN_FEEDER() : TYPIST(WAITS_FOR::EVERY_WAIT, 50) {
    AT_WAIT = [this] {
        if (GROUPS.empty()) return;
        SCREEN_SHOT shot;
        shot.GRAPHICS = MACHINE.GRAPHICS_ON;
        shot.TEXT = TEXT_SNAPSHOT();
        shot.CELLS = MACHINE.TEXT_MEMORY;
        shot.PIXELS = MACHINE.FRAMEBUFFER;
        SHOTS.push_back(std::move(shot));
    };
}

void SCREEN_TEST::SetUp() {
    ASSERT_EQ(chdir(VELMORIA_RUN_DIR), 0);
    MACHINE_RESET();
    SET_BACKEND(&FEEDER);
    SET_HALT_HOOK([](int16_t code) { throw HALTED{code}; });
    SCRNOUT_INIT();
}

void SCREEN_TEST::TearDown() {
    SET_HALT_HOOK({});
    SET_BACKEND(nullptr);
}
