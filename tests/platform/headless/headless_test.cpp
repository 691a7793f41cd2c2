// The headless backend: script parsing, delivery at input reads, waiting,
// pauses, clicks, snapshots and the end of the script.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/dos.h"
#include "platform/machine/snapshot.h"
#include "tests/support/platform_fixture.h"

namespace {

// Plays script texts through the headless backend while the test body stands in for the program:
// it polls with KEYPRESSED, blocks in READKEY or reads the mouse through an interrupt, and those
// reads are what deliver the script's lines. RUN_SCRIPT therefore comes before the first read. A
// run that ends surfaces as a thrown HALTED, whose CODE the tests compare with the expected
// status.
class HEADLESS : public PLATFORM_TEST {
protected:
    void RUN_SCRIPT(const std::string& script, HEADLESS_OPTIONS options = {}) {
        std::string error;
        backend_ = MAKE_HEADLESS_BACKEND_FROM_TEXT(script, options, error);
        ASSERT_TRUE(backend_) << error;
        // The machine is handed a bare pointer; backend_ keeps the ownership, and as a fixture
        // member it lives until after TearDown.
        SET_BACKEND(backend_.get());
    }
    // The exit status the run ends with at the next blocking read.
    static int STATUS_AT_READKEY() {
        try {
            READKEY();
        } catch (const HALTED& h) {
            return h.CODE;
        }
        // READKEY returned a key, so the run did not end; -1 stands apart from the exit statuses
        // the tests expect.
        return -1;
    }
    static REGISTERS READ_MOUSE() {
        REGISTERS r;
        // Function 3 of the mouse interrupt 0x33 answers with the buttons in BX (bit 0 left, bit 1
        // right) and the position in CX and DX.
        r.AX = 3;
        INTR(0x33, r);
        return r;
    }
    static std::string FILE_TEXT(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::unique_ptr<BACKEND> backend_;
};

TEST(HEADLESS_SCRIPT, MalformedLinesAreNamedByNumber) {
    struct CASE {
        const char* SCRIPT;
        const char* WHERE;
    };
    const CASE cases[] = {
        {"key Bogus", "line 1:"},
        {"# fine\n\n  mouse 700 10", "line 3:"},
        {"wait\nclick middle 1 1", "line 2:"},
        {"click left 1", "line 1:"},
        {"pause -5", "line 1:"},
        {"pause", "line 1:"},
        {"pause 10ms", "line 1:"},
        {"wait now", "line 1:"},
        {"frobnicate", "line 1:"},
        {"type", "line 1:"},
        {"key", "line 1:"},
        {"snap-text", "line 1:"},
        {"press up", "line 1:"},
        {"wait\r\nwait\r\nmouse 1 -1\r\n", "line 3:"},
    };
    for (const CASE& c : cases) {
        std::string error;
        HEADLESS_OPTIONS options;
        options.SCRIPT_PATH = "play.txt";
        EXPECT_EQ(MAKE_HEADLESS_BACKEND_FROM_TEXT(c.SCRIPT, options, error), nullptr) << c.SCRIPT;
        EXPECT_NE(error.find(std::string("play.txt ") + c.WHERE), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::string error;
    // The accepted counterpart of the table, with values at their limits: both corners of the
    // screen, (0, 0) and (639, 349), and a pause of 0. Key names mix upper and lower case, and a
    // press without a button is allowed.
    EXPECT_NE(MAKE_HEADLESS_BACKEND_FROM_TEXT(
                  "# a comment\n\n   wait\ntype Hello, world #1\nkey Enter esc F1 a\nmouse 0 0\nclick right 639 349\n"
                  "press\npress right\nRELEASE left\npause 0\nsnap-text out.txt\nsnap-png shot.png\n",
                  {}, error),
              nullptr)
        << error;
    HEADLESS_OPTIONS missing;
    missing.SCRIPT_PATH = "/no/such/script.txt";
    EXPECT_EQ(MAKE_HEADLESS_BACKEND(missing, error), nullptr);
    EXPECT_NE(error.find("/no/such/script.txt"), std::string::npos);
}

TEST_F(HEADLESS, EachLineIsDeliveredAtAReadThatFindsTheBufferEmpty) {
    RUN_SCRIPT("type ab\nkey F1\n");
    EXPECT_TRUE(KEYPRESSED());
    // Keys held in the ring buffer; adding the slot count before the remainder keeps the result
    // right when the tail has wrapped round below the head.
    EXPECT_EQ((MACHINE.KEY_TAIL - MACHINE.KEY_HEAD + KEY_BUFFER_SLOTS) % KEY_BUFFER_SLOTS, 2);
    EXPECT_TRUE(KEYPRESSED());  // F1 waits until a and b are taken
    EXPECT_EQ((MACHINE.KEY_TAIL - MACHINE.KEY_HEAD + KEY_BUFFER_SLOTS) % KEY_BUFFER_SLOTS, 2);
    EXPECT_EQ(READKEY(), 'a');
    EXPECT_EQ(READKEY(), 'b');
    // F1 types no character, so READKEY gives 0 first and its scan code 0x3B on the next call.
    // Between the two KEYPRESSED must still answer true.
    EXPECT_EQ(READKEY(), 0);
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_EQ(READKEY(), 0x3B);
    EXPECT_EQ(STATUS_AT_READKEY(), HEADLESS_SCRIPT_DONE);
}

TEST_F(HEADLESS, LongTextIsFedAsTheBufferDrains) {
    RUN_SCRIPT("type 0123456789abcdefghijé\n");
    std::string got;
    // Ten digits, ten letters and é make 21 reads: é is two bytes of UTF-8 in the script but
    // arrives as the single code page 437 byte 0x82.
    for (int i = 0; i < 21; ++i) got += READKEY();
    EXPECT_EQ(got, "0123456789abcdefghij\x82");
}

TEST_F(HEADLESS, WaitHoldsUntilTheProgramWaitsForInput) {
    RUN_SCRIPT("wait\nkey x\n");
    int polls = 0;
    while (!KEYPRESSED()) ++polls;
    // The count is exact: the wait line is satisfied by IDLE_POLLS fruitless polls in a row, and
    // the next poll finds x.
    EXPECT_EQ(polls, static_cast<int>(IDLE_POLLS));
    EXPECT_EQ(READKEY(), 'x');
}

TEST_F(HEADLESS, OutputBetweenPollsIsNotWaiting) {
    RUN_SCRIPT("wait\nkey x\n");
    // The same script as in the test before, but the text written ahead of each poll shows a busy
    // program, so even 1000 polls do not satisfy the wait.
    for (int i = 0; i < 1000; ++i) {
        GOTOXY(1, 1);
        WRITE("busy");
        ASSERT_FALSE(KEYPRESSED());
    }
    EXPECT_EQ(READKEY(), 'x');  // a blocking read is waiting
}

TEST_F(HEADLESS, PauseHoldsUntilMachineTimeHasPassed) {
    RUN_SCRIPT("pause 50\nkey x\npause 2000\nkey y\n");
    uint64_t start = MACHINE.CLOCK_US;
    // The empty body is enough because the polls themselves move the machine's clock; otherwise
    // the pause would never pass. The bounds below allow 2 ms beyond the 50 asked for.
    while (!KEYPRESSED()) {
    }
    EXPECT_GE(MACHINE.CLOCK_US - start, 50'000u);
    EXPECT_LE(MACHINE.CLOCK_US - start, 52'000u);
    EXPECT_EQ(READKEY(), 'x');
    start = MACHINE.CLOCK_US;
    EXPECT_EQ(READKEY(), 'y');  // the program sleeps through a pause while it waits
    EXPECT_GE(MACHINE.CLOCK_US - start, 2'000'000u);
}

TEST_F(HEADLESS, AClickIsHeldUntilTheProgramHasSeenIt) {
    RUN_SCRIPT("click left 100 120\nclick right 5 6\nmouse 300 200\n");
    // A click takes two mouse reads, one that sees the button down and one that sees it up. The
    // reads here thus give BX 1, 0, 2, 0, and the fifth gets the plain move.
    REGISTERS r = READ_MOUSE();
    EXPECT_EQ(r.BX, 1);
    EXPECT_EQ(r.CX, 100);
    EXPECT_EQ(r.DX, 120);
    EXPECT_EQ(READ_MOUSE().BX, 0);
    r = READ_MOUSE();
    EXPECT_EQ(r.BX, 2);
    EXPECT_EQ(r.CX, 5);
    EXPECT_EQ(READ_MOUSE().BX, 0);
    r = READ_MOUSE();
    EXPECT_EQ(r.CX, 300);
    EXPECT_EQ(r.BX, 0);
}

TEST_F(HEADLESS, PressAndReleaseHoldButtons) {
    RUN_SCRIPT("mouse 10 10\npress\npress right\nrelease left\nrelease right\n");
    uint16_t states[5];
    // One script line arrives at each read. The buttons add up as bits: left 1, then left and
    // right 3, then right alone 2, then 0.
    for (uint16_t& s : states) s = READ_MOUSE().BX;
    EXPECT_EQ(states[1], 1);
    EXPECT_EQ(states[2], 3);
    EXPECT_EQ(states[3], 2);
    EXPECT_EQ(states[4], 0);
}

TEST_F(HEADLESS, AClickIsReleasedWhenTheProgramWaitsForAKeyInstead) {
    RUN_SCRIPT("click left 1 1\nkey k\n");
    EXPECT_FALSE(KEYPRESSED());  // the click arrives; the keyboard has nothing
    // The blocking read lets go of the held button and moves on to the key line; without that, a
    // program that stops looking at the mouse would wait for ever.
    EXPECT_EQ(READKEY(), 'k');
    EXPECT_FALSE(MACHINE.MOUSE_LEFT);
}

TEST_F(HEADLESS, KeysLeftUnreadDoNotHoldUpAnIdleProgram) {
    // A loop that reads only the mouse would never take the typed key.
    RUN_SCRIPT("type x\nclick left 50 60\n");
    bool clicked = false;
    // The limit of 1000 reads turns a click that never comes into a failed test instead of an
    // endless loop.
    for (int i = 0; i < 1000 && !clicked; ++i) clicked = READ_MOUSE().BX == 1;
    EXPECT_TRUE(clicked);
}

TEST_F(HEADLESS, SnapshotsAreWrittenWhenReached) {
    SCRATCH_DIRECTORY dir;
    RUN_SCRIPT("key a\nsnap-text mid.txt\nsnap-png mid.png\nkey b\n");
    GOTOXY(1, 1);
    WRITE("before");
    EXPECT_EQ(READKEY(), 'a');
    EXPECT_FALSE(std::filesystem::exists("mid.txt"));
    // Written between the two key reads, so the snapshot lines, reached at the second read, must
    // show this text. The trailing blank makes it six characters, covering "before" completely.
    GOTOXY(1, 1);
    WRITE("after ");
    EXPECT_EQ(READKEY(), 'b');
    EXPECT_EQ(FILE_TEXT("mid.txt").substr(0, 6), "after ");
    EXPECT_TRUE(std::filesystem::exists("mid.png"));
}

TEST_F(HEADLESS, TheUsedUpScriptEndsTheRunWithItsFinalSnapshots) {
    SCRATCH_DIRECTORY dir;
    HEADLESS_OPTIONS options;
    options.FINAL_TEXT = "final.txt";
    options.FINAL_PNG = "final.png";
    bool chain_ran = false;
    // The exit procedure is a lambda without captures, so it reaches the local flag through a
    // static pointer.
    static bool* ran = nullptr;
    ran = &chain_ran;
    EXITPROC = [] { *ran = true; };
    RUN_SCRIPT("key q\n", options);
    EXPECT_EQ(READKEY(), 'q');
    WRITE("last screen");
    EXPECT_EQ(STATUS_AT_READKEY(), HEADLESS_SCRIPT_DONE);
    // The end of the script stops the run without calling the exit procedures, unlike a program's
    // own exit.
    EXPECT_FALSE(chain_ran);
    EXPECT_EQ(FILE_TEXT("final.txt").substr(0, 11), "last screen");
    EXPECT_TRUE(std::filesystem::exists("final.png"));
}

TEST_F(HEADLESS, AProgramIdlingInAPollingLoopAlsoEndsTheScript) {
    RUN_SCRIPT("");
    int status = -1;
    try {
        // No blocking read is made here: idle polls alone must bring the end. If they do not, the
        // loop runs out and status stays -1.
        for (int i = 0; i < 10'000; ++i) KEYPRESSED();
    } catch (const HALTED& h) {
        status = h.CODE;
    }
    EXPECT_EQ(status, HEADLESS_SCRIPT_DONE);
}

TEST_F(HEADLESS, HaltWritesTheFinalSnapshots) {
    SCRATCH_DIRECTORY dir;
    HEADLESS_OPTIONS options;
    options.FINAL_TEXT = "final.txt";
    RUN_SCRIPT("", options);
    WRITE("bye");
    try {
        HALT(0);
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 0);
    }
    EXPECT_EQ(FILE_TEXT("final.txt").substr(0, 3), "bye");
}

TEST_F(HEADLESS, ARunTimeErrorKeepsItsCodeWhenTheScriptEndsInTheExitChain) {
    SCRATCH_DIRECTORY dir;
    HEADLESS_OPTIONS options;
    options.FINAL_TEXT = "final.txt";
    RUN_SCRIPT("", options);
    // The handler asks for a key the empty script cannot give, so the script ends while the exit
    // chain is already running. The status must stay 216 and not become HEADLESS_SCRIPT_DONE, or a
    // crash would pass for a finished script.
    EXITPROC = [] {
        GOTOXY(1, 1);
        WRITE("FATAL PROGRAM ERROR");
        while (READKEY() != ' ') {
        }
    };
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        RUN_ERROR(216);
    } catch (const HALTED& h) {
        status = h.CODE;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 216\n");
    EXPECT_EQ(status, 216);
    EXPECT_EQ(FILE_TEXT("final.txt").substr(0, 19), "FATAL PROGRAM ERROR");
}

TEST_F(HEADLESS, DelayLetsMachineTimePass) {
    RUN_SCRIPT("");
    uint64_t start = MACHINE.CLOCK_US;
    DELAY(30);
    EXPECT_EQ(MACHINE.CLOCK_US - start, 30'000u);
}

// The real program: a bad script stops it before it starts.
TEST(HEADLESS_PROGRAM, ABadScriptEndsWithStatus2) {
    SCRATCH_DIRECTORY dir;
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the program starts.
    std::ofstream("bad.txt") << "wait\nkey Nonsense\n";
    std::string command = std::string(VELMORIA_PROGRAM) + " --headless --script bad.txt 2> err.txt";
    int status = std::system(command.c_str());
    // WEXITSTATUS means something only for a process that exited by itself, hence the ASSERT
    // before it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), HEADLESS_SCRIPT_ERROR);
    std::ifstream err("err.txt");
    std::string message((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(message.find("bad.txt line 2:"), std::string::npos) << message;
    command = std::string(VELMORIA_PROGRAM) + " --headless --script missing.txt 2> err.txt";
    status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), HEADLESS_SCRIPT_ERROR);
}

}  // namespace
