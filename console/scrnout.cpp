// The screen kit. Most output goes through the console in the current colours;
// the bottom-right corner of a box, the junctions of a rule and the screen
// stack work on the text memory itself.
#include "console/scrnout.h"

#include <cstring>
#include <new>

#include "platform/libraries/crt.h"
#include "platform/machine/machine.h"
#include "platform/machine/video_bios.h"

bool COLOUR_SCREEN = true;
SCREEN_PTR COLOUR = nullptr;
SCREEN_PTR MONOCHROME = nullptr;
SCREEN_PTR WHICH_SCREEN = nullptr;
SCREEN_STACK_PTR SCREEN_STACK = nullptr;

std::string HELP_FILE_NAME;
int8_t CURRENT_HELP = 0;
DOS_TEXT HELP_FILE;

namespace {

constexpr uint8_t SINGLE_VERTICAL = 179;    // │
constexpr uint8_t SINGLE_HORIZONTAL = 196;  // ─
constexpr uint8_t DOUBLE_VERTICAL = 186;    // ║
constexpr uint8_t DOUBLE_HORIZONTAL = 205;  // ═

// Corner characters by the styles of the two sides that meet:
// [horizontal side double][vertical side double].
constexpr uint8_t TOP_LEFT[2][2] = {{218, 214}, {213, 201}};      // ┌ ╓ / ╒ ╔
constexpr uint8_t TOP_RIGHT[2][2] = {{191, 183}, {184, 187}};     // ┐ ╖ / ╕ ╗
constexpr uint8_t BOTTOM_LEFT[2][2] = {{192, 211}, {212, 200}};   // └ ╙ / ╘ ╚
constexpr uint8_t BOTTOM_RIGHT[2][2] = {{217, 189}, {190, 188}};  // ┘ ╜ / ╛ ╝

// What a rule's end turns a frame side into.
struct JUNCTION {
    uint8_t FROM, TO;
};
constexpr JUNCTION LEFT_JUNCTIONS[] = {
    {179, 195},  // │ → ├
    {186, 199},  // ║ → ╟
    {180, 197},  // ┤ → ┼
    {182, 215},  // ╢ → ╫
};
constexpr JUNCTION RIGHT_JUNCTIONS[] = {
    {179, 180},  // │ → ┤
    {186, 182},  // ║ → ╢
    {195, 197},  // ├ → ┼
    {199, 215},  // ╟ → ╫
};

SCREENLOC& CELL(int16_t X, int16_t Y) { return (*WHICH_SCREEN)[Y - 1][X - 1]; }

void JOIN(SCREENLOC& cell, const JUNCTION (&table)[4]) {
    for (const JUNCTION& j : table) {
        if (cell.CHARACTER == j.FROM) {
            cell.CHARACTER = j.TO;
            return;
        }
    }
}

void DRAW_LINE(uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2, uint8_t vertical, uint8_t horizontal) {
    if (X1 == X2) {
        for (int y = Y1; y <= Y2; ++y) DISPLAY_XY(X1, static_cast<int16_t>(y), std::string(1, static_cast<char>(vertical)));
    } else {
        for (int x = X1; x <= X2; ++x) DISPLAY_XY(static_cast<int16_t>(x), Y1, std::string(1, static_cast<char>(horizontal)));
    }
}

void SIDE_LINE(bool double_side, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    auto b = [](int16_t v) { return static_cast<uint8_t>(v); };
    if (double_side) DOUBLE_LINE(b(X1), b(Y1), b(X2), b(Y2));
    else SINGLE_LINE(b(X1), b(Y1), b(X2), b(Y2));
}

void PUT_CHAR(int16_t X, int16_t Y, uint8_t c) { DISPLAY_XY(X, Y, std::string(1, static_cast<char>(c))); }

}  // namespace

namespace SCRNOUT {

// Modes 1, 3 and 4 count as colour; every other mode, the colour modes 0 and 2
// among them, is taken for the monochrome adapter.
bool CHECK_COLOUR_SCREEN() {
    REGISTERS regs;
    regs.AX = 0x0F00;
    INTR(0x10, regs);
    uint8_t mode = static_cast<uint8_t>(regs.AX & 0xFF);
    return mode == 1 || mode == 3 || mode == 4;
}

// Opened for reading only: every caller only reads the file it asks about, so
// a read-only one (an installed game, a CD) counts as present.
bool FILE_EXISTS(const std::string& FILENAME) {
    if (FILENAME.empty()) return false;
    DOS_FILE f;
    ASSIGN(f, FILENAME);
    const uint8_t mode = FILEMODE;
    FILEMODE = 0;
    RESET(f, 128);
    FILEMODE = mode;
    bool opened = IORESULT() == 0;
    if (opened) {
        CLOSE(f);
        IORESULT();
    }
    return opened;
}

std::string FILLER(int16_t SIZE) {
    if (SIZE < 0) SIZE = 0;
    if (SIZE > 255) SIZE = 255;
    return std::string(static_cast<std::size_t>(SIZE), ' ');
}

}  // namespace SCRNOUT

void CURSOR_CONTROL(uint8_t TOPLINE, uint8_t BOTTOMLINE) {
    REGISTERS regs;
    regs.AX = 0x0100;
    regs.CX = static_cast<uint16_t>((TOPLINE << 8) | BOTTOMLINE);
    INTR(0x10, regs);
}

// Start line 48 has bit 5 set, which the adapter takes as "no cursor".
void CURSOR_OFF() { CURSOR_CONTROL(48, 0); }

