#pragma once
// Results as JSON Lines: one object a game, with the options it was played
// with, so that a results file says by itself what it holds and the report can
// replay any of its games.
#include <cstdint>
#include <string>
#include <vector>

#include "lab/lab_game.h"

// The options as they are written in every result (a compact JSON object).
std::string OPTIONS_JSON(const LAB_OPTIONS& options);
// One result line, without its line end.
std::string RESULT_LINE(const LAB_OPTIONS& options, const LAB_RESULT& result);

struct LAB_RECORD {
    std::string OPTIONS;   // OPTIONS_JSON of the options it was played with
    LAB_OPTIONS PLAYED_WITH;
    LAB_RESULT RESULT;
    std::string LINE;      // the line as read
};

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

// Reads every line of a results file; damaged lines are listed in `problems`
// and left out. False when the file cannot be read at all.
bool READ_RESULTS_FILE(const std::string& path, std::vector<LAB_RECORD>& records,
                       std::vector<int64_t>& line_numbers, std::vector<RESULTS_FILE_PROBLEM>& problems);
