#include "tests/display/screen_feeder.h"

#include <unistd.h>

#include <algorithm>

#include "console/scrnout.h"

std::string SCREEN_SHOT::ROW(int row) const {
    std::size_t start = 0;
    for (int r = 1; r < row; ++r) start = TEXT.find('\n', start) + 1;
    return TEXT.substr(start, TEXT.find('\n', start) - start);
}

void SCREEN_FEEDER::PUMP(bool wait) {
    if (MACHINE_KEY_WAITING()) return;
    // A polling loop counts as waiting once it has polled a while without a
    // key; output in between starts the count again.
    constexpr uint32_t IDLE_POLLS = 50;
    if (MACHINE.EMPTY_POLLS < polls_at_feed_) polls_at_feed_ = 0;
    if (!wait && MACHINE.EMPTY_POLLS - polls_at_feed_ < IDLE_POLLS) return;
    if (KEYS.empty()) throw OUT_OF_KEYS{};
    SCREEN_SHOT shot;
    shot.GRAPHICS = MACHINE.GRAPHICS_ON;
    shot.TEXT = TEXT_SNAPSHOT();
    shot.CELLS = MACHINE.TEXT_MEMORY;
    shot.PIXELS = MACHINE.FRAMEBUFFER;
    SHOTS.push_back(std::move(shot));
    MACHINE_PUSH_KEY(KEYS.front().CHARACTER, KEYS.front().SCAN);
    KEYS.pop_front();
    polls_at_feed_ = MACHINE.EMPTY_POLLS;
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
