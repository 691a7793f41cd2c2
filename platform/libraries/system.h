#pragma once
// The run-time library's services: the one random source, the exit-handler
// chain with the exit code, and run-time errors.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Random(n): 0..n-1 from a 32-bit linear congruential generator,
// seed := seed * 134775813 + 1 (mod 2^32), result := (seed * n) div 2^32.
// n <= 0 gives 0 without a draw.
int16_t RANDOM(int16_t n);
extern uint32_t RANDSEED;
// Seeds from the clock, or from the fixed seed when one is set (--seed N).
void RANDOMIZE();
void SET_FIXED_SEED(std::optional<uint32_t> seed);
std::optional<uint32_t> FIXED_SEED();
// A replay hands back, in order, the seeds the clock gave when the session was
// recorded: RANDOMIZE without a fixed seed takes the next one from the source
// (drawn when it is wanted, as the journal is read) before it asks the clock.
// The source gives nothing once they have run out; null for none.
using CLOCK_SEED_SOURCE = std::function<std::optional<uint32_t>()>;
void SET_CLOCK_SEED_SOURCE(CLOCK_SEED_SOURCE source);
// Told of every seed RANDOMIZE takes from the clock (or from the seeds above);
// the journal listens here. Null for none.
using SEED_LISTENER = void (*)(uint32_t seed);
void SET_SEED_LISTENER(SEED_LISTENER listener);

// Tests replace the source with a scripted one; an empty hook restores the generator.
using RANDOM_HOOK = std::function<int16_t(int16_t n)>;
void SET_RANDOM_HOOK(RANDOM_HOOK hook);

// Exit chain: HALT sets EXITCODE and runs EXITPROC repeatedly (each handler
// is taken off before it runs and may install the one it saved) until none is
// left, then tells the backend and ends the process.
using EXIT_PROC = void (*)();
extern EXIT_PROC EXITPROC;
extern int16_t EXITCODE;
[[noreturn]] void HALT(int16_t code = 0);
// A run-time error: reports "Runtime error N" on stderr after the exit chain.
[[noreturn]] void RUN_ERROR(int16_t code);
constexpr int16_t RUNTIME_DIVISION_BY_ZERO = 200;  // SIGFPE
constexpr int16_t RUNTIME_CRASH = 216;             // SIGSEGV, SIGBUS, SIGILL, SIGABRT
constexpr int16_t RUNTIME_UNCAUGHT = 217;          // an uncaught C++ exception
// Crash signals (on an alternate stack, so a stack overflow is caught too) and
// uncaught errors become run-time errors with the codes above.
void INSTALL_RUNTIME_ERROR_TRAPS();

// True while HALT or RUN_ERROR runs the exit chain.
bool EXIT_CHAIN_RUNNING();
// Ends the run at once from inside the exit chain, as if the chain had finished:
// the run-time error report, the backend's SHUTDOWN and the exit code follow.
[[noreturn]] void CUT_EXIT_CHAIN();
// Ends the process with this status, without the exit chain (or calls the halt
// hook). Backends use it when the run is over for reasons of their own.
[[noreturn]] void END_PROCESS(int status);

// Test hook: called by HALT after the exit chain instead of ending the process;
// the hook must not return (throwing is the usual way out).
using HALT_HOOK = std::function<void(int16_t code)>;
void SET_HALT_HOOK(HALT_HOOK hook);
