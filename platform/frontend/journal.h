#pragma once
// The journal: every input the program takes (keys, mouse moves, presses and
// releases) written down as it arrives, with the input read it arrived at and
// the seeds the run used, as a headless script that replays the session
// exactly (docs/headless-scripts.md, "Journals").
#include <cstdint>
#include <string>
#include <string_view>

// The program version a journal names; a journal of another version is refused.
extern const std::string_view JOURNAL_PROGRAM_VERSION;
// The largest input read an `at` line may name.
constexpr uint64_t JOURNAL_MAX_READ = 4'294'967'295u;

// Starts a journal in `path` (written over) for the run about to start: its
// first lines name the version, the fixed seed if one is set, and whether the
// session plays with the mouse (the player's remembered choice or --keyboard). From here on
// every input the machine takes and every seed the clock gives is appended and
// flushed at once, so a crash or a kill loses at most the input being written.
// A run that ends through the process's normal exit closes the journal with a
// comment line saying so; a journal without it was cut short.
// False with a one-line reason when the file cannot be written.
// It names the comfort mode too, which decides what the prompts accept.
// And the players the challenger plays (bit p for player p), when there are any:
// a journal without them reads as a game of the four styles alone.
bool JOURNAL_START(const std::string& path, bool use_mouse, bool comfort, std::string& error,
                   uint16_t challengers = 0);
// The window was closed at the current input read; the program ends now.
void JOURNAL_NOTE_CLOSE();
// Stops writing the journal and closes it (a run's normal exit does this itself).
void JOURNAL_STOP();
// The words of a `key` line for a BIOS key word: its name, its character, or
// 0xSSCC where neither gives it back exactly.
std::string JOURNAL_KEY_NAME(uint16_t key_word);
