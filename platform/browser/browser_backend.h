#pragma once
// The browser backend: shows the machine on the page's canvas, feeds it the
// page's keyboard and mouse, plays its tone through Web Audio and keeps real
// time in step with the machine's clock, as the window does. Only this folder
// includes Emscripten's headers.
#include <memory>
#include <string>

#include "platform/machine/machine.h"

struct BROWSER_OPTIONS {
    // Pace of play, as the window's: 0 unthrottled, 1 the default pace of a
    // machine of the period, higher values proportionally faster.
    int SPEED = 1;
};

std::unique_ptr<BACKEND> MAKE_BROWSER_BACKEND(const BROWSER_OPTIONS& options, std::string& error);

// The screen as text, as a headless snapshot gives it (the page's tests read
// it as Module.velmoriaText()). Valid until the next call.
extern "C" const char* velmoria_screen_text();
