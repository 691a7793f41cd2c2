// The page's keyboard and mouse model: which key event gives which PC key
// code, which keys stay the browser's, and where a point of the page lands on
// the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/browser/browser_keys.h"

namespace {

struct KEY_CASE {
    const char* KEY;
    const char* CODE;
    bool SHIFT, CTRL, ALT, META;
    std::vector<std::pair<int, int>> EXPECTED;  // character, scan code
};

std::vector<std::pair<int, int>> codes_for(const KEY_CASE& c) {
    std::vector<std::pair<int, int>> out;
    for (const KEY_CODE& k : DOS_KEYS_FOR_EVENT({c.KEY, c.CODE, c.SHIFT, c.CTRL, c.ALT, c.META}))
        out.emplace_back(k.CHARACTER, k.SCAN);
    return out;
}

}  // namespace

TEST(BrowserKeys, KeyEventsGiveTheBiosCodes) {
    const KEY_CASE cases[] = {
        // Typed characters, whatever key of the layout typed them.
        {"a", "KeyA", false, false, false, false, {{'a', 0x1E}}},
        {"A", "KeyA", true, false, false, false, {{'A', 0x1E}}},
        {" ", "Space", false, false, false, false, {{' ', 0x39}}},
        {"7", "Numpad7", false, false, false, false, {{'7', 0x08}}},  // the keypad with Num Lock on types digits
        {"z", "KeyY", false, false, false, false, {{'z', 0x2C}}},     // a German layout's Z
        {"é", "Digit2", false, false, false, false, {{0x82, 0}}},     // in code page 437
        {"€", "KeyE", false, true, true, false, {{'?', 0x35}}},        // AltGr+E: no such character on the PC
        {"@", "KeyQ", false, true, true, false, {{'@', 0x03}}},        // AltGr+Q on a German layout
        // Keys that type none, by their names; the keypad with Num Lock off by its second labels.
        {"Enter", "Enter", false, false, false, false, {{13, 0x1C}}},
        {"Enter", "NumpadEnter", false, false, false, false, {{13, 0x1C}}},
        {"Escape", "Escape", false, false, false, false, {{27, 0x01}}},
        {"Backspace", "Backspace", false, false, false, false, {{8, 0x0E}}},
        {"Tab", "Tab", false, false, false, false, {{9, 0x0F}}},
        {"Tab", "Tab", true, false, false, false, {{0, 0x0F}}},  // back tab
        {"F1", "F1", false, false, false, false, {{0, 0x3B}}},
        {"F10", "F10", false, false, false, false, {{0, 0x44}}},
        {"ArrowUp", "ArrowUp", false, false, false, false, {{0, 0x48}}},
        {"ArrowUp", "Numpad8", false, false, false, false, {{0, 0x48}}},
        {"ArrowLeft", "ArrowLeft", false, false, false, false, {{0, 0x4B}}},
        {"Home", "Numpad7", false, false, false, false, {{0, 0x47}}},
        {"PageDown", "PageDown", false, false, false, false, {{0, 0x51}}},
        {"Insert", "Numpad0", false, false, false, false, {{0, 0x52}}},
        {"Delete", "Delete", false, false, false, false, {{0, 0x53}}},
        // Left to the browser or to the page.
        {"r", "KeyR", false, true, false, false, {}},        // Ctrl+R reloads
        {"c", "KeyC", false, false, false, true, {}},        // Cmd+C copies
        {"Shift", "ShiftLeft", true, false, false, false, {}},
        {"Dead", "BracketLeft", false, false, false, false, {}},
        {"Unidentified", "", false, false, false, false, {}},
        {"F12", "F12", false, false, false, false, {}},      // the browser's tools
        {"F11", "F11", false, false, false, false, {}},      // the pace
        {"Enter", "Enter", false, false, true, false, {}},   // fullscreen
        {"ab", "", false, false, false, false, {}},          // not one character
        {"", "", false, false, false, false, {}},
    };
    for (const KEY_CASE& c : cases) EXPECT_EQ(codes_for(c), c.EXPECTED) << "key \"" << c.KEY << "\" code " << c.CODE;
}

TEST(BrowserKeys, PageCommands) {
    EXPECT_EQ(PAGE_COMMAND_FOR({"Enter", "Enter", false, false, true, false}), PAGE_COMMAND::TOGGLE_FULLSCREEN);
    EXPECT_EQ(PAGE_COMMAND_FOR({"Enter", "NumpadEnter", false, false, true, false}), PAGE_COMMAND::TOGGLE_FULLSCREEN);
    EXPECT_EQ(PAGE_COMMAND_FOR({"F11", "F11", false, false, false, false}), PAGE_COMMAND::NEXT_PACE);
    EXPECT_EQ(PAGE_COMMAND_FOR({"F11", "F11", false, true, false, false}), PAGE_COMMAND::NONE);
    EXPECT_EQ(PAGE_COMMAND_FOR({"Enter", "Enter", false, false, false, false}), PAGE_COMMAND::NONE);
    EXPECT_EQ(PAGE_COMMAND_FOR({"Enter", "Enter", false, true, true, false}), PAGE_COMMAND::NONE);
}

TEST(BrowserKeys, PagePointsLandOnScreenPixels) {
    // The picture at (100, 50), 1280 x 960 page units: 2 units a pixel across,
    // 960 / 350 down.
    struct CASE {
        double X, Y;
        int SX, SY;
    } cases[] = {
        {100, 50, 0, 0},
        {101.9, 52.7, 0, 0},
        {102, 52.75, 1, 1},
        {100 + 1279.9, 50 + 959.9, 639, 349},
        {100 + 640, 50 + 480, 320, 175},
        {0, 0, 0, 0},            // beside the picture: the nearest edge
        {5000, 5000, 639, 349},
        {-1e300, 1e300, 0, 349},
    };
    for (const CASE& c : cases) {
        PAGE_POINT p = PAGE_TO_SCREEN(c.X, c.Y, 100, 50, 1280, 960);
        EXPECT_EQ(p.X, c.SX) << c.X << "," << c.Y;
        EXPECT_EQ(p.Y, c.SY) << c.X << "," << c.Y;
    }
    // A picture of no size (the page still laid out) gives the corner.
    PAGE_POINT p = PAGE_TO_SCREEN(10, 10, 0, 0, 0, 0);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
}
