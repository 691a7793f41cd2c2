#include "display/map_screen.h"

#include <bit>
#include <cstring>

#include "console/file_utils.h"
#include "display/comfort.h"
#include "display/figures.h"
#include "display/icons.h"
#include "display/mouse.h"
#include "display/pointer.h"
#include "platform/host/bulk_compare.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/dos.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/system.h"

SAVE_AREA_ARRAY SAVE_AREA;
uint16_t MAX_COLOUR = 0;
uint16_t ERROR = 0;

//                                  -   1   2   3   4   5   6   7   8   9  10
const PLAYER_COL_ARRAY PLAYER_COLS = {0, 11,  2, 12,  3, 14,  6, 10,  7,  5,  9};

// Figure colour on each fill colour: dark grey on the light fills, white elsewhere.
//                                        0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15
const std::array<uint16_t, 16> NUM_COLS = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  8,  8, 15, 15,  8,  8};

// Palette register value that shows each colour number in the default palette.
//                                           0  1  2  3  4  5   6  7   8   9  10  11  12  13  14  15
const std::array<int8_t, 16> COL_CONVERSION = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

void INIT_GRAPH_MODE(int16_t DRIVER, int16_t MODE) {
    // Console output takes the BIOS route from the first graphics start on; the
    // graphics library switches it as it enters the mode.
    INITGRAPH(DRIVER, MODE, "");
    if (GRAPHRESULT() != GROK) {
        WRITELN("Fatal error while entering EGA graphics mode");
        HALT(1);
    }
    MAX_COLOUR = GETMAXCOLOR();
    SETCOLOR(MAX_COLOUR);
    CLEARDEVICE();
}

void SCREEN_0() {
    INIT_GRAPH_MODE(EGA, EGAHI);
    // The driver must learn the new video mode; without an answer the game goes on
    // with the keyboard.
    if (USING_MOUSE) USING_MOUSE = INIT_MOUSE();
}

void SCREEN_1() {
    TEXTMODE(C80);
    TEXTBACKGROUND(0);
    TEXTCOLOR(15);
}

void SET_DISPLAY_TYPE() { TEXTMODE(C80); }

void EGA_MAP() {
    DOS_FILE map_file;
    // The name comes from a world file, which anyone may have made: only an
    // ordinary file of the current directory is read as a picture. Any other
    // name (a path, a device that never ends) counts as a missing map.
    const std::string name = MAP_FILE_NAME.str();
    if (PLAIN_REGULAR_FILE(name)) {
        ASSIGN(map_file, name);
        const uint8_t saved_mode = FILEMODE;
        FILEMODE = 0;  // read only: a map picture on a write-protected disk still shows
        RESET(map_file, COLOUR_LINE_REC_SIZE);
        FILEMODE = saved_mode;
        ERROR = static_cast<uint16_t>(IORESULT());
    } else {
        ERROR = static_cast<uint16_t>(IO_FILE_NOT_FOUND);
    }
    if (ERROR != 0) {
        WRITE("Error opening map file : ");
        WRITE_NUM(ERROR);
        WRITELN();
        return;
    }
    int16_t X = 0;
    int16_t Y = MIN_Y;
    uint8_t bytes[COLOUR_LINE_REC_SIZE] = {0, 0};
    // The runs are read a block at a time; the record after the last whole block
    // is read on its own, so that a short or damaged file is told of as ever.
    constexpr int32_t BLOCK = 512;
    uint8_t block[BLOCK * COLOUR_LINE_REC_SIZE];
    int32_t in_block = 0, next = 0;
    COLOUR_LINE_REC run;
    // Every record but one of length 0 paints at least a pixel, so a picture
    // needs no more records than the area has pixels; runs of length 0 beyond
    // that would only hold the decoder up.
    constexpr int32_t MOST_RECORDS = int32_t{MAX_X + 1} * (MAX_Y - MIN_Y + 1);
    for (int32_t records = 0; Y <= MAX_Y && records < MOST_RECORDS; ++records) {
        if (next == in_block) {
            in_block = READ_RECORDS(map_file, block, BLOCK);
            next = 0;
        }
        if (next < in_block) {
            std::memcpy(bytes, block + next++ * COLOUR_LINE_REC_SIZE, COLOUR_LINE_REC_SIZE);
        } else {
            READ_RECORD(map_file, bytes);
            ERROR = static_cast<uint16_t>(IORESULT());
            if (ERROR != 0) {
                // Told once: a short or damaged file ends the picture where it ends,
                // and the rest of the area stays as it is.
                WRITE("Error reading from map file : ");
                WRITE_NUM(ERROR);
                WRITELN();
                break;
            }
        }
        run.COLOUR = bytes[0];
        run.LENGTH = bytes[1];
        const int16_t n = run.LENGTH;
        if (n == 1) {
            PUTPIXEL(X, Y, run.COLOUR);
        } else {
            SETCOLOR(run.COLOUR);
            LINE(X, Y, static_cast<int16_t>(X + n), Y);
        }
        X = static_cast<int16_t>(X + n);
        if (X > MAX_X) {
            Y = static_cast<int16_t>(Y + 1);
            X = 0;
        }
    }
    CLOSE(map_file);
    ERROR = static_cast<uint16_t>(IORESULT());
    if (ERROR != 0) {
        WRITE("Error closing map file : ");
        WRITE_NUM(ERROR);
        WRITELN();
    }
}

