#pragma once
// Results as JSON Lines: one object a game, with the options it was played
// with, so that a results file says by itself what it holds and the report can
// replay any of its games.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lab/lab_game.h"

// The options as they are written in every result (a compact JSON object).
std::string OPTIONS_JSON(const LAB_OPTIONS& options);
// One result line, without its line end.
std::string RESULT_LINE(const LAB_OPTIONS& options, const LAB_RESULT& result);

// A style as "attack,placement,initial,retreat".
std::string STYLE_TEXT(const LAB_STYLE& style);

// The program that plays a result line: its version and the commit it was built from.
std::string PROGRAM_VERSION();
std::string PROGRAM_BUILD();

struct LAB_RECORD {
    std::string OPTIONS;   // OPTIONS_JSON of the options it was played with
    LAB_OPTIONS PLAYED_WITH;
    LAB_RESULT RESULT;
    std::string LINE;      // the line as read
    // Provenance; a line written before the lab wrote it has "unknown" in its place.
    std::string VERSION, BUILD;
    LAB_WORLD_STAMP WORLD;
};

// What a report may pool: results of one program, one world and one set of
// options (the world's file name aside: the same bytes are the same world).
// Each field as a name and a compact JSON value.
std::vector<std::pair<std::string, std::string>> GROUP_FIELDS(const LAB_RECORD& record);

// A result line nests four deep and takes a few hundred bytes; a line nested
// deeper than this, or longer, is damaged.
constexpr int MAX_RESULT_DEPTH = 64;
constexpr std::size_t MAX_RESULT_LINE = 1 << 20;

// Reads one line; false with a short reason when it is not a whole, sound result.
bool PARSE_RESULT_LINE(const std::string& line, LAB_RECORD& record, std::string& reason);

struct RESULTS_FILE_PROBLEM {
    std::string FILE;
    int64_t LINE = 0;
    std::string REASON;
};

// Reads a results file line by line, handing each sound result to `each` with
// its line number; damaged lines go to `problem`. False when the file cannot be
// read at all.
bool FOR_EACH_RESULT(const std::string& path, const std::function<void(LAB_RECORD&, int64_t line)>& each,
                     const std::function<void(const RESULTS_FILE_PROBLEM&)>& problem);

// Reads every line of a results file; damaged lines are listed in `problems`
// and left out. False when the file cannot be read at all.
bool READ_RESULTS_FILE(const std::string& path, std::vector<LAB_RECORD>& records,
                       std::vector<int64_t>& line_numbers, std::vector<RESULTS_FILE_PROBLEM>& problems);
