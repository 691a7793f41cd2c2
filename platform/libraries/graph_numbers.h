#pragma once
// The graphics library's numbers and the types its callers name: drivers and
// modes, GRAPHRESULT codes, fonts, directions, fill patterns, put operations,
// and the driver and fonts linked into the program.
// graph.h gives them to its callers; the library's own parts below it read
// them here.
#include <cstdint>

// Drivers and modes
constexpr int16_t DETECT = 0;
constexpr int16_t EGA = 3;
constexpr int16_t EGAHI = 1;  // 640x350, 16 colours

// GRAPHRESULT codes
constexpr int16_t GROK = 0;
constexpr int16_t GRNOINITGRAPH = -1;
constexpr int16_t GRNOTDETECTED = -2;
constexpr int16_t GRFILENOTFOUND = -3;
constexpr int16_t GRINVALIDDRIVER = -4;
constexpr int16_t GRNOLOADMEM = -5;
constexpr int16_t GRFONTNOTFOUND = -8;
constexpr int16_t GRINVALIDMODE = -10;
constexpr int16_t GRERROR = -11;
constexpr int16_t GRINVALIDFONT = -13;
constexpr int16_t GRINVALIDFONTNUM = -14;

// Fonts, direction, fill pattern, put operation
constexpr uint16_t DEFAULTFONT = 0;
constexpr uint16_t TRIPLEXFONT = 1;
constexpr uint16_t SMALLFONT = 2;
constexpr uint16_t SANSSERIFFONT = 3;
constexpr uint16_t GOTHICFONT = 4;
constexpr uint16_t HORIZDIR = 0;
constexpr uint16_t VERTDIR = 1;
constexpr uint16_t EMPTYFILL = 0;  // the background colour, 0
constexpr uint16_t SOLIDFILL = 1;
constexpr uint16_t USERFILL = 12;   // patterns 2..12 are painted solid
constexpr uint16_t NORMALPUT = 0;  // copy
constexpr uint16_t XORPUT = 1;
constexpr uint16_t ORPUT = 2;
constexpr uint16_t ANDPUT = 3;
constexpr uint16_t NOTPUT = 4;

// A driver or font linked into the program, for REGISTERBGIDRIVER / REGISTERBGIFONT.
struct BGI_DRIVER {
    const char* NAME;
    int16_t NUMBER;
};
struct STROKE_FONT;  // a stroked font's glyphs; defined with the font data

// Linked in: the driver and the four stroked fonts, ready for registration.
extern const BGI_DRIVER EGAVGA_DRIVER;
extern const STROKE_FONT TRIPLEX_FONT;
extern const STROKE_FONT SMALL_FONT;
extern const STROKE_FONT SANSSERIF_FONT;
extern const STROKE_FONT GOTHIC_FONT;
