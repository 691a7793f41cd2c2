#pragma once
// The settings a player's window remembers between runs, kept as a small INI
// file (velmoria.ini). They never touch the game's rules, saves or screens.
#include <optional>
#include <string>

struct SETTINGS {
    // The window's place on the desktop; none: centred.
    std::optional<int> WINDOW_X, WINDOW_Y;
    // The window's inner size; none: the largest 4:3 size that fits the desktop.
    std::optional<int> WINDOW_WIDTH, WINDOW_HEIGHT;
    bool FULLSCREEN = false;
    int SPEED = 1;      // the pace: 0 unthrottled, 1 a machine of the period, N times faster
    bool MOUSE = true;  // play with the mouse (the setup and options screens can change it)
    // The comfort layer over the exact game (display/comfort.h); off, the game
    // of 1990 as it was. The window and the page play with it by default.
    bool COMFORT = true;
    bool HIGH_CONTRAST = false;  // brighter army figures and status panel (comfort only)
    bool SHARP_SCALING = false;  // the picture enlarged by whole factors only
    bool operator==(const SETTINGS&) const = default;
};

constexpr int MAX_SPEED = 100;

// Reads the file over `settings`. A missing file leaves them as they are and is
// no error; a file that cannot be read as settings leaves them too, and returns
// false with a one-line reason: one that is no regular file (nor a link to one)
// or holds more than 64 KiB is not read at all. Unknown keys are ignored, so
// that a newer version's file still loads.
bool READ_SETTINGS(const std::string& path, SETTINGS& settings, std::string& error);
// Writes them through a temporary copy of its own that replaces the file in one
// step (platform/host/host_files.h), making the folder when needed: a reader finds
// the old file whole or the new one. A link to a file is written through, and
// anything else that is no regular file is left alone. False with a one-line
// reason when the file was not written.
bool WRITE_SETTINGS(const std::string& path, const SETTINGS& settings, std::string& error);
// The file's text for these settings.
std::string SETTINGS_TEXT(const SETTINGS& settings);
