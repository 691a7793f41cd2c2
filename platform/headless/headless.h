#pragma once
// The headless backend: input comes from a script, time never waits, and
// snapshots of the screen are written on request. The script language is
// described in docs/headless-scripts.md.
#include <memory>
#include <string>

#include "platform/frontend/script_player.h"
#include "platform/machine/machine.h"

struct HEADLESS_OPTIONS {
    std::string SCRIPT_PATH;
    std::string FINAL_TEXT;  // written when the script is used up and the program waits
    std::string FINAL_PNG;
};

// Exit status when the script is used up while the program waits for input.
constexpr int HEADLESS_SCRIPT_DONE = 3;
// Exit status for a script that cannot be read or has a malformed line.
constexpr int HEADLESS_SCRIPT_ERROR = 2;
// Exit status when a game of a headless run is still going at the run's round
// limit (the program's --round-limit).
constexpr int HEADLESS_ROUND_LIMIT = 4;

// Ends a headless run now, as a used-up script ends it: the final snapshots are
// written and the process ends with `status`; the program's exit handlers do
// not run. With another backend the process just ends with `status`.
[[noreturn]] void END_HEADLESS_RUN(int status);

// Reads and checks a script, and sets the seeds it records (its seed line as
// --seed would, its clock-seed lines for RANDOMIZE to hand back). On failure
// returns null and sets `error` to a one-line message naming the line; a
// journal of another version of the program is refused the same way.
std::unique_ptr<SCRIPT_PLAYER> READ_SCRIPT(const std::string& path, std::string& error);
std::unique_ptr<SCRIPT_PLAYER> READ_SCRIPT_TEXT(const std::string& text, const std::string& name, std::string& error);

// Reads and checks the script; on failure returns null and sets `error` to a
// one-line message naming the line.
std::unique_ptr<BACKEND> MAKE_HEADLESS_BACKEND(const HEADLESS_OPTIONS& options, std::string& error);
// A headless backend playing a script already read.
std::unique_ptr<BACKEND> MAKE_HEADLESS_BACKEND_FOR(std::shared_ptr<SCRIPT_PLAYER> script, const HEADLESS_OPTIONS& options);
// A headless backend fed from script text (for tests).
std::unique_ptr<BACKEND> MAKE_HEADLESS_BACKEND_FROM_TEXT(const std::string& script,
                                                         const HEADLESS_OPTIONS& options,
                                                         std::string& error);
