/*
 * Puts the emulated machine and its process-wide hooks into a known state before each test, and
 * gives tests direct views of the framebuffer and text memory. Tests derive from the fixture and
 * call its static helpers. The directory guard works separately, through its constructor and
 * destructor.
 */
#pragma once
// A fresh machine for every test: power-on state, no backend, and HALT turned
// into an exception carrying the exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/libraries/graph.h"
#include "platform/libraries/system.h"
#include "platform/machine/machine.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_input.h"

class PLATFORM_TEST : public ::testing::Test {
protected:
    void SetUp() override {
        MACHINE_RESET();
        SET_BACKEND(nullptr);
        SET_RANDOM_HOOK({});
        SET_FIXED_SEED(std::nullopt);
        EXITPROC = nullptr;
        EXITCODE = 0;
        SET_HALT_HOOK([](int16_t code) { throw HALTED{code}; });
    }
    void TearDown() override {
        SET_BACKEND(nullptr);
        SET_HALT_HOOK({});
        EXITPROC = nullptr;
    }
    static void START_GRAPHICS() {
        int16_t driver = EGA, mode = EGAHI;
        INITGRAPH(driver, mode, "");
        // A fatal assertion returns only from this helper, so the calling test still runs on after
        // a failure.
        ASSERT_EQ(GRAPHRESULT(), GROK);
    }
    static uint8_t PIXEL(int x, int y) { return MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]; }
    // Columns and rows count from 1, and each cell is two bytes, character then attribute: column
    // 3 of row 1 is bytes 4 and 5.
    static uint8_t& CELL_CHAR(int column, int row) {
        return MACHINE.TEXT_MEMORY[((row - 1) * TEXT_COLUMNS + column - 1) * 2];
    }
    static uint8_t& CELL_ATTR(int column, int row) {
        return MACHINE.TEXT_MEMORY[((row - 1) * TEXT_COLUMNS + column - 1) * 2 + 1];
    }
};

// Runs a test inside a fresh empty directory, the current directory of DOS names.
class SCRATCH_DIRECTORY {
public:
    SCRATCH_DIRECTORY() {
        old_ = std::filesystem::current_path();
        path_ = MAKE_TEMP_DIR("velmoria-test-");
        std::filesystem::current_path(path_);
    }
    ~SCRATCH_DIRECTORY() {
        std::filesystem::current_path(old_);
        // Takes the removal error, which would otherwise be thrown out of a destructor and end the
        // program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& PATH() const { return path_; }

private:
    std::filesystem::path old_, path_;
};
