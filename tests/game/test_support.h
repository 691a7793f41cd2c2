#pragma once
// Shared pieces of the game tests: a scratch directory to run file tests in,
// and a backend that types prepared keys whenever the program waits for one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/support/scratch_dir.h"
#include "platform/machine.h"

// The text screen as 25 rows of 80 code page 437 characters, each row ended by
// '\n', so that column c of row r is at (r - 1) * 81 + (c - 1).
inline std::string SCREEN_TEXT() {
    const auto& cells = MACHINE.GRAPHICS_ON ? MACHINE.GRAPHICS_TEXT : MACHINE.TEXT_MEMORY;
    std::string text;
    for (int r = 0; r < TEXT_ROWS; ++r) {
        for (int c = 0; c < TEXT_COLUMNS; ++c) {
            const char ch = static_cast<char>(cells[(r * TEXT_COLUMNS + c) * 2]);
            text += ch == '\0' ? ' ' : ch;
        }
        text += '\n';
    }
    return text;
}

// `length` characters of `screen` from column `col` of row `row`.
inline std::string AT(const std::string& screen, int col, int row, std::size_t length) {
    return screen.substr(static_cast<std::size_t>((row - 1) * 81 + (col - 1)), length);
}

// Thrown when the program waits for a key and none is left to type, so that a
// test that goes wrong ends instead of waiting for ever.
struct OUT_OF_KEYS {};

// At every blocking key read with nothing in the buffer, records what the text
// screen shows and types the next prepared group of keys.
class TYPIST : public BACKEND {
public:
    std::deque<std::string> GROUPS;
    std::vector<std::string> SCREENS;
    // Runs after each screen is recorded, before its keys are typed.
    std::function<void()> BEFORE_TYPING;

    void PUMP(bool wait) override {
        if (!wait || MACHINE_KEY_WAITING()) return;
        SCREENS.push_back(SCREEN_TEXT());
        if (GROUPS.empty()) throw OUT_OF_KEYS{};
        if (BEFORE_TYPING) BEFORE_TYPING();
        for (char c : GROUPS.front()) {
            const KEY_CODE k = KEY_FOR_CHARACTER(static_cast<uint8_t>(c));
            MACHINE_PUSH_KEY(k.CHARACTER, k.SCAN);
        }
        GROUPS.pop_front();
    }
    void DELAY(unsigned) override {}
};

// Keys already in the buffer when the code under test starts.
inline void TYPE_AHEAD(const std::string& keys) {
    for (char c : keys) {
        const KEY_CODE k = KEY_FOR_CHARACTER(static_cast<uint8_t>(c));
        MACHINE_PUSH_KEY(k.CHARACTER, k.SCAN);
    }
}

inline std::string KEYS_LEFT() {
    std::string left;
    while (MACHINE_KEY_WAITING()) left += static_cast<char>(MACHINE_POP_KEY() & 0xFF);
    return left;
}
