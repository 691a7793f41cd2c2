/*
 * Turns the settings into INI text and back by letting CLI11 treat each key as a command-line
 * option. One function declares the keys for both directions, so a key is written under the name
 * and range it is later read with. Reading parses into a copy and hands it over only once the
 * whole file has parsed. Writing gives each option its current value as its default and has CLI11
 * print the defaults, and the text then replaces the old file.
 */
#include "app/settings.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/host/host_files.h"
#include "platform/sdl/sdl_backend.h"

namespace fs = std::filesystem;

namespace {

// Far above any file the game writes (a few hundred bytes), and small enough to
// read at once: whatever is longer is no settings file of ours.
constexpr std::size_t MAX_SETTINGS_FILE = 64 * 1024;

// The file's keys, as options of a command line that only the file feeds.
struct SETTING_VALUES {
    // Plain numbers for CLI11 to bind to in place of the optional settings. The options keep
    // references to them, so they must live as long as the app does.
    int X = 0, Y = 0, W = 0, H = 0;
};

// The options bind straight to members of `s`, so a parse writes into it and both callers pass a
// copy.
void add_keys(CLI::App& app, SETTINGS& s, SETTING_VALUES& v, bool writing) {
    auto add_int = [&](const char* name, const std::optional<int>& value, int& slot, int low, int high) {
        // Written only when set; read with its range checked.
        if (writing && !value) return;
        if (value) slot = *value;
        CLI::Option* o = app.add_option(name, slot)->check(CLI::Range(low, high));
        // An unset place or size returned above and has no option here, so its key is left out of
        // the text and a later read finds nothing to set.
        if (writing) o->default_val(slot);
    };
    add_int("--window-x", s.WINDOW_X, v.X, -100000, 100000);
    add_int("--window-y", s.WINDOW_Y, v.Y, -100000, 100000);
    add_int("--window-width", s.WINDOW_WIDTH, v.W, MIN_WINDOW_WIDTH, 100000);
    add_int("--window-height", s.WINDOW_HEIGHT, v.H, MIN_WINDOW_HEIGHT, 100000);
    CLI::Option* fullscreen = app.add_option("--fullscreen", s.FULLSCREEN);
    CLI::Option* speed = app.add_option("--speed", s.SPEED)->check(CLI::Range(0, MAX_SPEED));
    CLI::Option* mouse = app.add_option("--mouse", s.MOUSE);
    CLI::Option* comfort = app.add_option("--comfort", s.COMFORT);
    CLI::Option* contrast = app.add_option("--high-contrast", s.HIGH_CONTRAST);
    CLI::Option* sharp = app.add_option("--sharp-scaling", s.SHARP_SCALING);
    if (writing) {
        fullscreen->default_val(s.FULLSCREEN ? "true" : "false");
        speed->default_val(s.SPEED);
        mouse->default_val(s.MOUSE ? "true" : "false");
        comfort->default_val(s.COMFORT ? "true" : "false");
        contrast->default_val(s.HIGH_CONTRAST ? "true" : "false");
        sharp->default_val(s.SHARP_SCALING ? "true" : "false");
    }
}

}  // namespace

bool READ_SETTINGS(const std::string& path, SETTINGS& settings, std::string& error) {
    std::error_code ec;
    // An empty path, or a file whose existence cannot be determined, counts as a missing file.
    if (path.empty() || !fs::exists(path, ec)) return true;
    std::string text, why;
    if (!READ_REGULAR_FILE(path, MAX_SETTINGS_FILE, text, why)) {
        error = "the settings file " + path + " was not read (" + why + ")";
        return false;
    }
    // A parse can fail after some options have taken their values; the copy keeps such a half-read
    // file out of `settings`.
    SETTINGS read = settings;
    SETTING_VALUES v;
    CLI::App app;
    app.allow_config_extras(true);
    add_keys(app, read, v, false);
    std::istringstream in(text);
    try {
        app.parse_from_stream(in);
    } catch (const CLI::ParseError& e) {
        error = "the settings file " + path + " was not read (" + e.what() + ")";
        return false;
    }
    // Only keys the file gives are taken over. With window-x=40 alone, WINDOW_X becomes 40 and
    // WINDOW_Y stays as it was, where copying v.Y would make an unset place 0.
    auto take = [&](const char* name, std::optional<int>& slot, int value) {
        if (app.get_option(name)->count() > 0) slot = value;
    };
    take("--window-x", read.WINDOW_X, v.X);
    take("--window-y", read.WINDOW_Y, v.Y);
    take("--window-width", read.WINDOW_WIDTH, v.W);
    take("--window-height", read.WINDOW_HEIGHT, v.H);
    settings = read;
    return true;
}

std::string SETTINGS_TEXT(const SETTINGS& settings) {
    SETTINGS s = settings;
    SETTING_VALUES v;
    CLI::App app("Velmoria's settings, written when the game ends; the command line overrides them.");
    app.config_formatter(std::make_shared<CLI::ConfigINI>());
    add_keys(app, s, v, true);
    // Nothing was parsed, so the values exist only as defaults: the first argument, true, is what
    // puts them in the text. The second leaves out descriptions, so WRITE_SETTINGS adds the
    // heading line itself.
    return app.config_to_str(true, false);
}

bool WRITE_SETTINGS(const std::string& path, const SETTINGS& settings, std::string& error) {
    if (path.empty()) {
        error = "no place for the settings file: set HOME or XDG_CONFIG_HOME";
        return false;
    }
    std::error_code ec;
    const fs::path file(path);
    // A bare file name has no parent folder to make.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const std::string text =
        "# Velmoria's settings, written when the game ends; the command line overrides them.\n" +
        SETTINGS_TEXT(settings);
    std::string why;
    if (!REPLACE_FILE(file, text, why)) {
        error = "cannot write the settings file " + path + " (" + why + ")";
        return false;
    }
    return true;
}
