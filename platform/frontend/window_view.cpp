/*
 * Works out where the 640x350 screen lands in a window and paints what lies over it, using plain
 * integers and pixel vectors. The rectangle from FIT_VIEW is what WINDOW_TO_SCREEN inverts for
 * mouse positions and what the prescale and cursor mapping take as their view, so input and
 * display must use the same area size and sharp flag. The overlay is first reduced to a small
 * comparable value, and the drawing functions then write into the caller's pixel buffer without
 * changing the machine. Reserving a screenshot name stands apart and works on the file system.
 */
#include "platform/frontend/window_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/machine/fonts.h"
#include "platform/machine/snapshot.h"

bool operator==(const VIEW_RECT& a, const VIEW_RECT& b) {
    return a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H;
}

VIEW_RECT FIT_VIEW(int area_w, int area_h, bool sharp) {
    // The zero width of this empty result is what WINDOW_TO_SCREEN tests before it divides by the
    // view's size.
    if (area_w <= 0 || area_h <= 0) return {};
    VIEW_RECT view;
    if (sharp) {
        // Each fit overwrites the last, and the height rounded up is tried after the one rounded
        // down, so the largest fit remains. In 1300x1100, kx = 2 tries ky 2 and then 3, which
        // gives 1280x1050. The 64-bit products keep the comparison from overflowing.
        for (int kx = 1; int64_t{SCREEN_WIDTH} * kx <= area_w; ++kx)
            for (int ky : {kx * 48 / 35, (kx * 48 + 34) / 35})
                if (ky >= 1 && int64_t{SCREEN_HEIGHT} * ky <= area_h) {
                    view.W = SCREEN_WIDTH * kx;
                    view.H = SCREEN_HEIGHT * ky;
                }
        if (view.W > 0) {
            view.X = (area_w - view.W) / 2;
            view.Y = (area_h - view.H) / 2;
            return view;
        }
    }
    // Compares the shapes by cross-multiplying, without fractions. For 1920x1080, 5760 is more
    // than 4320, so the height decides: the view is 1440x1080 with X = 240.
    if (static_cast<int64_t>(area_w) * 3 <= static_cast<int64_t>(area_h) * 4) {
        view.W = area_w;
        view.H = static_cast<int>(static_cast<int64_t>(area_w) * 3 / 4);
    } else {
        view.H = area_h;
        view.W = static_cast<int>(static_cast<int64_t>(area_h) * 4 / 3);
    }
    view.X = (area_w - view.W) / 2;
    view.Y = (area_h - view.H) / 2;
    return view;
}

SCREEN_POINT WINDOW_TO_SCREEN(int window_x, int window_y, int window_w, int window_h, bool sharp) {
    VIEW_RECT view = FIT_VIEW(window_w, window_h, sharp);
    if (view.W == 0) return {};
    // A point left of or above the view gives a value of at most 0, and one beyond it gives at
    // least `pixels`; the clamp turns both into edge pixels. In an 800x600 window, x = 400 maps to
    // 400 * 640 / 800 = 320.
    auto map = [](int v, int origin, int extent, int pixels) {
        int64_t p = (static_cast<int64_t>(v) - origin) * pixels / extent;
        return static_cast<int16_t>(std::clamp<int64_t>(p, 0, pixels - 1));
    };
    return {map(window_x, view.X, view.W, SCREEN_WIDTH), map(window_y, view.Y, view.H, SCREEN_HEIGHT)};
}

WINDOW_SIZE INITIAL_WINDOW_SIZE(int desktop_w, int desktop_h) {
    // Room for a panel, the title bar and the window frame.
    const int room_w = desktop_w * 9 / 10;
    const int room_h = desktop_h * 85 / 100;
    // A 1920x1080 desktop leaves room for 1728x918, which is 10 steps across but 7 down, so the
    // window opens at 1120x840.
    int steps = std::min(room_w / 160, room_h / 120);
    // Four steps are 640x480. Below that the same size is still opened if the whole desktop can
    // hold it, even without the room set aside above.
    if (steps >= 4) return {160 * steps, 120 * steps};
    if (desktop_w >= 640 && desktop_h >= 480) return {640, 480};
    // The lower bounds keep a zero or tiny desktop size from producing an empty window.
    VIEW_RECT fit = FIT_VIEW(std::max(desktop_w, 320), std::max(desktop_h, 240));
    return {fit.W, fit.H};
}

