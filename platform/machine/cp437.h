#pragma once
// Code page 437, the character set of the PC's text screen and of every text
// the game stores, and its mapping to Unicode.
#include <cstdint>
#include <string>
#include <string_view>

extern const char32_t CP437_TO_UNICODE[256];
std::string CP437_TO_UTF8(std::string_view cp437);
// Characters with no code page 437 form become '?'.
std::string UTF8_TO_CP437(std::string_view utf8);
void APPEND_UTF8(std::string& out, char32_t c);
