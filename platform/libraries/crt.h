#pragma once
// The text console: cursor-addressed output in the current colours, the keyboard,
// pauses and the speaker. In text mode output lands in the text memory; once
// graphics mode has been entered, output goes by the BIOS route and is drawn in
// 8x14 cells on the graphics screen while graphics is on.
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int16_t BW80 = 2;
constexpr int16_t C80 = 3;
constexpr int16_t MONO = 7;

// Background in the high nibble, foreground in the low. Bit 7 is the background's
// intensity (no blinking), so all 16 colours serve as backgrounds.
extern uint8_t TEXTATTR;

void GOTOXY(int16_t x, int16_t y);  // column 1..80, row 1..25; out-of-range calls are ignored
int16_t WHEREX();
int16_t WHEREY();
// Inline: the status panel sets its colours several times a turn.
inline void TEXTCOLOR(uint8_t colour) { TEXTATTR = static_cast<uint8_t>((TEXTATTR & 0xF0) | (colour & 0x0F)); }
inline void TEXTBACKGROUND(uint8_t colour) { TEXTATTR = static_cast<uint8_t>((TEXTATTR & 0x0F) | ((colour & 0x0F) << 4)); }
void CLRSCR();
void CLREOL();
// Sets a text mode (C80, BW80 or MONO): the screen is cleared in attribute 7, the
// cursor goes home and TEXTATTR back to 7.
void TEXTMODE(int16_t mode);

// Writing past column 80 wraps; writing past the last cell scrolls the screen up a row.
void WRITE(std::string_view text);
void WRITE(char c);
// A number as Pascal's Write(value:width) gives it: right-aligned in `width`
// columns, never cut.
void WRITE_NUM(int32_t value, int width = 0);
void WRITELN(std::string_view text = {});

// Waits for a key; an extended key arrives as 0 and then its scan code.
char READKEY();
// An input poll: true when READKEY would return at once.
bool KEYPRESSED();
// True when READKEY would return at once, without an input poll of its own: for
// a loop that has just read the mouse, which lets input in already, so that
// each pass takes in the input once.
bool KEY_WAITING();
void DELAY(uint16_t ms);
void SOUND(uint16_t hz);
void NOSOUND();

// --- For the platform layer
// The second code of an extended key is waiting for the next READKEY.
bool CONSOLE_CODE_PENDING();
// Every drawing on the graphics screen other than the console's tells it which
// pixel rows (inclusive) it may have reached: the text cells there are painted
// again when next written.
void CONSOLE_CELLS_OVERDRAWN(int top, int bottom);
// Between these two, console text on the graphics screen is recorded and charged
// as ever, but painted only at the end, and only in cells that then show other
// text than before: a status field cleared and written again as it was costs no
// painting. Only console output may come between them.
void CONSOLE_HOLD_PAINTING();
void CONSOLE_RELEASE_PAINTING();
// Several texts written in a row over one run of cells of the cursor's row, as a
// status field is, in one step on the graphics screen: `shown` is what they
// leave from the cursor on, `written` how many characters they write and
// `cursor_after` where the last of them leaves the cursor, counted from it.
// Charged as those writes are, then painted where the cells showed other text,
// as with painting held. False, with nothing done, in text mode, while painting
// is held, when `shown` holds a control character or would pass the row's end,
// or reach the screen's last cell: the texts are then to be written one by one.
bool CONSOLE_WRITE_FIELD(std::string_view shown, std::size_t written, std::size_t cursor_after);
// Console defaults: attribute 7, no code pending (part of MACHINE_RESET).
void CRT_RESET();
