// The run-time library: the random source, the exit chain and run-time errors.
#include "platform/libraries/system.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include <unistd.h>

#include "platform/machine/machine.h"

uint32_t RANDSEED = 0;
EXIT_PROC EXITPROC = nullptr;
int16_t EXITCODE = 0;

namespace {

std::optional<uint32_t> fixed_seed;
CLOCK_SEED_SOURCE clock_seeds;  // the recorded seeds still to be handed out
SEED_LISTENER seed_listener = nullptr;
RANDOM_HOOK random_hook;
HALT_HOOK halt_hook;

bool chain_running = false;
bool error_report_due = false;   // a run-time error: report it once the chain is done
volatile std::sig_atomic_t in_crash = 0;

[[noreturn]] void finish() {
    chain_running = false;
    if (error_report_due) {
        error_report_due = false;
        std::fflush(stdout);
        std::fprintf(stderr, "Runtime error %d\n", EXITCODE);
    }
    CURRENT_BACKEND().SHUTDOWN(EXITCODE);
    END_PROCESS(EXITCODE);
}

[[noreturn]] void run_chain() {
    chain_running = true;
    // Each handler is taken off before it runs, so one that fails or halts again
    // does not run twice; it may put back the handler it saved.
    while (EXITPROC != nullptr) {
        EXIT_PROC proc = EXITPROC;
        EXITPROC = nullptr;
        proc();
    }
    finish();
}

#ifndef __EMSCRIPTEN__
void write_stderr(const char* text) {
    ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void crash_handler(int signal_number) {
    int16_t code = signal_number == SIGFPE ? RUNTIME_DIVISION_BY_ZERO : RUNTIME_CRASH;
    if (in_crash) {
        // A crash inside the exit chain of a crash: no second chance.
        write_stderr("Runtime error during the exit chain\n");
        std::_Exit(code);
    }
    in_crash = 1;
    RUN_ERROR(code);
}
#endif

void terminate_handler() {
    if (in_crash) std::_Exit(RUNTIME_UNCAUGHT);
    in_crash = 1;
    RUN_ERROR(RUNTIME_UNCAUGHT);
}

#ifndef __EMSCRIPTEN__
alignas(16) unsigned char alternate_stack[1 << 20];
#endif

}  // namespace

int16_t RANDOM(int16_t n) {
    if (n <= 0) return 0;
    if (random_hook) return random_hook(n);
    RANDSEED = RANDSEED * 134775813u + 1u;
    return static_cast<int16_t>((uint64_t{RANDSEED} * static_cast<uint64_t>(n)) >> 32);
}

void RANDOMIZE() {
    if (fixed_seed) {
        RANDSEED = *fixed_seed;
        return;
    }
    if (auto recorded = clock_seeds ? clock_seeds() : std::nullopt) {
        RANDSEED = *recorded;
    } else {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        uint64_t us = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        RANDSEED = static_cast<uint32_t>(us ^ (us >> 32));
    }
    if (seed_listener) seed_listener(RANDSEED);
}

std::optional<uint32_t> FIXED_SEED() { return fixed_seed; }

void SET_CLOCK_SEED_SOURCE(CLOCK_SEED_SOURCE source) { clock_seeds = std::move(source); }

void SET_SEED_LISTENER(SEED_LISTENER listener) { seed_listener = listener; }

void SET_FIXED_SEED(std::optional<uint32_t> seed) {
    fixed_seed = seed;
    if (seed) RANDSEED = *seed;
}

void SET_RANDOM_HOOK(RANDOM_HOOK hook) { random_hook = std::move(hook); }

void HALT(int16_t code) {
    EXITCODE = code;
    run_chain();
}

void RUN_ERROR(int16_t code) {
    EXITCODE = code;
    error_report_due = true;
    run_chain();
}

bool EXIT_CHAIN_RUNNING() { return chain_running; }

void CUT_EXIT_CHAIN() {
    EXITPROC = nullptr;
    finish();
}

void END_PROCESS(int status) {
    if (halt_hook) {
        // Tests come back here for the next run.
        chain_running = false;
        in_crash = 0;
        halt_hook(static_cast<int16_t>(status));
    }
    std::fflush(nullptr);
    if (in_crash) std::_Exit(status);  // after a crash the process is not fit for exit handlers
    std::exit(status);
}

void INSTALL_RUNTIME_ERROR_TRAPS() {
#ifdef __EMSCRIPTEN__
    // WebAssembly has no signals: a trap there ends the run as the browser's
    // error, which the page reports.
    std::set_terminate(terminate_handler);
#else
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_handler = crash_handler;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: a second crash inside the chain reaches the handler, which then gives up.
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    for (int s : {SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT}) sigaction(s, &action, nullptr);
    std::set_terminate(terminate_handler);
#endif
}

void SET_HALT_HOOK(HALT_HOOK hook) { halt_hook = std::move(hook); }
