// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "console/scrnout.h"
#include "platform/crt.h"

std::string HELP_FILE_NAME;
int16_t CURRENT_HELP = 0;
void CURSOR_CONTROL(uint8_t, uint8_t) {}
void CURSOR_OFF() {}
void CURSOR_ON() {}
void DISPLAY_XY(int16_t X, int16_t Y, const std::string& S) { GOTOXY(X, Y); WRITE(S); }
void SET_NORMAL() { TEXTBACKGROUND(0); TEXTCOLOR(15); }
void SCREEN_FRAME(const std::string& TITLE) { CLRSCR(); DISPLAY_XY(static_cast<int16_t>(40 - (TITLE.size() + 2) / 2), 1, " " + TITLE + " "); }
void LINE_IN_FRAME(int8_t) {}
void PUSH_SCREEN() {}
void POP_SCREEN() {}
void SCRNOUT_INIT() { HELP_FILE_NAME.clear(); CURRENT_HELP = 0; }
