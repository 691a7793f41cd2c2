#pragma once
// The browser backend: shows the machine on the page's canvas, feeds it the
// page's keyboard and mouse, plays its tone through Web Audio and keeps real
// time in step with the machine's clock, as the window does. Only this folder
// includes Emscripten's headers.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/machine/machine.h"

struct BROWSER_OPTIONS {
    // Pace of play, as the window's: 0 unthrottled, 1 the default pace of a
    // machine of the period, higher values proportionally faster.
    int SPEED = 1;
    // The page's import of a saved game asks this whether a file's bytes are
    // one: why not, or "" when they are (the program knows saved games).
    std::function<std::string(std::span<const uint8_t>)> SAVE_PROBLEM;
    // Whether leaving the page now would lose a game in progress, so that the
    // page asks first (the window's close asks the same).
    std::function<bool()> ASK_BEFORE_CLOSING;
};

std::unique_ptr<BACKEND> MAKE_BROWSER_BACKEND(const BROWSER_OPTIONS& options, std::string& error);

// The screen as text, as a headless snapshot gives it (the page's tests read
// it as Module.velmoriaText()). Valid until the next call.
extern "C" const char* velmoria_screen_text();
// Why the bytes are no saved game (BROWSER_OPTIONS::SAVE_PROBLEM), for the
// page's import. Valid until the next call.
extern "C" const char* velmoria_save_problem(const uint8_t* bytes, int size);
// A text of the game's (the help file) in UTF-8, for the page's help. Valid
// until the next call.
extern "C" const char* velmoria_cp437_to_utf8(const uint8_t* bytes, int size);
// 1 when leaving the page now would lose a game in progress
// (BROWSER_OPTIONS::ASK_BEFORE_CLOSING), for the page's question before it goes.
extern "C" int velmoria_asks_before_closing();
