#pragma once
// What the text-screen tests share: a backend that hands the program one
// scripted key each time it waits for input (as a person typing would) and
// remembers the screen it waited on, and readers for whole rows of the text
// memory, characters and attributes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "console/scrnout.h"
#include "platform/libraries/crt.h"
#include "platform/machine/cp437.h"
#include "platform/machine/keys.h"
#include "platform/machine/machine.h"
#include "tests/support/scripted_input.h"

namespace screen_test {

using TEXT_MEMORY_COPY = std::array<uint8_t, TEXT_MEMORY_SIZE>;

// The typist at blocking reads only, one key at each, keeping the text memory
// and the cursor's shape at every wait.
class KEY_FEEDER : public TYPIST {
public:
    // The text memory each time the program waited for a key, in order.
    std::vector<TEXT_MEMORY_COPY> SEEN;
    // The cursor's start scan line at each of those waits (bit 5 set: hidden).
    std::vector<uint8_t> CURSOR_STARTS;

    KEY_FEEDER() : TYPIST(WAITS_FOR::BLOCKING_READS) {
        AT_WAIT = [this] {
            SEEN.push_back(MACHINE.TEXT_MEMORY);
            CURSOR_STARTS.push_back(MACHINE.CURSOR_START);
        };
    }
    KEY_FEEDER(const KEY_FEEDER&) = delete;
    KEY_FEEDER& operator=(const KEY_FEEDER&) = delete;
};

// Typed text: each character one key.
inline void TYPE(KEY_FEEDER& feeder, const std::string& text) {
    for (char c : text) feeder.KEY(KEY_FOR_CHARACTER(static_cast<uint8_t>(c)));
}
// A named key: Enter, Esc, Backspace, F1, Up, ...
inline void PRESS(KEY_FEEDER& feeder, const std::string& name) {
    auto k = KEY_BY_NAME(name);
    ASSERT_TRUE(k.has_value()) << name;
    feeder.KEY(*k);
}

// A machine in text mode 3 with the kit started and the feeder installed.
class TextScreenTest : public ::testing::Test {
protected:
    KEY_FEEDER feeder;
    void SetUp() override {
        MACHINE_RESET(VIDEO_MODE_TEXT_COLOUR);
        SET_BACKEND(&feeder);
        SCRNOUT_INIT();
        TEXTBACKGROUND(0);
        TEXTCOLOR(7);
        CLRSCR();
    }
    void TearDown() override { SET_BACKEND(nullptr); }
};

// Row r (1..25) of a text memory as UTF-8, all 80 cells.
inline std::string ROW_TEXT(const TEXT_MEMORY_COPY& memory, int row) {
    std::string cp437;
    for (int c = 0; c < 80; ++c) cp437 += static_cast<char>(memory[(row - 1) * 160 + c * 2]);
    return CP437_TO_UTF8(cp437);
}
inline std::string ROW_TEXT(int row) { return ROW_TEXT(MACHINE.TEXT_MEMORY, row); }

// Row r's attributes as two hex digits per cell.
inline std::string ROW_ATTRS(const TEXT_MEMORY_COPY& memory, int row) {
    std::string out;
    char buf[3];
    for (int c = 0; c < 80; ++c) {
        std::snprintf(buf, sizeof buf, "%02X", memory[(row - 1) * 160 + c * 2 + 1]);
        out += buf;
    }
    return out;
}
inline std::string ROW_ATTRS(int row) { return ROW_ATTRS(MACHINE.TEXT_MEMORY, row); }

// A row of 80 cells built from pieces placed at 1-based columns (UTF-8 in,
// UTF-8 out), blank elsewhere.
class ROW {
public:
    explicit ROW(const std::string& fill = " ") {
        for (auto& c : cells_) c = fill;
    }
    ROW& AT(int column, const std::string& utf8) {
        std::string cp = UTF8_TO_CP437(utf8);
        for (std::size_t i = 0; i < cp.size() && column - 1 + static_cast<int>(i) < 80; ++i)
            cells_[column - 1 + i] = CP437_TO_UTF8(std::string(1, cp[i]));
        return *this;
    }
    ROW& REPEAT(int column, int count, const std::string& utf8_char) {
        for (int i = 0; i < count; ++i) cells_[column - 1 + i] = utf8_char;
        return *this;
    }
    std::string str() const {
        std::string s;
        for (auto& c : cells_) s += c;
        return s;
    }
    operator std::string() const { return str(); }  // NOLINT

private:
    std::array<std::string, 80> cells_;
};

// Attributes of a row: `base` everywhere, `attr` on columns from..to.
class ATTRS {
public:
    explicit ATTRS(uint8_t base) { cells_.fill(base); }
    ATTRS& SPAN(int from, int to, uint8_t attr) {
        for (int c = from; c <= to; ++c) cells_[c - 1] = attr;
        return *this;
    }
    std::string str() const {
        std::string out;
        char buf[3];
        for (uint8_t a : cells_) {
            std::snprintf(buf, sizeof buf, "%02X", a);
            out += buf;
        }
        return out;
    }
    operator std::string() const { return str(); }  // NOLINT

private:
    std::array<uint8_t, 80> cells_;
};

inline void PUT_CELL(int column, int row, uint8_t character, uint8_t attribute) {
    MACHINE.TEXT_MEMORY[(row - 1) * 160 + (column - 1) * 2] = character;
    MACHINE.TEXT_MEMORY[(row - 1) * 160 + (column - 1) * 2 + 1] = attribute;
}
inline uint8_t CHAR_AT(int column, int row) { return MACHINE.TEXT_MEMORY[(row - 1) * 160 + (column - 1) * 2]; }
inline uint8_t ATTR_AT(int column, int row) { return MACHINE.TEXT_MEMORY[(row - 1) * 160 + (column - 1) * 2 + 1]; }

// Runs the tests of a fixture in a fresh directory of their own.
class SCRATCH_DIRECTORY {
public:
    SCRATCH_DIRECTORY() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmoria-test-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        path_ = mkdtemp(buf.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~SCRATCH_DIRECTORY() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& PATH() const { return path_; }
    void WRITE_FILE(const std::string& name, const std::string& contents) const {
        std::FILE* f = std::fopen((path_ / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }

private:
    std::filesystem::path path_, old_;
};

}  // namespace screen_test