WINDOW_SIZE PRESCALE_SIZE(const VIEW_RECT& view) {
    static constexpr int MAX_FACTOR = 8;  // enough for an 8K monitor
    // Rounds up, so that the later scaling shrinks the picture unless the cap is reached: a
    // 1440x1080 view gets factors 3 and 4, that is 1920x1400. An empty view still gets factor 1.
    auto factor = [](int extent, int pixels) {
        return std::clamp((extent + pixels - 1) / pixels, 1, MAX_FACTOR);
    };
    return {SCREEN_WIDTH * factor(view.W, SCREEN_WIDTH), SCREEN_HEIGHT * factor(view.H, SCREEN_HEIGHT)};
}

bool TEXT_CURSOR_SHOWN(uint8_t start_line, uint8_t end_line) {
    if (start_line & 0x20) return false;
    // Only the low five bits are line numbers. Equal lines are a cursor one line high.
    return (start_line & 0x1F) <= (end_line & 0x1F);
}

OVERLAY_STATE MACHINE_OVERLAY(const MACHINE_STATE& machine, bool blink_phase_on, bool moves_waiting,
                              int16_t pointer_x, int16_t pointer_y, bool hold) {
    OVERLAY_STATE o;
    // The cursor fields stay zero while it is unlit, so a cursor that moves unseen does not make
    // two overlay states differ and cause a new frame.
    if (!machine.GRAPHICS_ON && blink_phase_on && TEXT_CURSOR_SHOWN(machine.CURSOR_START, machine.CURSOR_END)) {
        o.CURSOR_LIT = true;
        o.CURSOR_X = machine.CURSOR_X;
        o.CURSOR_Y = machine.CURSOR_Y;
        o.CURSOR_START = machine.CURSOR_START;
        o.CURSOR_END = machine.CURSOR_END;
    }
    if (machine.MOUSE_INSTALLED && machine.MOUSE_SHOW_COUNT == 0) {
        o.POINTER = true;
        o.POINTER_X = moves_waiting ? pointer_x : machine.MOUSE_X;
        o.POINTER_Y = moves_waiting ? pointer_y : machine.MOUSE_Y;
    }
    o.HOLD = hold;
    return o;
}

namespace {

// The pointer arrow, hot spot at its tip: '#' outline (black), '+' body (white).
constexpr int POINTER_W = 10;
constexpr int POINTER_H = 16;
// A '.' leaves the pixel beneath as it was.
constexpr const char* POINTER[POINTER_H] = {
    "#.........",
    "##........",
    "#+#.......",
    "#++#......",
    "#+++#.....",
    "#++++#....",
    "#+++++#...",
    "#++++++#..",
    "#+++++++#.",
    "#++++++++#",
    "#++++#####",
    "#+##+#....",
    "##..#+#...",
    "#...#+#...",
    ".....#+#..",
    ".....###..",
};

void draw_pointer_arrow(std::vector<uint32_t>& pixels, int x0, int y0) {
    for (int dy = 0; dy < POINTER_H; ++dy) {
        int y = y0 + dy;
        // Clipping pixel by pixel lets the arrow hang over the right and bottom edges while its
        // tip stays on the screen.
        if (y < 0 || y >= SCREEN_HEIGHT) continue;
        for (int dx = 0; dx < POINTER_W; ++dx) {
            int x = x0 + dx;
            if (x < 0 || x >= SCREEN_WIDTH) continue;
            char c = POINTER[dy][dx];
            if (c == '#') pixels[y * SCREEN_WIDTH + x] = 0x000000;
            if (c == '+') pixels[y * SCREEN_WIDTH + x] = 0xFFFFFF;
        }
    }
}

// The mouse driver's text pointer: the cell under it in inverted colours.
void invert_cell(std::vector<uint32_t>& pixels, int column, int row) {
    // There is no bounds check here; DRAW_POINTER clamps the point before it works out the cell.
    for (int dy = 0; dy < CELL_HEIGHT; ++dy)
        for (int dx = 0; dx < CELL_WIDTH; ++dx)
            pixels[(row * CELL_HEIGHT + dy) * SCREEN_WIDTH + column * CELL_WIDTH + dx] ^= 0xFFFFFF;
}

}  // namespace

