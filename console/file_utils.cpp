// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "console/file_utils.h"
#include "platform/crt.h"

bool FILENAME_OK(std::string&) { return false; }
void SHOW_FILES(const std::string&, const std::string&) {}
bool FILE_EXISTS(const std::string&) { return false; }
void WRITE_XY(int16_t X, int16_t Y, const std::string& MSG) { GOTOXY(X, Y); WRITE(MSG); }
std::string INT_STR(int32_t INT) { return std::to_string(INT); }
