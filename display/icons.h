#pragma once
// The icon unit, a small store of icon pictures loaded from an icon file, each
// with a screen position and a drawn flag; and the map screen's icon bar built
// on it: icons 1..14 in a row, the marker on the command chosen last, and mouse
// clicks turned into icon numbers.
#include <array>
#include <cstdint>
#include <string>

#include "game/world_data.h"
#include "platform/libraries/dos.h"

// --- The icon unit
constexpr int16_t NUM_ICONS = 25;
constexpr int16_t ICON_X = 24;  // an icon's width minus one
constexpr int16_t ICON_Y = 19;  // an icon's height minus one
constexpr uint16_t ICON_RECORD_SIZE = 330;

// One picture, as the icon file holds it: the image header (width - 1 and
// height - 1) and the rest of the graphics layer's image, padded to the record.
struct ICON_ARRAY {
    std::array<uint16_t, 2> SIZES{};
    std::array<uint8_t, ICON_RECORD_SIZE - 4> BODY{};
};
struct ICON_RECORD {
    uint8_t STATUS = 0;  // 1: drawn on the screen and can be hit
    int16_t X = 0;
    int16_t Y = 0;
    ICON_ARRAY IMAGE;
};
using ICON_RECORD_ARRAY = ARRAY_1<ICON_RECORD, NUM_ICONS>;

extern ICON_RECORD_ARRAY ICON;
extern DOS_FILE ICON_FILE;

void LOAD_ICONS(const std::string& ICON_FILE_NAME);
void INIT_ICON(int16_t X, int16_t Y, int16_t NUM);
void SHOW_ICON(int16_t NUM);
uint16_t FIND_ICON(int16_t X, int16_t Y);
int16_t OPEN_ICON_FILE(const std::string& ICON_FILE_NAME);
int16_t CLOSE_ICON_FILE();


// --- The icon bar of the map screen
constexpr int16_t ICON_OFFSET = 45;   // x of icon 1
constexpr int16_t ICON_SPACING = 40;
constexpr int16_t ICON_TOP = 5;
constexpr int16_t BAR_ICONS = 14;
constexpr int16_t LAST_COMMAND_ICON = 12;  // icons 13 and 14 answer questions and never carry the marker
constexpr int16_t QUIT_ICON = 12;
extern const char* const BAR_ICON_FILE;  // "zandrik.ico", in the current directory

extern int16_t LAST_ICON_NUM;
// The command letter of each icon 1..14; index 0 is unused.
extern const std::array<char, BAR_ICONS + 1> ICON_CONVERSION;

void PLACE_ICONS();
void MARK_ICON();
uint16_t SCAN_FOR_ICON();
uint16_t GET_ICON();
// Map display unit start-up: pointer and icon state.
void MAP_DISPLAY_INIT();
