// The information screens: the world's continents and regions, and the ring
// of the last attacks. Both are text screens between two visits of the map.
#include "display/info_screens.h"

#include <algorithm>

#include "console/file_utils.h"
#include "console/scrnout.h"
#include "display/comfort.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "game/world_data.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"

namespace {

constexpr int16_t CONTS_PER_PAGE = 4;
constexpr int16_t COLUMN_STEP = 18;
constexpr int16_t FIRST_COLUMN = 5;
constexpr int16_t HEADING_ROW = 5;
constexpr int16_t FIRST_REGION_ROW = 7;
// Rows 7..22: the prompt sits on row 23 and the frame on row 24.
constexpr int16_t REGIONS_PER_COLUMN = 16;

int16_t CONT_REGION_COUNT(int16_t CONT) {
    int16_t n = 0;
    for (int16_t r = 1; r <= MAX_REG; ++r)
        if (REG_CONTS[r] == CONT) ++n;
    return n;
}

// One page of up to four continents. A continent with more regions than a
// column holds goes on over further pages of the same continents, each page
// showing the next 16 of its regions under the same headings.
void SHOW_CONT_PAGE(int16_t X, int16_t PART) {
    SCREEN_FRAME("World Information : " + WORLD_NAME.str());
    for (int16_t I = X; I <= X + CONTS_PER_PAGE - 1 && I <= MAX_CONT; ++I) {
        int16_t c = static_cast<int16_t>((I - X) * COLUMN_STEP + FIRST_COLUMN);
        WRITE_XY(c, HEADING_ROW, CONT_NAMES[I].str() + "(" + INT_STR(CONT_VALUE[I]) + ")");
        int16_t n = 0;
        for (int16_t r = 1; r <= MAX_REG; ++r) {
            if (REG_CONTS[r] != I) continue;
            if (n / REGIONS_PER_COLUMN == PART)
                WRITE_XY(c, static_cast<int16_t>(FIRST_REGION_ROW + n % REGIONS_PER_COLUMN), REG_NAMES[r].str());
            ++n;
        }
    }
    WRITE_XY(26, 23, "press [SPACE] for next page");
    DELAY(500);
    WAIT();
}

void WRITE_IN(uint16_t COLOUR, const std::string& S) {
    TEXT_COLOUR(COLOUR);
    WRITE(S);
}

}  // namespace

void DISPLAY_WORLD_INFO() {
    CLOSEGRAPH();
    SCREEN_1();
    int16_t X = 1;
    do {
        int16_t longest = 0;
        for (int16_t I = X; I <= X + CONTS_PER_PAGE - 1 && I <= MAX_CONT; ++I)
            longest = std::max(longest, CONT_REGION_COUNT(I));
        int16_t parts = std::max<int16_t>(1, (longest + REGIONS_PER_COLUMN - 1) / REGIONS_PER_COLUMN);
        for (int16_t PART = 0; PART < parts; ++PART) SHOW_CONT_PAGE(X, PART);
        X = static_cast<int16_t>(X + CONTS_PER_PAGE);
    } while (X <= MAX_CONT);
    CLRSCR();
    CURSOR_OFF();
    REDRAW_MAP();
}

void DISPLAY_HISTORY() {
    CLOSEGRAPH();
    SCREEN_1();
    SCREEN_FRAME("Recent Conflict History");
    if (GAME_HISTORY[0].TURN_NUM == 0) {
        WRITE_XY(4, 3, "No conflicts recorded");
    } else {
        // From the slot after the newest one (the oldest of a full ring) on
        // row 22, up to the newest on row 3.
        int16_t J = GAME_HISTORY[0].TURN_NUM;
        for (int16_t I = 1; I <= HISTORY_SIZE; ++I) {
            J = static_cast<int16_t>(J % HISTORY_SIZE + 1);
            const HISTORY_REC& H = GAME_HISTORY[J];
            if (H.TURN_NUM == 0) continue;
            GOTOXY(4, static_cast<int16_t>(23 - I));
            WRITE_IN(15, INT_STR(H.TURN_NUM) + " : ");
            WRITE_IN(PLAYER_COLS[H.ATTACKER], REG_NAMES[H.ATTACK_REG].str());
            WRITE_IN(15, " attacked ");
            WRITE_IN(PLAYER_COLS[H.DEFENDER], REG_NAMES[H.DEFEND_REG].str());
            WRITE_IN(15, " with a force of " + INT_STR(H.ATTACK_SIZE) + ",");
            WRITE_IN(15, H.SUCCESS ? " and won." : " and lost.");
        }
    }
    // The world information's pages say how to go on; comfort mode says it here too.
    if (COMFORT_MODE) {
        TEXT_COLOUR(15);
        WRITE_XY(26, 23, "press any key to return to the map");
    }
    WAIT();
    CLRSCR();
    CURSOR_OFF();
    REDRAW_MAP();
}
