// Placeholder until the turn trace is built.
#include "game/trace.h"

bool TRACE_OPEN(const std::string&) { return false; }
void TRACE_TURN(int16_t) {}
void TRACE_CLOSE() {}