CURSOR_BAR TEXT_CURSOR_BAR(const MACHINE_STATE& machine) {
    CURSOR_BAR bar;
    if (machine.GRAPHICS_ON || !TEXT_CURSOR_SHOWN(machine.CURSOR_START, machine.CURSOR_END)) return bar;
    // A cursor parked outside the text grid has no cell, and its position must not be used to
    // index the memory below.
    if (machine.CURSOR_X >= TEXT_COLUMNS || machine.CURSOR_Y >= TEXT_ROWS) return bar;
    int first = machine.CURSOR_START & 0x1F;
    int last = machine.CURSOR_END & 0x1F;
    // A shape set for the 8-line cells of a colour card, as the game sets it, is
    // moved into the 14-line cell the way the EGA's BIOS did: an underline stays
    // at the bottom of the cell, a block reaches down to it.
    if (last <= 7) {
        if (first >= 4) {
            first += CELL_HEIGHT - 8;
            last += CELL_HEIGHT - 8;
        } else if (last == 7) {
            last = CELL_HEIGHT - 1;
        }
    }
    last = std::min(last, CELL_HEIGHT - 1);
    if (first > last) return bar;  // both below the cell
    const auto& memory = machine.VIDEO_MODE == VIDEO_MODE_TEXT_MONO ? machine.MONO_MEMORY : machine.TEXT_MEMORY;
    // Cells are pairs of character and attribute, hence the + 1. The attribute's low four bits are
    // the foreground, which goes through the palette to reach a colour.
    uint8_t attribute = memory[(machine.CURSOR_Y * TEXT_COLUMNS + machine.CURSOR_X) * 2 + 1];
    bar.SHOWN = true;
    bar.RECT = {machine.CURSOR_X * CELL_WIDTH, machine.CURSOR_Y * CELL_HEIGHT + first, CELL_WIDTH, last - first + 1};
    bar.RGB = EGA_RGB(machine.PALETTE[attribute & 0x0F]);
    return bar;
}

VIEW_RECT SCREEN_RECT_IN_VIEW(const VIEW_RECT& r, const VIEW_RECT& view) {
    auto x = [&](int v) { return view.X + static_cast<int>(static_cast<int64_t>(v) * view.W / SCREEN_WIDTH); };
    auto y = [&](int v) { return view.Y + static_cast<int>(static_cast<int64_t>(v) * view.H / SCREEN_HEIGHT); };
    return {x(r.X), y(r.Y), x(r.X + r.W) - x(r.X), y(r.Y + r.H) - y(r.Y)};
}

void DRAW_POINTER(std::vector<uint32_t>& pixels, const MACHINE_STATE& machine) {
    DRAW_POINTER(pixels, machine, machine.MOUSE_X, machine.MOUSE_Y);
}

void DRAW_POINTER(std::vector<uint32_t>& pixels, const MACHINE_STATE& machine, int x, int y) {
    // A buffer of another size is left untouched, since the drawing below indexes it as a full
    // screen.
    if (pixels.size() != static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT)) return;
    if (!machine.MOUSE_INSTALLED || machine.MOUSE_SHOW_COUNT != 0) return;
    x = std::clamp<int>(x, 0, SCREEN_WIDTH - 1);
    y = std::clamp<int>(y, 0, SCREEN_HEIGHT - 1);
    if (machine.GRAPHICS_ON)
        draw_pointer_arrow(pixels, x, y);
    else
        invert_cell(pixels, x / CELL_WIDTH, y / CELL_HEIGHT);
}

