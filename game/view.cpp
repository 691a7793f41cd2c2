#include "game/view.h"

#include "console/file_utils.h"
#include "display/caption.h"
#include "display/figures.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "platform/crt.h"

namespace {

void WRITE_AT_CURSOR(std::string_view TEXT) { WRITE(TEXT); }

void NOTHING() {}
void NOTHING_FOR_PLAYER(int16_t) {}
void NO_COLOUR(uint16_t) {}
void NO_LINE(int16_t) {}
void NO_TEXT(std::string_view) {}
void NO_TEXT_AT(int16_t, int16_t, const std::string&) {}

}  // namespace

constexpr GAME_VIEW MAP_SCREEN_VIEW = {
    SEE_EGA_MAP, CLEAR_SAVE_AREA, DISPLAY_REGIONS, DISPLAY_PLAYER_STATS,
    TEXT_COLOUR, CLEAR_LINE,      WRITE_AT_CURSOR, WRITE_XY,
    SHOW_TURN_CAPTION,
};

constexpr GAME_VIEW NO_VIEW = {
    NOTHING,   NOTHING, NOTHING, NOTHING_FOR_PLAYER,
    NO_COLOUR, NO_LINE, NO_TEXT, NO_TEXT_AT,
    NOTHING_FOR_PLAYER,
};

constinit GAME_VIEW VIEW = MAP_SCREEN_VIEW;

void SET_VIEW(const GAME_VIEW& view) { VIEW = view; }

std::string RIGHT_ALIGNED(int32_t value, int width) {
    std::string digits = INT_STR(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}
