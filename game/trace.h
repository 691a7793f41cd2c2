#pragma once
// The turn trace: one line of plain integers after every turn, for comparing and
// replaying games (format in docs/turn-trace.md).
#include <cstdint>
#include <string>

// Starts writing the trace to `path`; false when the file cannot be created.
bool TRACE_OPEN(const std::string& path);
// Called by the turn cycle after every GAME_TURN; does nothing without a trace.
void TRACE_TURN(int16_t player);
// Lines are buffered; the platform's flush of open files at a wait for input and
// at the end of the run writes them out. TRACE_FLUSH writes them out now.
void TRACE_FLUSH();
void TRACE_CLOSE();
// The trace line of the present state after `player`'s turn, without its line end.
std::string TRACE_LINE(int16_t player);

// Tests and benchmarks follow a game turn by turn through the same tap: the
// watcher is called after every turn, after the line is written. nullptr for none.
using TURN_WATCHER = void (*)(int16_t player);
void SET_TURN_WATCHER(TURN_WATCHER watcher);
