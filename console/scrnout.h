#pragma once
// The screen kit: framed text screens, lines and boxes, the cursor shape and
// the screen stack, writing the text memory directly where it must.
#include <cstdint>
#include <string>

extern std::string HELP_FILE_NAME;
extern int16_t CURRENT_HELP;

void CURSOR_CONTROL(uint8_t TOPLINE, uint8_t BOTTOMLINE);
void CURSOR_OFF();
void CURSOR_ON();
void DISPLAY_XY(int16_t X, int16_t Y, const std::string& S);
void SET_NORMAL();
void SCREEN_FRAME(const std::string& TITLE);
void LINE_IN_FRAME(int8_t LINE);
void PUSH_SCREEN();
void POP_SCREEN();
// Unit start-up.
void SCRNOUT_INIT();