std::string RESERVE_SCREENSHOT_NAME(const std::string& directory) {
    std::string prefix = directory.empty() ? std::string() : directory + "/";
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "velmoria-%04d.png", n);
        std::string path = prefix + name;
        // Created exclusively, so an earlier screenshot is never written over,
        // not even by a second copy of the program saving at the same moment.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        // The empty file stays behind to hold the name; the caller writes the picture to the
        // returned path.
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // A taken name leads on to the next number. Other errors, such as a missing directory, end
        // the search at once.
        if (errno != EEXIST) return {};
    }
    return {};
}

namespace {

constexpr int CELL_W = 8, CELL_H = 14, MARGIN = 6;

// Clips on all four sides, so callers may pass a rectangle that sticks out.
void fill(std::vector<uint32_t>& pixels, int left, int top, int w, int h, uint32_t rgb) {
    for (int y = std::max(top, 0); y < std::min(top + h, SCREEN_HEIGHT); ++y)
        for (int x = std::max(left, 0); x < std::min(left + w, SCREEN_WIDTH); ++x)
            pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x] = rgb;
}

// Clips only on the right and at the bottom, so `left` and `top` must not be negative.
void text_at(std::vector<uint32_t>& pixels, int left, int top, std::string_view text, uint32_t ink) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Characters above 127 would index the font with a negative number where char is signed.
        const uint8_t c = static_cast<uint8_t>(text[i]);
        for (int row = 0; row < CELL_H; ++row)
            for (int bit = 0; bit < CELL_W; ++bit) {
                const int x = left + static_cast<int>(i) * CELL_W + bit, y = top + row;
                if ((FONT_8X14[c][row] & (0x80 >> bit)) && x < SCREEN_WIDTH && y < SCREEN_HEIGHT)
                    pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH + x] = ink;
            }
    }
}

// Lines cut to what fits between the margins.
std::string_view fitting(std::string_view text) {
    // With the margins taken off, 628 pixels hold 78 characters.
    const std::size_t most = (SCREEN_WIDTH - 2 * MARGIN) / CELL_W;
    return text.size() > most ? text.substr(0, most) : text;
}

}  // namespace

void DRAW_BANNER(std::vector<uint32_t>& pixels, std::string_view text) {
    if (pixels.size() < static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT) return;
    text = fitting(text);
    // Ten characters make a box of 92x26 at (274, 162).
    const int w = static_cast<int>(text.size()) * CELL_W + 2 * MARGIN, h = CELL_H + 2 * MARGIN;
    const int left = (SCREEN_WIDTH - w) / 2, top = (SCREEN_HEIGHT - h) / 2;
    fill(pixels, left, top, w, h, 0xAA0000);
    text_at(pixels, left + MARGIN, top + MARGIN, text, 0xFFFFFF);
}

void DRAW_PAGE(std::vector<uint32_t>& pixels, const std::vector<std::string>& lines, int marked) {
    if (pixels.size() < static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT || lines.empty()) return;
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, fitting(line).size());
    // At most 24 lines fit, and later ones are dropped. The box is then 348 high with its top at
    // 1, so the frame's first row falls off the screen and is clipped by fill().
    const int rows = std::min(static_cast<int>(lines.size()), (SCREEN_HEIGHT - 2 * MARGIN) / CELL_H);
    const int w = static_cast<int>(widest) * CELL_W + 2 * MARGIN, h = rows * CELL_H + 2 * MARGIN;
    const int left = (SCREEN_WIDTH - w) / 2, top = (SCREEN_HEIGHT - h) / 2;
    // Framed in white, so that it stands out from the sea of the map.
    fill(pixels, left - 2, top - 2, w + 4, h + 4, 0xFFFFFF);
    fill(pixels, left, top, w, h, 0x0000AA);
    for (int i = 0; i < rows; ++i) {
        const int y = top + MARGIN + i * CELL_H;
        const bool mark = i == marked;
        // The bar must be painted before the text, which it would otherwise cover.
        if (mark) fill(pixels, left + MARGIN / 2, y, w - MARGIN, CELL_H, 0xAAAAAA);
        text_at(pixels, left + MARGIN, y, fitting(lines[static_cast<std::size_t>(i)]), mark ? 0x000000 : 0xFFFFFF);
    }
}
