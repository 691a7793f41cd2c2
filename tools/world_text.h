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
};

// Reads a world text (UTF-8). Every problem found is added to `problems`, in
// the order of the lines; the result is only meaningful when there is none.
WORLD_TEXT PARSE_WORLD_TEXT(const std::string& text, std::vector<WORLD_PROBLEM>& problems);

// The text of a world record: continents in order, each followed by its
// regions. Fails (false, with the reason in `problem`) when the record is no
// playable world or two of its regions share a name, since links name regions.
bool WRITE_WORLD_TEXT(const MAP_DEFINITION_RECORD& world, const std::string& origin, std::string& text,
                      std::string& problem);
