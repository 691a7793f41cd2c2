#pragma once
// A backend for screen tests: whenever the program waits for input it takes a
// shot of what the screen shows, then hands over the next key of its list.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/libraries/system.h"
#include "platform/machine/keys.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"
#include "tests/support/scripted_input.h"

struct SCREEN_SHOT {
    bool GRAPHICS;
    std::string TEXT;                                  // TEXT_SNAPSHOT
    std::array<uint8_t, TEXT_MEMORY_SIZE> CELLS;       // text memory, for attributes
    std::array<uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> PIXELS;

    std::string ROW(int row) const;  // 1..25, as TEXT_SNAPSHOT shows it
    uint8_t CHAR_AT(int column, int row) const { return CELLS[(row - 1) * 160 + (column - 1) * 2]; }
    uint8_t ATTR_AT(int column, int row) const { return CELLS[(row - 1) * 160 + (column - 1) * 2 + 1]; }
    // `length` cells from column, row (code page 437 bytes).
    std::string CELLS_TEXT(int column, int row, int length) const {
        std::string s;
        for (int c = column; c < column + length && c <= 80; ++c) s += static_cast<char>(CHAR_AT(c, row));
        return s;
    }
    uint8_t PIXEL(int x, int y) const { return PIXELS[y * SCREEN_WIDTH + x]; }
};

// The typist, one key at every wait, taking a shot of the screen each time it
// has a key to type. A polling loop counts as waiting once it has polled 50
// times without a key; output in between starts the count again.
class SCREEN_FEEDER : public TYPIST {
public:
    std::vector<SCREEN_SHOT> SHOTS;

    SCREEN_FEEDER();
    SCREEN_FEEDER(const SCREEN_FEEDER&) = delete;
    SCREEN_FEEDER& operator=(const SCREEN_FEEDER&) = delete;
};

// Fresh machine with the screen kit started, the feeder as backend, HALT
// turned into a HALTED exception, and the run directory (world, map and icon
// files) as the current directory.
class SCREEN_TEST : public ::testing::Test {
protected:
    SCREEN_FEEDER FEEDER;
    void SetUp() override;
    void TearDown() override;
    void PRESS(uint8_t character, uint8_t scan = 0) { FEEDER.KEY({character, scan}); }
    void PRESS_SPACES(int n) {
        for (int i = 0; i < n; ++i) PRESS(' ', 0x39);
    }
};
