#pragma once
// The browser backend: shows the machine on the page's canvas, feeds it the
// page's keyboard and mouse, plays its tone through Web Audio and keeps real
// time in step with the machine's clock, as the window does. Only this folder
// includes Emscripten's headers.
#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/sdl/sdl_backend.h"  // WINDOW_OPTIONS: the page takes the window's pace

std::unique_ptr<BACKEND> MAKE_BROWSER_BACKEND(const WINDOW_OPTIONS& options, std::string& error);

// The screen as text, as a headless snapshot gives it (the page's tests read
// it as Module.velmoriaText()). Valid until the next call.
extern "C" const char* velmoria_screen_text();