void CURSOR_ON() {
    if (COLOUR_SCREEN) CURSOR_CONTROL(6, 7);
    else CURSOR_CONTROL(12, 13);
}

void DISPLAY_XY(int16_t X, int16_t Y, const std::string& S) {
    GOTOXY(X, Y);
    WRITE(S);
}

void SET_NORMAL() {
    TEXTBACKGROUND(0);
    TEXTCOLOR(15);
}

void SINGLE_LINE(uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2) {
    DRAW_LINE(X1, Y1, X2, Y2, SINGLE_VERTICAL, SINGLE_HORIZONTAL);
}

void DOUBLE_LINE(uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2) {
    DRAW_LINE(X1, Y1, X2, Y2, DOUBLE_VERTICAL, DOUBLE_HORIZONTAL);
}

void RECT(const std::string& SIDES, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    if (SIDES.size() != 4) return;
    const bool top = SIDES[0] == 'D', right = SIDES[1] == 'D';
    const bool bottom = SIDES[2] == 'D', left = SIDES[3] == 'D';

    SIDE_LINE(top, X1 + 1, Y1, X2 - 1, Y1);
    PUT_CHAR(X1, Y1, TOP_LEFT[top][left]);
    SIDE_LINE(left, X1, Y1 + 1, X1, Y2 - 1);

    PUT_CHAR(X2, Y1, TOP_RIGHT[top][right]);
    SIDE_LINE(right, X2, Y1 + 1, X2, Y2 - 1);

    SIDE_LINE(bottom, X1 + 1, Y2, X2 - 1, Y2);
    PUT_CHAR(X1, Y2, BOTTOM_LEFT[bottom][left]);

    // Written into the text memory, so a box ending in the last cell of the
    // screen does not make the console scroll; the cell keeps its attribute.
    if (X2 >= 1 && X2 <= 80 && Y2 >= 1 && Y2 <= 25) {
        CELL(X2, Y2).CHARACTER = BOTTOM_RIGHT[bottom][right];
        MACHINE_CHANGED();
    }
}

namespace {
constexpr std::size_t MAX_TITLE = 75;  // with its blanks, columns 2 to 78
}  // namespace

void SCREEN_FRAME(const std::string& TITLE) {
    CLRSCR();
    RECT("DDDD", 1, 1, 80, 24);
    // The title sits on the frame's top side between its corners: a longer one (a
    // world's name may run to 255 characters) is cut there rather than running
    // over a corner and on into the rows below.
    // Built by appending: GCC 12 warns falsely of an overlapping copy in " " + ...
    std::string padded(1, ' ');
    padded.append(TITLE, 0, MAX_TITLE);
    padded += ' ';
    DISPLAY_XY(static_cast<int16_t>(40 - static_cast<int16_t>(padded.size()) / 2), 1, padded);
    LINE_IN_FRAME(2);
}

void LINE_IN_FRAME(int8_t LINE) {
    if (LINE < 1 || LINE > 25) return;
    CONNECT_SH(5, LINE);
}

void CONNECT_SH(int16_t X, int16_t Y) {
    if (X < 1 || X > 80 || Y < 1 || Y > 25) return;
    int16_t left = X;
    while (CELL(left, Y).CHARACTER == ' ' && left > 1) --left;
    int16_t right = X;
    while (CELL(right, Y).CHARACTER == ' ' && right < 80) ++right;
    JOIN(CELL(left, Y), LEFT_JUNCTIONS);
    JOIN(CELL(right, Y), RIGHT_JUNCTIONS);
    MACHINE_CHANGED();
    // Left as the line drawer has it: a gap of one cell gets the vertical character.
    SINGLE_LINE(static_cast<uint8_t>(left + 1), static_cast<uint8_t>(Y), static_cast<uint8_t>(right - 1),
                static_cast<uint8_t>(Y));
}

void F1_MESSAGE_OFF() { DISPLAY_XY(68, 24, std::string(11, static_cast<char>(DOUBLE_HORIZONTAL))); }

// The help screen is the only user and pushes once; should no memory be had
// the push is skipped, and the matching pop then finds nothing to restore.
void PUSH_SCREEN() {
    SCREEN_STACK_PTR element = new (std::nothrow) SCREEN_STACK_TYPE;
    if (element == nullptr) return;
    std::memcpy(&element->SCREEN_SAVE, WHICH_SCREEN, sizeof(SCREEN));
    element->NEXT = SCREEN_STACK;
    SCREEN_STACK = element;
}

void POP_SCREEN() {
    if (SCREEN_STACK == nullptr) return;
    SCREEN_STACK_PTR top = SCREEN_STACK;
    std::memcpy(WHICH_SCREEN, &top->SCREEN_SAVE, sizeof(SCREEN));
    MACHINE_CHANGED();
    SCREEN_STACK = top->NEXT;
    delete top;
}

void SCRNOUT_INIT() {
    HELP_FILE_NAME.clear();
    CURRENT_HELP = 0;
    COLOUR = reinterpret_cast<SCREEN_PTR>(TEXT_SEGMENT(COLOUR_TEXT_SEGMENT));
    MONOCHROME = reinterpret_cast<SCREEN_PTR>(TEXT_SEGMENT(MONO_TEXT_SEGMENT));
    COLOUR_SCREEN = SCRNOUT::CHECK_COLOUR_SCREEN();
    WHICH_SCREEN = COLOUR_SCREEN ? COLOUR : MONOCHROME;
    while (SCREEN_STACK != nullptr) {
        SCREEN_STACK_PTR next = SCREEN_STACK->NEXT;
        delete SCREEN_STACK;
        SCREEN_STACK = next;
    }
}
