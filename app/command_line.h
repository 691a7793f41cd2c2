#pragma once
// The program's command line: one table of options (add an option to
// ADD_PROGRAM_OPTIONS and it is parsed, listed by --help and checked), and the
// settings it may override for this run.
#include <cstdint>
#include <optional>
#include <string>

#include "app/settings.h"

// A headless run's round limit unless --round-limit says otherwise, and its
// largest value (the lab's, well below the round counter's end at 32767).
constexpr int32_t DEFAULT_ROUND_LIMIT = 2000;
constexpr int32_t MAX_ROUND_LIMIT = 30000;

struct PROGRAM_OPTIONS {
    bool HEADLESS = false;
    std::string SCRIPT_PATH, FINAL_TEXT, FINAL_PNG;
    std::optional<uint32_t> SEED;
    std::string TRACE_PATH;
    std::string GAME_FOLDER;    // --dir: play in this folder
    std::string DATA_FOLDER;    // --data: the shipped data files
    std::string SETTINGS_FILE;  // --config: instead of the player's own
    std::string RECORD_PATH;    // --record: write the session's journal here
    std::string REPLAY_PATH;    // --replay: play this journal in the window
    // --round-limit: a headless run ends once a game is still going after this
    // round, so that a game that cannot end does not play (and trace) for ever.
    int32_t ROUND_LIMIT = DEFAULT_ROUND_LIMIT;
    // --challenger: the players the challenger plays in every new game (bit p for player p).
    uint16_t CHALLENGERS = 0;
    // Settings given on the command line, overriding the remembered ones for this run.
    std::optional<int> SPEED;
    std::optional<bool> FULLSCREEN;
    std::optional<bool> MOUSE;
    std::optional<bool> COMFORT;  // --comfort, --vanilla
    std::optional<bool> HIGH_CONTRAST;
};

// "velmoria 2.0.0 (V 2.00 : November 1990)".
std::string VERSION_TEXT();

enum class PARSE_RESULT { RUN, DONE, BAD };
// Parses the arguments. DONE: --help or --version was answered on `out`;
// BAD: a one-line message naming the fault and pointing at --help is in `message`.
PARSE_RESULT PARSE_COMMAND_LINE(int argc, const char* const* argv, PROGRAM_OPTIONS& options,
                                std::string& out, std::string& message);
// The remembered settings with this run's command-line overrides applied.
SETTINGS WITH_OVERRIDES(SETTINGS settings, const PROGRAM_OPTIONS& options);
// What to remember when a run ends: the state it ended in, except that a setting
// the command line overrode and that play left as given keeps its remembered value.
SETTINGS SETTINGS_TO_KEEP(const SETTINGS& remembered, const SETTINGS& final_state, const PROGRAM_OPTIONS& options);
