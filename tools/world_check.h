#pragma once
// How a world plays: seeded games of computer players with drawn
// characteristics, at every number of players, through the rules alone (the
// lab's games, lab/lab_game.h), beside the same games on World 1990. A world
// whose games stall at the round limit more often than World 1990's, or whose
// seats do not win their share, plays badly however sound its files are.
#include <cstdint>
#include <string>

struct WORLD_CHECK_PLAN {
    std::string WORLD;          // the world file
    int32_t GAMES = 100;        // at each number of players
    int32_t ROUND_LIMIT = 2000;
    uint32_t FIRST_SEED = 1;
};

// Plays the games and writes the report to `report`, its warnings in it too.
// False, with `error`, when the world cannot be played.
bool CHECK_WORLD(const WORLD_CHECK_PLAN& plan, std::string& report, int& warnings, std::string& error);
