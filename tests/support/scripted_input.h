#pragma once
// The scripted input of the tests: one backend that types prepared keys
// whenever the program waits for input, the exceptions that end a run that
// goes wrong, and small readers of the text screen.
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/keys.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"

// Thrown when the program waits for input and none is left, so that a test
// that goes wrong ends instead of waiting for ever.
struct OUT_OF_KEYS {};
// Thrown by a backend at the program's end (HALT), with its exit code.
struct HALTED {
    int CODE;
};

using KEY_GROUP = std::vector<KEY_CODE>;

// Typed characters; "\r" is Enter.
inline KEY_GROUP TYPED(const std::string& text) {
    KEY_GROUP g;
    for (char c : text) g.push_back(KEY_FOR_CHARACTER(static_cast<uint8_t>(c)));
    return g;
}

inline KEY_GROUP NAMED(const std::string& name) { return {*KEY_BY_NAME(name)}; }

// The text screen (the console cells of the graphics screen while it is on) as
// 25 rows of 80 code page 437 characters, each row ended by '\n', so that
// column c of row r is at (r - 1) * 81 + (c - 1).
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

// `length` characters of a SCREEN_TEXT from column `col` of row `row`.
inline std::string AT(const std::string& screen, int col, int row, std::size_t length) {
    return screen.substr(static_cast<std::size_t>((row - 1) * 81 + (col - 1)), length);
}

// Keys already in the buffer when the code under test starts.
inline void TYPE_AHEAD(const std::string& keys) {
    for (const KEY_CODE& k : TYPED(keys)) MACHINE_PUSH_KEY(k.CHARACTER, k.SCAN);
}

inline std::string KEYS_LEFT() {
    std::string left;
    while (MACHINE_KEY_WAITING()) left += static_cast<char>(MACHINE_POP_KEY() & 0xFF);
    return left;
}

// At every wait for input records message line 25 and the whole text screen,
// runs the check for that wait, and types the next group of keys. A wait is a
// blocking read, and, unless the typist is told to wait for those only, a
// polling loop that has found nothing for `idle_polls` polls.
class TYPIST : public BACKEND {
public:
    enum class WAITS_FOR { EVERY_WAIT, BLOCKING_READS };
    explicit TYPIST(WAITS_FOR when = WAITS_FOR::EVERY_WAIT, uint32_t idle_polls = IDLE_POLLS)
        : WHEN(when), IDLE_AFTER(idle_polls) {}

    std::deque<KEY_GROUP> GROUPS;
    std::vector<std::string> LINES;    // row 25 at each wait
    std::vector<std::string> SCREENS;  // the whole text screen at each wait, as TEXT_SNAPSHOT
    std::vector<std::string> CELLS;    // the same, as SCREEN_TEXT
    std::function<void()> AT_WAIT;

    void ADD(const std::string& text) { GROUPS.push_back(TYPED(text)); }
    void ADD(KEY_GROUP g) { GROUPS.push_back(std::move(g)); }
    void KEY(KEY_CODE k) { ADD(KEY_GROUP{k}); }
    // The whole script at once, one typed text per wait.
    void SCRIPT(std::initializer_list<std::string> texts) {
        GROUPS.clear();
        for (const std::string& t : texts) ADD(t);
    }

    void PUMP(bool wait) override {
        // Keys waiting are the program's to take, unless it waits without taking them.
        if (MACHINE_KEY_WAITING() && !wait) return;
        if (!wait) {
            if (WHEN == WAITS_FOR::BLOCKING_READS || MACHINE.EMPTY_POLLS < IDLE_AFTER) return;
            MACHINE.EMPTY_POLLS = 0;
        } else if (WHEN == WAITS_FOR::EVERY_WAIT) {
            MACHINE.EMPTY_POLLS = 0;
        }
        LINES.push_back(TEXT_ROW(25));
        SCREENS.push_back(TEXT_SNAPSHOT());
        CELLS.push_back(SCREEN_TEXT());
        if (AT_WAIT) AT_WAIT();
        if (GROUPS.empty()) throw OUT_OF_KEYS{};
        for (const KEY_CODE& k : GROUPS.front()) MACHINE_PUSH_KEY(k.CHARACTER, k.SCAN);
        GROUPS.pop_front();
    }
    void DELAY(unsigned) override {}

private:
    WAITS_FOR WHEN;
    uint32_t IDLE_AFTER;
};
