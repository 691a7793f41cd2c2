// The title unit: the driver and fonts linked into the program, and the title screen.
#include "display/title.h"

#include <cstdio>

#include "console/field_keys.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/stroke_fonts.h"
#include "platform/libraries/system.h"

namespace {

// The fonts in the order they are registered, under the names a failure reports.
struct LINKED_FONT_ROW {
    const STROKE_FONT* FONT;
    const char* NAME;
};
const LINKED_FONT_ROW LINKED_FONTS[] = {
    {&GOTHIC_FONT,    "Gothic"},
    {&SANSSERIF_FONT, "SansSerif"},
    {&SMALL_FONT,     "Small"},
    {&TRIPLEX_FONT,   "Triplex"},
};


[[noreturn]] void ABORT_WITH(const std::string& MSG, int16_t error) {
    std::string line = MSG + ": " + GRAPHERRORMSG(error);
    WRITELN(line);
    // The window closes as the program ends, taking the console with it; the
    // terminal that started the program keeps the reason.
    std::fprintf(stderr, "%s\n", line.c_str());
    HALT(1);
}

// A text placed centred on the screen, `lines_up` of its own heights above the bottom.
void CENTRED_LINE(const std::string& STR, int16_t lines_up) {
    int16_t x = static_cast<int16_t>(GETMAXX() / 2 - TEXTWIDTH(STR) / 2);
    int16_t y = static_cast<int16_t>(GETMAXY() - lines_up * TEXTHEIGHT(STR));
    OUTTEXTXY(x, y, STR);
}

}  // namespace

void ABORT(const std::string& MSG) { ABORT_WITH(MSG, GRAPHRESULT()); }

void REGISTER_DRIVERS() {
    if (REGISTERBGIDRIVER(&EGAVGA_DRIVER) < 0) ABORT("EGA/VGA");
    for (const LINKED_FONT_ROW& row : LINKED_FONTS)
        if (REGISTERBGIFONT(row.FONT) < 0) ABORT(row.NAME);
}

bool TITLE_SCREEN(const std::string& TITLE, const std::string& VERSION) {
    int16_t GRAPHDEVICE = EGA;
    int16_t GRAPHMODE = EGAHI;
    INITGRAPH(GRAPHDEVICE, GRAPHMODE, "");
    int16_t result = GRAPHRESULT();
    if (result != GROK) {
        // Without graphics there is no map screen and so no game: say so now,
        // as the map screen would, rather than after the setup form.
        if (GETGRAPHMODE() != GRNOINITGRAPH) CLOSEGRAPH();
        ABORT_WITH("Fatal error while entering EGA graphics mode", result);
    }

    SETCOLOR(14);
    int16_t SIZE = 10;
    for (;;) {
        SETTEXTSTYLE(SANSSERIFFONT, HORIZDIR, SIZE);
        if (TEXTWIDTH(TITLE) < GETMAXX() || SIZE == 1) break;
        --SIZE;
    }
    int16_t WIDTH = static_cast<int16_t>(TEXTWIDTH(TITLE));
    int16_t HEIGHT = static_cast<int16_t>(TEXTHEIGHT(TITLE) + 10);
    int16_t START_X = static_cast<int16_t>((GETMAXX() - WIDTH) / 2);
    int16_t START_Y = static_cast<int16_t>(GETMAXY() / 4);
    LINE(START_X, START_Y + HEIGHT, START_X + WIDTH, START_Y + HEIGHT);
    OUTTEXTXY(START_X, START_Y, TITLE);

    SETTEXTSTYLE(SMALLFONT, HORIZDIR, 5);
    SETCOLOR(9);
    START_X = static_cast<int16_t>(START_X + WIDTH - TEXTWIDTH(VERSION));
    START_Y = static_cast<int16_t>(START_Y + HEIGHT + 10);
    OUTTEXTXY(START_X, START_Y, VERSION);
    CENTRED_LINE("Press [ESC] to quit", 4);
    CENTRED_LINE("or any other key to continue", 2);

    char KEY2 = 0;
    char KEY1 = READKEY();
    if (KEYPRESSED()) KEY2 = READKEY();
    bool go_on = !(KEY1 == ESC && KEY2 == 0);
    CLOSEGRAPH();
    return go_on;
}

void TITLE_INIT() { REGISTER_DRIVERS(); }
