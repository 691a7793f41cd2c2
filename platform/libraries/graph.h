#pragma once
// The graphics library: the EGA 640x350 16-colour mode with its operations under
// the names the game calls them by. Drawing goes into MACHINE.FRAMEBUFFER.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/libraries/graph_numbers.h"
#include "platform/libraries/graph_text_sizes.h"

// DETECT or EGA with EGAHI start the 640x350 mode: the screen is cleared and the
// defaults restored (colour 15, solid fill in 15, default font, default palette).
// Console output keeps to the BIOS route from then on. The driver is built in,
// so the path is not used. On failure `driver` is set to the error code.
void INITGRAPH(int16_t& driver, int16_t& mode, std::string_view path_to_driver);
// Back to the text mode that was on before INITGRAPH (the mode set clears it).
void CLOSEGRAPH();
int16_t GRAPHRESULT();  // last result, then reset to GROK
std::string GRAPHERRORMSG(int16_t code);
int16_t GETGRAPHMODE();  // mode number while graphics is on; GRNOINITGRAPH (-1) otherwise
uint16_t GETMAXCOLOR();
int16_t GETMAXX();
int16_t GETMAXY();

void SETCOLOR(uint16_t colour);
uint16_t GETCOLOR();
void CLEARDEVICE();
void LINE(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void RECTANGLE(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PUTPIXEL(int16_t x, int16_t y, uint16_t colour);
uint16_t GETPIXEL(int16_t x, int16_t y);
void SETFILLSTYLE(uint16_t pattern, uint16_t colour);
// Paints every pixel 4-connected to the seed that is not of the border colour,
// whatever its previous colour. A seed on the border colour paints nothing.
// A region is filled again and again in its owners' colours, so each fill keeps
// the runs it painted and the next fill from the same seed paints them directly
// while everything inside and around them is enclosed as it was.
void FLOODFILL(int16_t x, int16_t y, uint16_t border);
// The same fill found afresh pixel by pixel, for comparison: the pixels painted
// and the time charged are FLOODFILL's.
void FLOODFILL_BY_SCAN(int16_t x, int16_t y, uint16_t border);

// Saved images: 2-byte width-1, 2-byte height-1 (little-endian), then for each row
// the four colour planes (bit 0 first) of ceil(width/8) bytes each, leftmost pixel
// in the high bit. IMAGESIZE gives the bytes a box needs.
namespace graph_detail {
// The bytes of the image of a box `width` x `height` (both at least 1).
inline uint32_t IMAGE_BYTES(int width, int height) {
    return 4 + static_cast<uint32_t>(height) * 4 * static_cast<uint32_t>((width + 7) / 8);
}
}  // namespace graph_detail
inline uint32_t IMAGESIZE(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return graph_detail::IMAGE_BYTES(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
}
void GETIMAGE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* bitmap);
void PUTIMAGE(int16_t x, int16_t y, const void* bitmap, uint16_t op);

void SETPALETTE(uint16_t colour_number, int8_t value);  // value taken as 6 bits

// The default font is 8x8 per character at size 1, each pixel an n x n block at
// size n. The stroked fonts (platform/libraries/stroke_fonts.h) must be registered first;
// an unregistered one gives GRFONTNOTFOUND and leaves the style as it was.
void SETTEXTSTYLE(uint16_t font, uint16_t direction, uint16_t char_size);
// TEXTWIDTH and TEXTHEIGHT: platform/libraries/graph_text_sizes.h.
void OUTTEXTXY(int16_t x, int16_t y, std::string_view text);
// A text written over a box whose image is saved first, in one step, as a map
// figure changes: `earlier` (unless null) put back at (earlier_x, earlier_y) as
// PUTIMAGE puts it with NORMALPUT; the box (x1, y1)-(x2, y2) read into `save` as
// GETIMAGE reads it; then, unless `text` is empty, `text` written at the box's top
// left corner as OUTTEXTXY writes it, and every pixel of the text's cells that the
// saved image holds in colour `spared` put back in that colour with PUTPIXEL, row
// by row. The text's cells lie within the box. The pixels, the saved image, the
// console's cells and the time are those of the calls one by one, though the time
// may be charged in one step. `earlier` and `save` may be the same buffer.
void TEXT_OVER_SAVED_BOX(const void* earlier, int16_t earlier_x, int16_t earlier_y, int16_t x1, int16_t y1,
                         int16_t x2, int16_t y2, void* save, std::string_view text, uint16_t spared);

// The driver's or font's number, or a negative GRAPHRESULT code for an unknown one.
int16_t REGISTERBGIDRIVER(const BGI_DRIVER* driver);
int16_t REGISTERBGIFONT(const STROKE_FONT* font);

// Test hook: the next INITGRAPH fails with this GRAPHRESULT (0 to clear).
void GRAPH_FAIL_NEXT_INIT(int16_t code);
// Graphics library defaults, graphics off (part of MACHINE_RESET).
void GRAPH_RESET();
