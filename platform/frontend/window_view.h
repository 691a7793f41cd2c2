#pragma once
// What the window shows and where: the 640x350 screen on a 4:3 picture, as a
// monitor of 1990 showed it (an EGA pixel about 1.37 times taller than wide),
// and what the hardware put over the picture without it being in the video
// memory: the blinking text cursor and the mouse pointer. No SDL here, so the
// geometry and the overlays can be checked without a window, and the browser's
// page draws the same overlays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

struct VIEW_RECT {
    int X = 0, Y = 0, W = 0, H = 0;
};
bool operator==(const VIEW_RECT&, const VIEW_RECT&);

// The largest 4:3 rectangle centred in an area of this size; bars fill the rest.
// Sharp: the largest whole multiple of the screen in each direction that fits,
// as near 4:3 as whole multiples come (the height 48/35 of the width's factor,
// rounded either way), so that every pixel of the screen is a block of the
// same size; an area smaller than the screen gets the 4:3 fit.
VIEW_RECT FIT_VIEW(int area_w, int area_h, bool sharp = false);

// The screen pixel under a point of a window of this size. Points on the bars
// or outside the window give the nearest pixel of the screen's edge.
struct SCREEN_POINT {
    int16_t X = 0, Y = 0;
};
SCREEN_POINT WINDOW_TO_SCREEN(int window_x, int window_y, int window_w, int window_h, bool sharp = false);

// The 4:3 window size to open on a desktop with this usable area: the largest
// 4:3 size in steps of 160x120 that leaves room for the desktop's own
// furniture, 640x480 where that fits, and smaller only on a smaller desktop.
struct WINDOW_SIZE {
    int W = 0, H = 0;
};
WINDOW_SIZE INITIAL_WINDOW_SIZE(int desktop_w, int desktop_h);

// Whole multiples of the screen that cover the view: the screen is first
// enlarged to this size with square nearest-neighbour pixels and only then
// scaled smoothly to the view, which keeps the pixels sharp without the
// uneven rows that nearest-neighbour alone gives at 1.37.
WINDOW_SIZE PRESCALE_SIZE(const VIEW_RECT& view);

// The text cursor is visible when the cursor-shape call left bit 5 of the
// start line clear and the start line is not below the end line.
bool TEXT_CURSOR_SHOWN(uint8_t start_line, uint8_t end_line);

// The cursor toggles every 16 frames of a 60 Hz display.
constexpr int64_t CURSOR_BLINK_US = 266'667;

// The text cursor as a bar over the scan lines the cursor shape sets, in the
// colour of its cell's foreground: in screen pixels, and not shown on the
// graphics screen or while the cursor is switched off.
struct CURSOR_BAR {
    bool SHOWN = false;
    VIEW_RECT RECT;  // in screen pixels
    uint32_t RGB = 0;
};
CURSOR_BAR TEXT_CURSOR_BAR(const MACHINE_STATE& machine);
// A rectangle of screen pixels as it lands in the view.
VIEW_RECT SCREEN_RECT_IN_VIEW(const VIEW_RECT& screen_rect, const VIEW_RECT& view);

// What a backend lays over the screen's pixels when it presents them: the lit
// text cursor, the pointer, and whether a message is being held for reading.
// A frame is due again only when this or the video memory has changed.
struct OVERLAY_STATE {
    bool CURSOR_LIT = false;
    uint8_t CURSOR_X = 0, CURSOR_Y = 0, CURSOR_START = 0, CURSOR_END = 0;
    bool POINTER = false;
    int16_t POINTER_X = 0, POINTER_Y = 0;
    bool HOLD = false;
    bool operator==(const OVERLAY_STATE&) const = default;
};
// The overlay now: the cursor lit in the blink's on phase, the pointer where the
// driver has it, or at (pointer_x, pointer_y) while moves are still waiting to
// be taken (the driver's pointer follows the mouse at once).
OVERLAY_STATE MACHINE_OVERLAY(const MACHINE_STATE& machine, bool blink_phase_on, bool moves_waiting,
                              int16_t pointer_x, int16_t pointer_y, bool hold);

// Puts the mouse pointer on a rendered screen (640x350 0xRRGGBB pixels) while
// the driver's show count makes it visible: an arrow on the graphics screen,
// an inverted cell on the text screen.
void DRAW_POINTER(std::vector<uint32_t>& pixels, const MACHINE_STATE& machine);
// The same with the pointer at (x, y): where the mouse is while the machine has
// not yet taken its latest moves.
void DRAW_POINTER(std::vector<uint32_t>& pixels, const MACHINE_STATE& machine, int x, int y);

// A question of the window's own laid over the middle of the picture (640x350
// 0xRRGGBB pixels): one line of code page 437 text, white on red, in the 8x14
// font of the console's cells. The machine's screen is not touched.
void DRAW_BANNER(std::vector<uint32_t>& pixels, std::string_view text);
// A page of the window's own in the same way: lines of text, white on dark
// blue, line `marked` (counted from 0; none when out of range) on light grey.
void DRAW_PAGE(std::vector<uint32_t>& pixels, const std::vector<std::string>& lines, int marked);

// Creates a new, empty screenshot file in `directory` whose name no earlier
// file has (velmoria-0001.png, velmoria-0002.png, ...) and returns its path;
// empty when none can be created.
std::string RESERVE_SCREENSHOT_NAME(const std::string& directory);
