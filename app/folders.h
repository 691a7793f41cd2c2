#pragma once
// Where the program keeps things on the host: the player's own folder for saved
// games and screenshots, the settings file, and the folder of the shipped data
// files (world, map, icons, help), which may be read-only.
#include <string>

// $XDG_DATA_HOME/velmoria, by default ~/.local/share/velmoria. Empty when neither
// XDG_DATA_HOME nor HOME gives an absolute folder.
std::string USER_GAME_FOLDER();
// $XDG_CONFIG_HOME/velmoria/velmoria.ini, by default ~/.config/velmoria/velmoria.ini;
// empty as above.
std::string USER_SETTINGS_FILE();
// The shipped data files for a program at `program_path`: the installed
// data folder, found from the program's folder as the build was told where
// both go (../share/velmoria from bin/, ../share/games/velmoria from the
// Debian package's games/), or the program's own folder in a build,
// where the data files are made next to it. Empty when neither holds them.
std::string SHIPPED_DATA_FOLDER(const std::string& program_path);
// The path of the running program, or empty.
std::string RUNNING_PROGRAM_PATH();
// Makes the folder (and its parents) when missing and moves into it. On failure
// returns false with a one-line reason.
bool ENTER_GAME_FOLDER(const std::string& folder, std::string& error);
