#pragma once
// World texts: a world written by hand as lines of "key: value", read into a
// world record, and a world record written back as such a text. The format is
// described, with an example, in docs/making-worlds.md.
#include <string>
#include <vector>

#include "game/world_file.h"
#include "tools/map_drawing.h"

// What is wrong with a world text, and where: LINE is 1-based, 0 for the whole file.
struct WORLD_PROBLEM {
    int LINE;
    std::string TEXT;
};

// A world read from its text: the record, the coastlines (screen pixels), and
// the lines that gave each region, continent and coast, for later messages.
struct WORLD_TEXT {
    MAP_DEFINITION_RECORD WORLD;
    std::vector<std::vector<PLACE>> COASTS;
    ARRAY_1<int, ABS_MAX_REG> REGION_LINE{};
    ARRAY_1<int, ABS_MAX_CONT> CONTINENT_LINE{};
    std::vector<int> COAST_LINE;
    int WORLD_LINE = 0, MAP_LINE = 0;
    // The author's own picture, as the text names it (relative to the text),
    // and each region's colour in it, 0xRRGGBB, -1 for none.
    std::string PICTURE;
    int PICTURE_LINE = 0;
    ARRAY_1<int32_t, ABS_MAX_REG> REGION_COLOUR{};
};

// Puts problems in the order of their lines, those about the whole file last:
// a fault on a line is most often what the whole file's fault comes from.
void SORT_PROBLEMS(std::vector<WORLD_PROBLEM>& problems);

// Reads a world text (UTF-8). Every problem found is added to `problems`, in
// the order of the lines; the result is only meaningful when there is none.
WORLD_TEXT PARSE_WORLD_TEXT(const std::string& text, std::vector<WORLD_PROBLEM>& problems);

// The regions of each part of the world that links join, by number, the part
// of region 1 first: one part for a world where every region can be reached.
std::vector<std::vector<int>> LINKED_PARTS(const MAP_DEFINITION_RECORD& world);

// The text of a world record: continents in order, each followed by its
// regions. Fails (false, with the reason in `problem`) when the record is no
// playable world or two of its regions share a name, since links name regions.
// `picture`, when not empty, is written as the text's picture.
bool WRITE_WORLD_TEXT(const MAP_DEFINITION_RECORD& world, const std::string& origin, std::string& text,
                      std::string& problem, const std::string& picture = "");
