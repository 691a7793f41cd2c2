#pragma once
// The window backend: shows the machine in an SDL window, feeds it keyboard and
// mouse events and plays its tone. Only this folder includes SDL.
#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/script_player.h"


struct WINDOW_OPTIONS {
    // Pace of play: 0 unthrottled, 1 the default pace of a machine of the period,
    // higher values proportionally faster.
    int SPEED = 1;
    bool FULLSCREEN = false;
    // A journal (or any headless script) to replay: its input drives the game
    // instead of the player's until it is used up or the player takes over.
    std::shared_ptr<SCRIPT_PLAYER> REPLAY;
};

// Opens the window; on failure returns null and sets `error` to a one-line reason.
std::unique_ptr<BACKEND> MAKE_WINDOW_BACKEND(const WINDOW_OPTIONS& options, std::string& error);
