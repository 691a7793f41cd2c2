// The run-time library: the random generator, the exit chain and run-time errors.
#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/libraries/system.h"
#include "tests/support/platform_fixture.h"

namespace {

using SYSTEM = PLATFORM_TEST;

TEST_F(SYSTEM, RandomIsTheDocumentedGenerator) {
    // The draws docs/random.md lists for seed 0.
    struct DRAW {
        int16_t N;
        uint32_t SEED_AFTER;
        int16_t RESULT;
    };
    // Each draw first moves the seed to seed * 134775813 + 1, modulo 2^32, then returns N * seed /
    // 2^32 rounded down. The second draw reaches 134775814, and 100 times that over 2^32 is 3.1,
    // so 3.
    const DRAW draws[] = {
        {100, 1u, 0},           {100, 134775814u, 3},  {100, 3698175007u, 86}, {6, 870078620u, 1},
        {6, 1172187917u, 1},    {52, 2884733762u, 34}, {2, 1368768587u, 0},    {1000, 694906232u, 161},
    };
    RANDSEED = 0;
    for (const DRAW& d : draws) {
        EXPECT_EQ(RANDOM(d.N), d.RESULT);
        EXPECT_EQ(RANDSEED, d.SEED_AFTER);
    }
    RANDSEED = 12345;
    std::vector<int16_t> dice;
    for (int i = 0; i < 5; ++i) dice.push_back(RANDOM(6));
    EXPECT_EQ(dice, (std::vector<int16_t>{2, 1, 0, 3, 3}));
}

TEST_F(SYSTEM, RandomOfNothingDrawsNothing) {
    RANDSEED = 99;
    // A range of zero or less returns 0 and leaves the seed alone, so such a call does not shift
    // the draws that follow.
    EXPECT_EQ(RANDOM(0), 0);
    EXPECT_EQ(RANDOM(-4), 0);
    EXPECT_EQ(RANDSEED, 99u);
}

TEST_F(SYSTEM, AFixedSeedStartsTheGeneratorAndEveryRandomize) {
    SET_FIXED_SEED(7);
    EXPECT_EQ(RANDSEED, 7u);
    // Moves the seed off 7, so that the next check shows RANDOMIZE putting it back.
    RANDOM(10);
    RANDOMIZE();
    EXPECT_EQ(RANDSEED, 7u);
    int16_t first = RANDOM(1000);
    RANDOMIZE();
    EXPECT_EQ(RANDOM(1000), first);
}

TEST_F(SYSTEM, AScriptedSourceReplacesTheGenerator) {
    std::vector<int16_t> asked;
    std::vector<int16_t> answers = {4, 0, 2};
    // The hook records each range it is asked for and hands out the answers in order. RANDOM(0)
    // must not reach it, or the 2 meant for RANDOM(52) would be used up early.
    SET_RANDOM_HOOK([&](int16_t n) {
        asked.push_back(n);
        int16_t a = answers.front();
        answers.erase(answers.begin());
        return a;
    });
    RANDSEED = 5;
    EXPECT_EQ(RANDOM(6), 4);
    EXPECT_EQ(RANDOM(2), 0);
    EXPECT_EQ(RANDOM(0), 0);  // not a draw
    EXPECT_EQ(RANDOM(52), 2);
    EXPECT_EQ(asked, (std::vector<int16_t>{6, 2, 52}));
    EXPECT_EQ(RANDSEED, 5u);
    // An empty hook brings the generator back. It has to go before the next draw: the answers are
    // used up, and front() on an empty vector is undefined.
    SET_RANDOM_HOOK({});
    RANDOM(6);
    EXPECT_NE(RANDSEED, 5u);
}

// Shared by the handlers, which take no arguments. Each entry ends in + or - to show whether
// EXITPROC was set while that handler ran.
std::vector<std::string> ran;
EXIT_PROC saved_by_second = nullptr;
void FIRST_HANDLER() { ran.push_back("first " + std::to_string(EXITCODE) + (EXITPROC ? " +" : " -")); }
void SECOND_HANDLER() {
    ran.push_back(std::string("second") + (EXITPROC ? " +" : " -"));
    // EXITPROC is already cleared when a handler is called, so the chain would stop here if the
    // saved handler were not put back.
    EXITPROC = saved_by_second;  // hands on to the handler it saved
}

class SHUTDOWN_RECORDER final : public BACKEND {
public:
    std::vector<int> CODES;
    void PUMP(bool) override {}
    void DELAY(unsigned) override {}
    void SHUTDOWN(int code) override { CODES.push_back(code); }
};

TEST_F(SYSTEM, HaltRunsTheChainThenTellsTheBackend) {
    ran.clear();
    SHUTDOWN_RECORDER backend;
    SET_BACKEND(&backend);
    EXITPROC = FIRST_HANDLER;
    saved_by_second = EXITPROC;
    // The handler installed last runs first, so the order is second, then first. HALT goes on
    // until EXITPROC stays null, and only then gives the code to the backend.
    EXITPROC = SECOND_HANDLER;
    try {
        HALT(4);
        FAIL() << "HALT returned";
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 4);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"second -", "first 4 -"}));
    EXPECT_EQ(backend.CODES, std::vector<int>{4});
    EXPECT_EQ(EXITPROC, nullptr);
    EXPECT_FALSE(EXIT_CHAIN_RUNNING());
}

