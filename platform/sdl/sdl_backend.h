#pragma once
// The window backend: shows the machine in an SDL window, feeds it keyboard and
// mouse events and plays its tone. Only this folder includes SDL.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/frontend/script_player.h"
#include "platform/machine/machine.h"


struct WINDOW_OPTIONS {
    // Pace of play: 0 unthrottled, 1 the default pace of a machine of the period,
    // higher values proportionally faster.
    int SPEED = 1;
    bool FULLSCREEN = false;
    // A journal (or any headless script) to replay: its input drives the game
    // instead of the player's until it is used up or the player takes over.
    std::shared_ptr<SCRIPT_PLAYER> REPLAY;
    // The window's inner size and place; none: the largest 4:3 size that fits
    // the desktop, centred. A size below the minimum is raised to it.
    std::optional<int> WIDTH, HEIGHT, X, Y;
    // Asked when the window is closed: true when that would end something the
    // player may want to keep (a game in progress, in comfort mode). The window
    // then asks first, on its own overlay and with keys the game never sees.
    std::function<bool()> ASK_BEFORE_CLOSING;
    // The settings page's choices (F10): the comfort layer and its high
    // contrast, which take effect at the next start, and sharp scaling.
    bool COMFORT = true, HIGH_CONTRAST = false, SHARP_SCALING = false;
};

// The window's question before a close that would end a game in progress.
inline constexpr std::string_view CLOSE_QUESTION =
    "Close and lose the game in progress? Y: close   N: play on (F saves it)";

// What the window ended with: its last size and place out of fullscreen, whether
// it was fullscreen, and the pace.
struct WINDOW_STATE {
    int WIDTH = 0, HEIGHT = 0;
    std::optional<int> X, Y;  // none: never shown out of fullscreen
    bool FULLSCREEN = false;
    int SPEED = 1;
    bool COMFORT = true, HIGH_CONTRAST = false, SHARP_SCALING = false;
};
using WINDOW_CLOSED = std::function<void(const WINDOW_STATE&)>;

// The smallest inner size the window may be given.
constexpr int MIN_WINDOW_WIDTH = 640, MIN_WINDOW_HEIGHT = 480;

// Opens the window; on failure returns null and sets `error` to a one-line reason.
// `closed`, when given, is told the window's state as the program ends.
std::unique_ptr<BACKEND> MAKE_WINDOW_BACKEND(const WINDOW_OPTIONS& options, std::string& error,
                                             WINDOW_CLOSED closed = {});
