#pragma once
// The screen kit: framed text screens, lines and boxes, the cursor shape and
// the screen stack, writing the text memory directly where it must.
#include <array>
#include <cstdint>
#include <string>

#include "platform/libraries/dos.h"

// One cell of the text memory: the character (code page 437), then its attribute.
struct SCREENLOC {
    uint8_t CHARACTER;
    uint8_t ATTRIBUTE;
};
// Rows and columns count from 1 on the screen; these arrays count from 0, so
// the cell of row r, column c is SCREEN[r - 1][c - 1], as in the text memory.
using SCREENLINE = std::array<SCREENLOC, 80>;
using SCREEN = std::array<SCREENLINE, 25>;
using SCREEN_PTR = SCREEN*;
static_assert(sizeof(SCREEN) == 4000, "a screen is the 4,000 bytes of the text memory");

struct SCREEN_STACK_TYPE {
    SCREEN SCREEN_SAVE;
    SCREEN_STACK_TYPE* NEXT;
};
using SCREEN_STACK_PTR = SCREEN_STACK_TYPE*;

extern bool COLOUR_SCREEN;
extern SCREEN_PTR COLOUR;
extern SCREEN_PTR MONOCHROME;
extern SCREEN_PTR WHICH_SCREEN;
extern SCREEN_STACK_PTR SCREEN_STACK;

// The help system's globals live here (the help screen is drawn with the kit).
extern std::string HELP_FILE_NAME;
extern int8_t CURRENT_HELP;
extern DOS_TEXT HELP_FILE;

void CURSOR_CONTROL(uint8_t TOPLINE, uint8_t BOTTOMLINE);
void CURSOR_OFF();
void CURSOR_ON();
void DISPLAY_XY(int16_t X, int16_t Y, const std::string& S);
void SET_NORMAL();
void SINGLE_LINE(uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2);
void DOUBLE_LINE(uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2);
void RECT(const std::string& SIDES, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
void SCREEN_FRAME(const std::string& TITLE);
void LINE_IN_FRAME(int8_t LINE);
void CONNECT_SH(int16_t X, int16_t Y);
void F1_MESSAGE_OFF();
void PUSH_SCREEN();
void POP_SCREEN();

// For the help system, which is drawn with the kit; not for the rest of the game.
namespace SCRNOUT {
bool CHECK_COLOUR_SCREEN();
bool FILE_EXISTS(const std::string& FILENAME);
std::string FILLER(int16_t SIZE);
}  // namespace SCRNOUT

// Unit start-up.
void SCRNOUT_INIT();
