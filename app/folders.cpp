#include "app/folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// The data folder of an installation, from the folder of its programs: the
// build says where it installs both (VELMORIA_INSTALL_BINDIR and
// VELMORIA_INSTALL_DATADIR); a build that installs nothing keeps the default.
#ifndef VELMORIA_DATA_FROM_BIN
#define VELMORIA_DATA_FROM_BIN "../share/velmoria"
#endif

namespace {

// The XDG base folder named by `variable`, or HOME's `fallback`. The XDG rules
// ignore a relative value.
std::string base_folder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A variable set to nothing counts as unset.
    if (value && *value && fs::path(value).is_absolute()) return value;
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute()) return (fs::path(home) / fallback).string();
    return {};
}

// The file the game cannot start without tells a data folder.
bool holds_data(const fs::path& folder) {
    // With an error code, a folder that cannot be read counts as holding no data instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(folder / "zandrik.ico", ec);
}

}  // namespace

std::string USER_GAME_FOLDER() {
    std::string base = base_folder("XDG_DATA_HOME", ".local/share");
    // An empty base stays empty; joining it would give a relative "velmoria".
    return base.empty() ? base : (fs::path(base) / "velmoria").string();
}

std::string USER_SETTINGS_FILE() {
    std::string base = base_folder("XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : (fs::path(base) / "velmoria" / "velmoria.ini").string();
}

std::string SHIPPED_DATA_FOLDER(const std::string& program_path) {
    if (program_path.empty()) return {};
    std::error_code ec;
    fs::path bin = fs::weakly_canonical(fs::path(program_path), ec).parent_path();
    if (ec) return {};
    fs::path installed = (bin / VELMORIA_DATA_FROM_BIN).lexically_normal();
    if (holds_data(installed)) return installed.string();
    if (holds_data(bin)) return bin.string();
    return {};
}

std::string RUNNING_PROGRAM_PATH() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

bool ENTER_GAME_FOLDER(const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = "no folder for saved games: set HOME or XDG_DATA_HOME, or give --dir DIR";
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The second test catches a path that exists but is not a folder.
    if (ec || !fs::is_directory(folder, ec)) {
        error = "cannot make the folder " + folder + " for saved games";
        return false;
    }
    fs::current_path(folder, ec);
    if (ec) {
        error = "cannot enter the folder " + folder + " (" + ec.message() + ")";
        return false;
    }
    return true;
}
