#pragma once
// The page's import of a saved game from a file the player picks: the file is
// checked as a load would check it before it joins the saved games, so that a
// file that is no saved game of ours is refused at once, with the reason.
#include <cstdint>
#include <span>
#include <string>

// Why the bytes are no saved game the program can load, as the end of a
// sentence that names the file ("is 12 bytes long; a saved game has 992"), or
// "" when they are one. The world the save names is not looked for: a load
// says so when it is missing.
std::string SAVE_IMPORT_PROBLEM(std::span<const uint8_t> bytes);