void NOISY_HANDLER() { std::fputs("chain ran\n", stderr); }

TEST_F(SYSTEM, RunErrorReportsAfterTheChain) {
    EXITPROC = NOISY_HANDLER;
    testing::internal::CaptureStderr();
    try {
        RUN_ERROR(216);
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 216);
    }
    // The exact text fixes the order: the handler's output comes before the error message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "chain ran\nRuntime error 216\n");
    EXPECT_EQ(EXITCODE, 216);
}

// The traps end the process, so they are tested in a child process.
void CRASH_WITH(int signal_number) {
    // Without a halt hook the halt ends the process, giving the death test a real exit code to
    // read, instead of throwing HALTED.
    SET_HALT_HOOK({});
    INSTALL_RUNTIME_ERROR_TRAPS();
    EXITPROC = NOISY_HANDLER;
    std::raise(signal_number);
}

void TERMINATE_WITH_AN_UNCAUGHT_ERROR() {
    SET_HALT_HOOK({});
    INSTALL_RUNTIME_ERROR_TRAPS();
    EXITPROC = NOISY_HANDLER;
    // Must be caught as a termination, giving 217: left to its default, std::terminate calls
    // abort, and SIGABRT would give 216.
    std::terminate();
}

void CRASH_INSIDE_THE_CHAIN() {
    SET_HALT_HOOK({});
    INSTALL_RUNTIME_ERROR_TRAPS();
    // The handler crashes while the first crash is being dealt with. The process must still end
    // with 216 and say where it happened.
    EXITPROC = [] { std::raise(SIGSEGV); };
    std::raise(SIGSEGV);
}

using SYSTEM_DEATH = SYSTEM;

TEST_F(SYSTEM_DEATH, CrashSignalsBecomeRunTimeErrors) {
    // In this style the child runs the test program afresh instead of only forking from the
    // current state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CRASH_WITH(SIGSEGV), testing::ExitedWithCode(216), "chain ran\nRuntime error 216");
    EXPECT_EXIT(CRASH_WITH(SIGBUS), testing::ExitedWithCode(216), "Runtime error 216");
    EXPECT_EXIT(CRASH_WITH(SIGABRT), testing::ExitedWithCode(216), "Runtime error 216");
    EXPECT_EXIT(CRASH_WITH(SIGFPE), testing::ExitedWithCode(200), "chain ran\nRuntime error 200");
    EXPECT_EXIT(TERMINATE_WITH_AN_UNCAUGHT_ERROR(), testing::ExitedWithCode(217), "chain ran\nRuntime error 217");
    EXPECT_EXIT(CRASH_INSIDE_THE_CHAIN(), testing::ExitedWithCode(216), "during the exit chain");
}

}  // namespace
