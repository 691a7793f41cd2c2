#pragma once
// What the screen shows, as a person sees it: the text screen as UTF-8 lines
// and the whole display as RGB pixels or a PNG file.
#include <cstdint>
#include <string>
#include <vector>

// 25 lines of 80 characters, each ended by '\n'. In text mode the text memory;
// while graphics is on, the console text drawn on the graphics screen.
std::string TEXT_SNAPSHOT();
// One row, 1..25, without the line end.
std::string TEXT_ROW(int row);

// RGB value of a 6-bit EGA palette value.
uint32_t EGA_RGB(uint8_t palette_value);
// The display as 640x350 0xRRGGBB pixels: the framebuffer through the palette in
// graphics mode, the text cells in the 8x14 font in text mode (no cursor, no pointer).
void RENDER_SCREEN(std::vector<uint32_t>& pixels);
// Writes RGB pixels as a PNG; false on failure.
bool WRITE_PNG(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
bool WRITE_PNG_SNAPSHOT(const std::string& path);
bool WRITE_TEXT_SNAPSHOT(const std::string& path);
