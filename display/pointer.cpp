#include "display/pointer.h"

#include <cstdlib>
#include <string>

#include "console/file_utils.h"
#include "display/comfort.h"
#include "display/figures.h"
#include "display/icons.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "display/mouse.h"
#include "display/typed_keys.h"
#include "game/world_data.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"

bool USING_MOUSE = false;
uint16_t PX = 0, PY = 0, B1 = 0, B2 = 0;
bool POINTER_HIDDEN = false;

namespace {

constexpr int16_t PROBED = 9999;  // the distance of a region already probed
// A click on this row or above goes to the icon bar.
constexpr uint16_t BAR_BOTTOM = MIN_Y;

void BEEP() {
    SOUND(200);
    DELAY(30);
    NOSOUND();
}

}  // namespace

void REMOVE_POINTER(int16_t X, int16_t Y) {
    if (!USING_MOUSE) return;
    READ_MOUSE(PX, PY, B1, B2);
    // Near in x or near in y: a cheap test that hides the pointer more often than needed.
    if (std::abs(X - static_cast<int>(PX)) < POINTER_NEAR || std::abs(Y - static_cast<int>(PY)) < POINTER_NEAR) {
        HIDE_MOUSE();
        POINTER_HIDDEN = true;
    }
}

void REPLACE_POINTER() {
    if (USING_MOUSE && POINTER_HIDDEN) {
        SHOW_MOUSE();
        POINTER_HIDDEN = false;
    }
}

uint16_t IDENTIFY_REGION(uint16_t POINTER_X, uint16_t POINTER_Y) {
    uint16_t result = 0;
    HIDE_MOUSE();
    const int16_t x = static_cast<int16_t>(POINTER_X), y = static_cast<int16_t>(POINTER_Y);
    uint16_t COL = GETPIXEL(x, y);
    if (COL != SEA_COLOUR) {
        REG_INTEGER_ARRAY DIST{};
        for (int16_t r = 1; r <= MAX_REG; ++r) {
            const int32_t d = std::abs(static_cast<int32_t>(POINTER_Y) - POS[r][2]) +
                              std::abs(static_cast<int32_t>(POINTER_X) - POS[r][1]);
            DIST[r] = static_cast<int16_t>(d);
        }
        for (int16_t I = 1; I <= MAX_PROBES; ++I) {
            // Nearest seed point first; a tie goes to the lower region number.
            int16_t CLOSEST = 1;
            for (int16_t r = 2; r <= MAX_REG; ++r)
                if (DIST[r] < DIST[CLOSEST]) CLOSEST = r;
            DIST[CLOSEST] = PROBED;

            REMOVE_MAP_FIGURE(CLOSEST);  // the number must not cover the probed pixel
            const uint16_t REGION_COLOUR = SAVE_AREA[CLOSEST].REGION_COLOUR;
            // The probe colour occurs nowhere else on the map, so seeing it under the
            // point proves the point is in this region; its palette entry is made to
            // look like the region's own colour, so the probe does not show.
            SETPALETTE(PROBE_COLOUR, COL_CONVERSION[REGION_COLOUR]);
            COLOUR_REGION(CLOSEST, PROBE_COLOUR);
            COL = GETPIXEL(x, y);
            COLOUR_REGION(CLOSEST, REGION_COLOUR);
            ADD_MAP_FIGURE(CLOSEST);
            if (COL == PROBE_COLOUR) result = static_cast<uint16_t>(CLOSEST);
            // No fill changes an outline pixel, so probing further cannot help.
            if (result != 0 || COL == OUTLINE_COLOUR) break;
        }
    }
    SHOW_MOUSE();
    if (result == 0) BEEP();
    return result;
}

uint16_t GET_POINTER_REGION(const std::string& MSG, bool HUMAN_REGION) {
    WRITE_XY(1, 25, MSG);
    READ_MOUSE(PX, PY, B1, B2);  // a sample taken before the prompt was seen
    uint16_t candidate;
    TYPED_REGION typed;
    for (;;) {
        candidate = 0;
        READ_MOUSE(PX, PY, B1, B2);
        if (TAKE_TYPED_REGION(typed, MSG, candidate)) {
            // A number typed answers as a click on that region would.
        } else if (B1 == 1) {
            if (PY > BAR_BOTTOM)
                candidate = IDENTIFY_REGION(PX, PY);
            else
                candidate = SCAN_FOR_ICON() == QUIT_ICON ? POINTER_EXIT : 0;
        }
        if (candidate == POINTER_EXIT) break;
        if (candidate != 0 && (!HUMAN_REGION || REGIONS[candidate].PLAYER == GAME.HUMAN_PLAYER)) break;
        if (candidate != 0 && COMFORT_MODE) {
            // Comfort mode says why the click is not taken, and takes clicks
            // again once the button that dismissed the reason is let go.
            END_TYPED_REGION(typed);
            REFUSE("Region " + std::to_string(candidate) + " is not yours");
            do READ_MOUSE(PX, PY, B1, B2);
            while (B1 != 0 || B2 != 0);
            WRITE_XY(1, 25, MSG);
        }
    }
    END_TYPED_REGION(typed);
    CLEAR_LINE(25);
    return candidate;
}
