#pragma once
// Shared set-up of the mouse tests: a fresh machine on the map screen's graphics
// mode, the built-in world, and a hand on the mouse that moves and presses the
// buttons as each read of the driver comes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/icons.h"
#include "display/map_screen.h"
#include "display/mouse.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "platform/libraries/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"
#include "tests/support/scratch_dir.h"

inline uint8_t PIXEL_AT(int x, int y) { return MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]; }

struct MOUSE_STATE {
    int16_t X, Y;
    bool LEFT = false, RIGHT = false;
};

// Thrown when the code under test reads the mouse once more than the test
// prepared for, so that a test that goes wrong ends instead of polling for ever.
struct OUT_OF_MOUSE {};

// Each input poll takes the next prepared mouse state; a beep is recorded as
// the tones it sounds and the pauses between them.
class MOUSE_HAND : public BACKEND {
public:
    std::deque<MOUSE_STATE> STATES;
    std::vector<uint16_t> TONES;
    std::vector<unsigned> DELAYS;
    // Runs at every read, before the next state is taken.
    std::function<void()> ON_READ;

    void PUMP(bool) override {
        if (ON_READ) ON_READ();
        if (STATES.empty()) throw OUT_OF_MOUSE{};
        const MOUSE_STATE s = STATES.front();
        STATES.pop_front();
        MACHINE_SET_MOUSE(s.X, s.Y, s.LEFT, s.RIGHT);
    }
    void DELAY(unsigned ms) override { DELAYS.push_back(ms); }
    void TONE_CHANGED() override { TONES.push_back(MACHINE.TONE_HZ); }

    // The state for the next `reads` reads of the driver.
    void HOLD(MOUSE_STATE s, int reads = 1) {
        for (int i = 0; i < reads; ++i) STATES.push_back(s);
    }
    void LEFT(int16_t x, int16_t y, int reads = 1) { HOLD({x, y, true, false}, reads); }
    void RIGHT(int16_t x, int16_t y, int reads = 1) { HOLD({x, y, false, true}, reads); }
    void MOVE(int16_t x, int16_t y, int reads = 1) { HOLD({x, y, false, false}, reads); }
    bool BEEPED() const { return TONES == std::vector<uint16_t>{200, 0} && DELAYS == std::vector<unsigned>{30}; }
    bool SILENT() const { return TONES.empty(); }
};

// A clean machine in the map screen's graphics mode with the mouse in use,
// the built-in world and an empty game; the current directory is a scratch
// directory of the test's own.
class MouseTest : public ::testing::Test {
protected:
    MOUSE_HAND HAND;
    std::filesystem::path OLD_DIR, DIR;

    void SetUp() override {
        MACHINE_RESET();
        SET_BACKEND(&HAND);
        INSTALL_BUILT_IN_WORLD();
        GAME = GAME_DATA_REC{};
        GAME.LEVEL = 1;
        REGIONS = REG_REC_ARRAY{};
        PLAYERS = PLAYER_REC_ARRAY{};
        CLEAR_SAVE_AREA();
        MOUSE_PRESENT = INIT_MOUSE();
        MAP_DISPLAY_INIT();
        int16_t driver = EGA, mode = EGAHI;
        INITGRAPH(driver, mode, "");
        OLD_DIR = std::filesystem::current_path();
        DIR = MAKE_TEMP_DIR("velmoria_mouse_");
        std::filesystem::current_path(DIR);
    }
    void TearDown() override {
        std::filesystem::current_path(OLD_DIR);
        std::filesystem::remove_all(DIR);
        SET_BACKEND(nullptr);
    }

    static std::string BUILT(const std::string& name) { return std::string(VELMORIA_RUN_DIR) + "/" + name; }
    void COPY_BUILT(const std::string& name) const {
        std::filesystem::copy_file(BUILT(name), DIR / name, std::filesystem::copy_options::overwrite_existing);
    }
};
