#pragma once
// The map picture of a world made from a world text: drawn with the shared map
// drawing (tools/map_drawing.h) from the world now in the world tables, and
// checked for every property the game relies on.
#include <string>
#include <vector>

#include "tools/map_drawing.h"

// A property the picture cannot meet. REGION (1-based) or COAST (0-based index
// of the coast in the text) tells what it is about; -1 for none.
struct PICTURE_PROBLEM {
    int REGION = -1;
    int COAST = -1;
    std::string TEXT;
};

// Draws the picture. With no coasts the land is laid around the seed points.
// True when the picture holds: every seed point inside its own region, room
// for a figure of three digits around each first seed point, every region
// enclosed in black, neighbours on the picture exactly the linked regions
// (regions on different land, or apart, are joined by a dashed line across
// the sea), no probe colour.
bool DRAW_WORLD_PICTURE(const std::vector<std::vector<PLACE>>& coasts, PICTURE& pic,
                        std::vector<PICTURE_PROBLEM>& problems);

// A preview of the picture as a PNG, with each region's number drawn at its
// first seed point the way the game draws a figure.
bool WRITE_NUMBERED_PREVIEW(const std::string& path, const PICTURE& pic);

// The colour of a picture's colour number (0..15) as RGB, 0xRRGGBB, in the
// game's own palette.
uint32_t PICTURE_RGB(uint8_t colour);

// A picture painted by the world's author: a PNG 640 pixels wide, of the map
// area's 271 rows or the whole screen's 350 (rows 30 to 300 are taken). Black
// is an outline, the game's sea blue is sea, white is land; a region's own
// colour (`region_colour`, 0xRRGGBB per region 1..MAX_REG, -1 for none) is
// land of that region, which the picture then holds as white. `painted` gets
// the region painted at each pixel of the map area, 0 for none. Any other
// colour is a problem at the first pixel that has it.
bool READ_PAINTED_PICTURE(const std::string& path, const std::vector<int32_t>& region_colour, PICTURE& pic,
                          std::vector<int16_t>& painted, std::vector<PICTURE_PROBLEM>& problems);

// Checks a picture the tool did not draw. `problems` gets what the game relies
// on as it fills regions: every seed point inside its own region, and each
// region's fill closed in black (out of the sea, the other regions and the
// colours painted for them); false when one fails. `notes` gets what makes the
// picture easy to read: room for a figure of three digits at each first seed
// point, no land that no fill reaches, and neighbours exactly the linked
// regions, by a border or a dashed line across the sea that joins just the
// two. Every problem and note names the region and a pixel.
bool CHECK_PAINTED_PICTURE(const PICTURE& pic, const std::vector<int16_t>& painted,
                           std::vector<PICTURE_PROBLEM>& problems, std::vector<PICTURE_PROBLEM>& notes);

// The picture as a PNG of the map area (640 x 271), every pixel in the game's
// palette, so that reading it back gives the same picture.
bool PICTURE_PNG(const PICTURE& pic, std::vector<uint8_t>& png);

// The picture a map file's runs draw (docs/map-file.md); false, with the
// reason, for a file whose runs do not cover the map area.
bool DECODE_RUNS(const std::string& bytes, PICTURE& pic, std::string& why);
