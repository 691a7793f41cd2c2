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
