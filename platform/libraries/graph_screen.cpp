// The graphics library on the machine's EGA 640x350 16-colour framebuffer: the
// mode, its state and results, the colour and the palette, the whole screen.
#include "platform/libraries/graph_state.h"

#include <string>

#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"
#include "platform/machine/machine.h"

using namespace graph_detail;

// Switches the machine between text and 16-colour graphics and keeps the drawing state that the
// other graph parts read. INITGRAPH settles on an error or a mode first, and touches the machine
// only when there is no error. Failures are left in state.result, where GRAPHRESULT picks them up.
// CLEARDEVICE and SETPALETTE do nothing but set that result while graphics is off, whereas
// SETCOLOR works at any time, though a successful INITGRAPH puts the colour back to 15.
const BGI_DRIVER EGAVGA_DRIVER = {"EGAVGA", EGA};

namespace {

constexpr int16_t MAX_DRIVER_NUMBER = 10;  // the drivers a BGI program may name

void restore_defaults() {
    state.colour = 15;
    state.fill_pattern = SOLIDFILL;
    state.fill_colour = 15;
    state.font = DEFAULTFONT;
    state.direction = HORIZDIR;
    state.char_size = 1;
    // The scale used for measuring text is held outside state, so it must be worked out again once
    // font and size are set.
    NOTE_TEXT_STYLE();
}

const RESET_WITH_MACHINE reset_with_machine{RESET_STEP::GRAPHICS, GRAPH_RESET};

}  // namespace

GRAPH_STATE graph_detail::state;

void GRAPH_RESET() {
    // This also drops a pending forced failure, an unread result and the remembered PUTIMAGE box.
    state = GRAPH_STATE{};
    NOTE_TEXT_STYLE();
    MACHINE.GRAPHICS_ON = false;
}

void GRAPH_FAIL_NEXT_INIT(int16_t code) { state.fail_next_init = code; }

void INITGRAPH(int16_t& driver, int16_t& mode, std::string_view) {
    int16_t error = GROK;
    if (state.fail_next_init != GROK) {
        error = state.fail_next_init;
        // Cleared as it is used, so one forced failure spoils one call and the next runs normally.
        state.fail_next_init = GROK;
    } else if (driver == DETECT) {
        // Detection ignores the mode passed in and overwrites both arguments.
        driver = EGA;
        mode = EGAHI;
    } else if (driver < 0 || driver > MAX_DRIVER_NUMBER) {
        error = GRINVALIDDRIVER;
    } else if (driver != EGA) {
        error = GRNOTDETECTED;  // the card is an EGA
    } else if (mode != EGAHI) {
        error = GRINVALIDMODE;  // only the 640x350 16-colour mode is built in
    }
    if (error != GROK) {
        state.result = error;
        // The caller sees the code in its own variable too: driver 3 with mode 0 comes back as
        // -10, with the screen untouched.
        driver = error;
        return;
    }
    // A second INITGRAPH without CLOSEGRAPH must not save the graphics mode as the text mode to
    // return to.
    if (!MACHINE.GRAPHICS_ON) state.text_mode_before = MACHINE.VIDEO_MODE;
    MACHINE.GRAPHICS_ON = true;
    MACHINE.BIOS_ROUTE = true;
    MACHINE.VIDEO_MODE = VIDEO_MODE_EGA_HIGH;
    MACHINE.FRAMEBUFFER.fill(0);
    MACHINE.GRAPHICS_TEXT.fill(0);
    CONSOLE_CELLS_OVERDRAWN(0, SCREEN_HEIGHT - 1);
    MACHINE.PALETTE = DEFAULT_PALETTE;
    MACHINE.CURSOR_X = MACHINE.CURSOR_Y = 0;
    restore_defaults();
    state.result = GROK;
    MACHINE_CHARGE_WORK(WORK::MODE_SET);
    MACHINE_CHANGED();
}

void CLOSEGRAPH() {
    if (!MACHINE.GRAPHICS_ON) return;
    MACHINE_SET_TEXT_MODE(state.text_mode_before);
}

int16_t GRAPHRESULT() {
    int16_t r = state.result;
    // Reading clears the code, so a second call in a row gives GROK; callers must keep the value
    // if they need it twice.
    state.result = GROK;
    return r;
}

std::string GRAPHERRORMSG(int16_t code) {
    switch (code) {
        case GROK: return "No error";
        case GRNOINITGRAPH: return "Graphics not initialised (use INITGRAPH)";
        case GRNOTDETECTED: return "Graphics hardware not detected";
        case GRFILENOTFOUND: return "Device driver file not found";
        case GRINVALIDDRIVER: return "Invalid device driver";
        case GRNOLOADMEM: return "Not enough memory to load driver";
        case GRFONTNOTFOUND: return "Font file not found";
        case GRINVALIDMODE: return "Invalid graphics mode for selected driver";
        case GRERROR: return "Graphics error";
        case GRINVALIDFONT: return "Invalid font";
        case GRINVALIDFONTNUM: return "Invalid font number";
        default: return "Graphics error (" + std::to_string(code) + ")";
    }
}

int16_t GETGRAPHMODE() { return MACHINE.GRAPHICS_ON ? EGAHI : GRNOINITGRAPH; }
uint16_t GETMAXCOLOR() { return 15; }
int16_t GETMAXX() { return SCREEN_WIDTH - 1; }
int16_t GETMAXY() { return SCREEN_HEIGHT - 1; }

void SETCOLOR(uint16_t colour) { state.colour = colour & 0x0F; }
uint16_t GETCOLOR() { return state.colour; }

void CLEARDEVICE() {
    if (!graphics_on()) return;
    MACHINE.FRAMEBUFFER.fill(0);
    MACHINE.GRAPHICS_TEXT.fill(0);
    CONSOLE_CELLS_OVERDRAWN(0, SCREEN_HEIGHT - 1);
    MACHINE_CHARGE_WORK(WORK::CLEAR_DEVICE);
    MACHINE_CHANGED();
}

void SETPALETTE(uint16_t colour_number, int8_t value) {
    if (!graphics_on()) return;
    if (colour_number > 15) {
        state.result = GRERROR;
        return;
    }
    // The low six bits are kept, so -1 is stored as 63.
    MACHINE.PALETTE[colour_number] = static_cast<uint8_t>(value) & 0x3F;
    MACHINE_CHARGE_WORK(WORK::PALETTE);
    MACHINE_CHANGED();
}

int16_t REGISTERBGIDRIVER(const BGI_DRIVER* driver) {
    // Compared by address, so a copy with the same name and number is refused, and null is refused
    // before NUMBER is read.
    if (driver != &EGAVGA_DRIVER) {
        state.result = GRINVALIDDRIVER;
        return GRINVALIDDRIVER;
    }
    return driver->NUMBER;
}