void SEE_EGA_MAP() {
    SCREEN_0();
    SETCOLOR(15);
    RECTANGLE(0, 0, 639, 297);
    RECTANGLE(0, 28, 639, 295);
    LINE(0, 30, 639, 30);
    if (USING_MOUSE) PLACE_ICONS();
    DISPLAY_ALL_STATS();
    HIDE_MOUSE();
    EGA_MAP();
    SHOW_MOUSE();
    COLOUR_MAP_REGIONS();
    UPDATE_MAP_FIGURES();
    DRAW_WHOSE_TURN();
}

void REDRAW_MAP() {
    CLEAR_SAVE_AREA();
    SEE_EGA_MAP();
}

static bool HUMAN_OWNS(int16_t r) {
    const int16_t owner = REGIONS[r].PLAYER;
    return owner == GAME.HUMAN_PLAYER || owner == GAME.PREV_HUMAN;
}

// The easy levels show every region's owner and armies.
static bool ALL_IN_SIGHT() { return GAME.LEVEL == 1 || GAME.LEVEL == 2; }

bool DISPLAY_REGION_DETAILS(int16_t r) {
    if (ALL_IN_SIGHT()) return true;
    if (HUMAN_OWNS(r)) return true;
    // A front-line region is in sight of the human regions next to it.
    if (REG_DANGER[r] == FRONT_LINE) {
        for (int16_t l = 1; l <= NUM_LINKS[r]; ++l) {
            if (HUMAN_OWNS(LINKS[r][l])) return true;
        }
    }
    return false;
}

void COLOUR_REGION(int16_t r, uint16_t COLOUR) {
    SETFILLSTYLE(SOLIDFILL, COLOUR);
    FLOODFILL(static_cast<int16_t>(POS[r][1]), static_cast<int16_t>(POS[r][2]), OUTLINE_COLOUR);
    if (POS[r][3] != 0) {
        FLOODFILL(static_cast<int16_t>(POS[r][3]), static_cast<int16_t>(POS[r][4]), OUTLINE_COLOUR);
    }
}

// What the last refresh at the easy levels found: every region's record, and the
// regions whose screen record was changed by anything else since (a figure taken
// off or put on, a region number shown, the area cleared). A region with the same
// record and an untouched screen record needs nothing, for at those levels its
// record alone decides its colour and figure.
uint64_t SCREEN_RECORDS_TOUCHED = ~uint64_t{0};

namespace {
REG_REC_ARRAY SHOWN_REGIONS{};
int16_t SHOWN_MAX_REG = 0;
static_assert(ABS_MAX_REG < 64, "a region is a bit of SCREEN_RECORDS_TOUCHED");

// The regions to look at, as bits: changed records and touched screen records.
// The whole array is compared, whatever the world's size: the one region that
// changed lies anywhere.
uint64_t REGIONS_TO_REFRESH() {
    if (MAX_REG != SHOWN_MAX_REG) return (uint64_t{2} << MAX_REG) - 2;  // another world
    static_assert(sizeof(REG_REC) == 4 && sizeof(REG_REC_ARRAY) == 4 * (ABS_MAX_REG + 1));
    uint64_t due = SCREEN_RECORDS_TOUCHED;
    due |= DIFFERING_WORDS(REGIONS.data(), SHOWN_REGIONS.data(), ABS_MAX_REG + 1);
    return due & ((uint64_t{2} << MAX_REG) - 2);
}

// One region brought up to date: refilled if its colour is not the one required,
// its figure drawn again if it shows another number.
inline void REFRESH_REGION(int16_t I, bool all_in_sight) {
    const REG_REC& region = REGIONS[I];
    REGION_SAVE_REC& save = SAVE_AREA[I];
    const uint16_t REQUIRED_COLOUR =
        all_in_sight || DISPLAY_REGION_DETAILS(I) ? OWNER_COLOUR(region.PLAYER) : HIDDEN_COLOUR;
    if (REQUIRED_COLOUR != save.REGION_COLOUR) {
        // The saved background goes back first, so the fill covers no stale figure.
        REMOVE_MAP_FIGURE(I);
        COLOUR_REGION(I, REQUIRED_COLOUR);
        save.REGION_COLOUR = REQUIRED_COLOUR;
    }
    if (save.VALUE != region.ARMIES) ADD_MAP_FIGURE(I);  // the figure is up to date otherwise
}
}  // namespace

void COLOUR_MAP_REGIONS() {
    if (USING_MOUSE) HIDE_MOUSE();
    // The map is refreshed after every army placed and every attack, and a refresh
    // mostly finds one region changed, or none. At the hidden levels a region's
    // look also hangs on the front line and the human's regions: every region is
    // looked at there, and the next easy-level refresh looks at all of them again.
    if (!ALL_IN_SIGHT()) {
        for (int16_t I = 1; I <= MAX_REG; ++I) REFRESH_REGION(I, false);
        SCREEN_RECORDS_TOUCHED = ~uint64_t{0};
    } else {
        for (uint64_t due = REGIONS_TO_REFRESH(); due != 0; due &= due - 1) {
            const int16_t I = static_cast<int16_t>(std::countr_zero(due));  // in the order of the regions
            REFRESH_REGION(I, true);
            SHOWN_REGIONS[I] = REGIONS[I];
            // What the refresh itself drew needs no second look, unless the figure
            // could not be drawn: that one is tried again each time, as ever.
            if (SAVE_AREA[I].VALUE == REGIONS[I].ARMIES) SCREEN_RECORDS_TOUCHED &= ~(uint64_t{1} << I);
        }
    }
    SHOWN_MAX_REG = MAX_REG;
    if (USING_MOUSE) SHOW_MOUSE();
}

void CLEAR_SAVE_AREA() {
    SAVE_AREA = SAVE_AREA_ARRAY{};
    SCREEN_RECORDS_TOUCHED = ~uint64_t{0};
}
