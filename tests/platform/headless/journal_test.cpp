// Journals: inputs written with the input read they arrived at, played back
// at the same reads; the seeds; and the journals that are refused.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontend/journal.h"
#include "platform/headless/headless.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/dos.h"
#include "platform/libraries/system.h"
#include "tests/support/platform_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. That test sits in
// a nested #if because a compiler without __has_feature could not parse the call.
#define HEAP_COUNTED_BY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_COUNTED_BY_SANITIZER 1
#endif
#endif
#ifdef HEAP_COUNTED_BY_SANITIZER
// The sanitizer's allocator stands in for malloc's, and counts the heap itself.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// The bytes of the heap in use now.
std::size_t HEAP_IN_USE() {
#ifdef HEAP_COUNTED_BY_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    // mallinfo2 reports its sizes as size_t, where the older mallinfo has int fields that can
    // overflow.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;  // the small blocks, and the large ones mapped on their own
#endif
}

const std::string HEADER = "journal velmoria " + std::string(JOURNAL_PROGRAM_VERSION) + "\n";

// Journals go through the same backend as ordinary scripts, but their inputs are tied to the
// machine's count of input reads. The tests make those reads themselves, and check what arrives at
// which one.
class JOURNAL : public PLATFORM_TEST {
protected:
    void TearDown() override {
        // Recording and the seed source are global and would leak into the next test if this one
        // failed halfway, so both are dropped before the base class clears the machine.
        JOURNAL_STOP();
        SET_CLOCK_SEED_SOURCE(nullptr);
        PLATFORM_TEST::TearDown();
    }
    // Takes ordinary scripts and journals alike; the header line in the text decides which rules
    // apply.
    void PLAY(const std::string& script) {
        std::string error;
        backend_ = MAKE_HEADLESS_BACKEND_FROM_TEXT(script, {}, error);
        ASSERT_TRUE(backend_) << error;
        SET_BACKEND(backend_.get());
    }
    static REGISTERS READ_MOUSE() {
        REGISTERS r;
        r.AX = 3;
        INTR(0x33, r);
        return r;
    }
    // What a program sees at each of its reads until the script is used up: a
    // mouse read, then every key waiting, taken.
    static std::vector<std::string> OBSERVE() {
        std::vector<std::string> seen;
        try {
            for (;;) {
                REGISTERS m = READ_MOUSE();
                // One entry reads like "3: 5,6/1 97 98": the read count, position, buttons, then
                // the keys. With the count in it, an input that arrives a read late shows up as a
                // difference. Keys are cast to unsigned, so é gives 130 and not a negative number.
                std::string line = std::to_string(MACHINE.INPUT_READS) + ": " + std::to_string(m.CX) + "," +
                                   std::to_string(m.DX) + "/" + std::to_string(m.BX);
                while (KEYPRESSED()) line += " " + std::to_string(static_cast<uint8_t>(READKEY()));
                seen.push_back(line);
            }
        } catch (const HALTED& h) {
            seen.push_back("status " + std::to_string(h.CODE));
        }
        return seen;
    }
    static std::string READ(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::string TEMP(const std::string& name) const {
        // The process number keeps tests running side by side from writing the same file.
        return (std::filesystem::temp_directory_path() / ("velmoria-journal-" + std::to_string(::getpid()) + "-" + name))
            .string();
    }
    std::unique_ptr<BACKEND> backend_;
};

TEST_F(JOURNAL, AnInputArrivesAtItsOwnReadWhetherOrNotTheKeysBeforeHaveBeenTaken) {
    // Unlike an ordinary script, a journal does not wait for an empty buffer: a is still unread
    // when b and F1 arrive at read 3, and the four lines under "at 3" come together.
    PLAY(HEADER + "at 2\nkey a\nat 3\nkey b F1\nmouse 5 6\npress left\n");
    EXPECT_FALSE(KEYPRESSED());  // read 1
    EXPECT_TRUE(KEYPRESSED());   // read 2
    EXPECT_EQ(MACHINE.MOUSE_X, 0);
    REGISTERS m = READ_MOUSE();  // read 3: typed ahead, the mouse with it
    EXPECT_EQ(m.CX, 5);
    EXPECT_EQ(m.DX, 6);
    EXPECT_EQ(m.BX, 1);
    EXPECT_EQ(READKEY(), 'a');
    EXPECT_EQ(READKEY(), 'b');
    EXPECT_EQ(READKEY(), 0);
    EXPECT_EQ(READKEY(), 0x3B);
}

TEST_F(JOURNAL, AProgramBlockedOnAKeyGetsItAtOnceWithTheReadsCountedOn) {
    PLAY(HEADER + "at 4000000000\nkey x\n");
    EXPECT_EQ(READKEY(), 'x');
    // A blocked program makes no further polls that could reach the number, so the count jumps to
    // it. Four billion is beyond a signed 32-bit integer but within an unsigned one.
    EXPECT_EQ(MACHINE.INPUT_READS, 4'000'000'000u);
}

TEST_F(JOURNAL, CloseEndsTheProgramAsItsOwnExitWould) {
    PLAY(HEADER + "at 2\nclose\n");
    bool ran = false;
    static bool* flag = nullptr;
    flag = &ran;
    EXITPROC = [] { *flag = true; };
    EXPECT_FALSE(KEYPRESSED());
    try {
        // The second read meets the close line. It leaves through HALTED with status 0 and runs
        // the exit procedure, where a used-up script ends with its own status and runs none.
        KEYPRESSED();
        FAIL() << "close did not end the program";
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 0);
    }
    EXPECT_TRUE(ran);
}

// A session played from an ordinary script, recorded, and the journal played
// back: the program sees the same at every read.
TEST_F(JOURNAL, AJournalReplaysWhatTheProgramSawAtEveryRead) {
    const std::string script =
        "mouse 100 200\ntype héllo, world 0123456789 abcdefghij\nwait\nkey F1 Esc 0x1234 Up\n"
        "click left 10 20\nclick right 639 349\npress\nmouse 3 4\nrelease\npause 5\nkey ~\n";
    const std::string path = TEMP("a.txt");
    std::string error;
    // Recording starts before the backend is set and the first read made, so the journal holds the
    // session from its beginning.
    ASSERT_TRUE(JOURNAL_START(path, true, false, error)) << error;
    PLAY(script);
    const std::vector<std::string> recorded = OBSERVE();
    // The journal is stopped before its file is read back below, and before the replay, which must
    // not be recorded.
    JOURNAL_STOP();
    // Guards the comparison below: a session that broke off early would replay equally well and
    // prove little.
    ASSERT_GT(recorded.size(), 200u);
    EXPECT_EQ(recorded.back(), "status 3");

    const std::string journal = READ(path);
    EXPECT_EQ(journal.substr(0, HEADER.size()), HEADER);
    EXPECT_NE(journal.find("\nkey 0x1234\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find("\nkey 0x0082\n"), std::string::npos) << journal;  // é, which has no key of its own
    EXPECT_NE(journal.find("\nmouse 3 4\n"), std::string::npos) << journal;
    // The script has no such line. A click is recorded as a press and a release, each at the read
    // it happened at.
    EXPECT_NE(journal.find("\nrelease right\n"), std::string::npos) << journal;

    // The replay must start from the same read count, mouse position and empty key buffer as the
    // recording, or the entries could not match.
    MACHINE_RESET();
    PLAY(journal);
    EXPECT_EQ(OBSERVE(), recorded);
    std::remove(path.c_str());
}

TEST_F(JOURNAL, EveryKeyWordIsWrittenSoThatItReadsBackTheSame) {
    std::string script = HEADER;
    // Key word w is due at read w + 1, since reads count from 1: word 0 at read 1, word 0xFFFF at
    // read 65536. The loop below makes one poll for each.
    for (uint32_t w = 0; w <= 0xFFFF; ++w)
        script += "at " + std::to_string(w + 1) + "\nkey " + JOURNAL_KEY_NAME(static_cast<uint16_t>(w)) + "\n";
    PLAY(script);
    uint32_t wrong = 0;
    for (uint32_t w = 0; w <= 0xFFFF; ++w) {
        ASSERT_TRUE(KEYPRESSED());
        // Pops the whole 16-bit word; READKEY would split off the scan code. Mismatches are
        // counted, so a broken table gives one failure and not thousands.
        if (MACHINE_POP_KEY() != w) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    // The high byte is the scan code and the low byte the character: 0x1C0D is scan 0x1C with
    // character 13. A name is written where it reads back as the same word; 0x0061 has the
    // character a but no scan code, so it stays a number.
    EXPECT_EQ(JOURNAL_KEY_NAME(0x1C0D), "Enter");
    EXPECT_EQ(JOURNAL_KEY_NAME(0x3B00), "F1");
    EXPECT_EQ(JOURNAL_KEY_NAME(0x1E61), "a");
    EXPECT_EQ(JOURNAL_KEY_NAME(0x0061), "0x0061");  // an a from the keypad
}

TEST_F(JOURNAL, TheSeedsOfTheSessionComeBackInOrder) {
    // The journal hears every seed the clock gives.
    const std::string path = TEMP("b.txt");
    std::string error;
    ASSERT_TRUE(JOURNAL_START(path, true, false, error)) << error;
    RANDOMIZE();
    const uint32_t first = RANDSEED;
    RANDOMIZE();
    const uint32_t second = RANDSEED;
    JOURNAL_STOP();
    const std::string journal = READ(path);
    EXPECT_NE(journal.find("\nclock-seed " + std::to_string(first) + "\nclock-seed " + std::to_string(second) + "\n"),
              std::string::npos)
        << journal;
    std::remove(path.c_str());

    // A replay hands them back, wherever the lines stand, then the clock takes over.
    PLAY(HEADER + "clock-seed 11\nat 5\nkey x\nclock-seed 22\n");
    // No input read has been made, yet the second call already gets 22, which stands behind the
    // "at 5" line: seeds are handed out by calls of RANDOMIZE, not by reads.
    RANDOMIZE();
    EXPECT_EQ(RANDSEED, 11u);
    RANDOMIZE();
    EXPECT_EQ(RANDSEED, 22u);

    // A seed line is the fixed seed of --seed, and a journal names it.
    PLAY(HEADER + "seed 1990\n");
    EXPECT_EQ(FIXED_SEED(), std::optional<uint32_t>(1990));
    ASSERT_TRUE(JOURNAL_START(path, true, false, error)) << error;
    JOURNAL_STOP();
    // Position 0 means that the file opens with the header, followed directly by a comment line.
    EXPECT_EQ(READ(path).find(HEADER + "#"), 0u);
    EXPECT_NE(READ(path).find("\nseed 1990\n"), std::string::npos);
    std::remove(path.c_str());
}

TEST_F(JOURNAL, ALongJournalIsReadAsItIsPlayedInTheMemoryOfALine) {
    // Every input with a clock seed: as long a journal as a session of hours writes.
    constexpr int INPUTS = 50000;
    const std::string path = TEMP("long.vjl");
    {
        std::ofstream out(path, std::ios::binary);
        out << HEADER;
        // Input i is due at read 2i and carries seed i, so after the nth key RANDOMIZE must give
        // n. The close line follows at read 100,002.
        for (int i = 1; i <= INPUTS; ++i) out << "at " << 2 * i << "\nkey a\nclock-seed " << i << "\n";
        out << "at " << 2 * INPUTS + 2 << "\nclose\n";
    }
    // Measured before the backend exists, so that whatever it allocates counts as held.
    const std::size_t before = HEAP_IN_USE();
    // The sizes are unsigned: taking the smaller value gives 0 when the heap has shrunk below the
    // start, instead of wrapping to a huge number.
    const auto held = [&] { return HEAP_IN_USE() - std::min(before, HEAP_IN_USE()); };
    HEADLESS_OPTIONS options;
    options.SCRIPT_PATH = path;
    std::string error;
    // Opened by path, not through PLAY, which would need the whole journal in a string and spoil
    // the measurement.
    backend_ = MAKE_HEADLESS_BACKEND(options, error);
    ASSERT_TRUE(backend_) << error;
    SET_BACKEND(backend_.get());
    std::size_t most = held();
    int keys = 0, status = -1;
    bool seeds_in_order = true;
    try {
        for (;;) {
            if (!KEYPRESSED()) continue;
            READKEY();
            ++keys;
            RANDOMIZE();
            seeds_in_order = seeds_in_order && RANDSEED == static_cast<uint32_t>(keys);
            // Sampled at every thousandth key, 50 times in all, because the peak matters: memory
            // that grew during play and was freed at the end would not show afterwards.
            if (keys % 1000 == 0) most = std::max(most, held());
        }
    } catch (const HALTED& h) {
        status = h.CODE;
    }
    std::remove(path.c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(keys, INPUTS);
    EXPECT_TRUE(seeds_in_order);
    // A journal held whole takes over a hundred bytes an input, some 6 MB here;
    // read as it is played, it takes its file buffers and a line.
    EXPECT_LT(most, std::size_t{256} << 10) << "bytes held while " << INPUTS << " inputs were played";
}

TEST(JOURNAL_FILE, AnotherVersionOrADamagedJournalIsRefusedWithOneLine) {
    struct CASE {
        std::string TEXT;
        std::string SAYS;
    };
    // SAYS is the message after the file name, and line numbers include the header. Numbers are
    // tried past their range, such as 4294967296, one more than 32 bits hold. The garbage case
    // passes its length because a plain C string would stop at the zero byte. The last line is
    // 1048576 characters plus "type ", five bytes over the limit.
    const CASE cases[] = {
        {"journal velmoria 0.9\nat 1\nkey a\n", "line 1: a journal of velmoria 0.9, which this velmoria"},
        {"journal velmoria\n", "line 1: journal expects velmoria and its version"},
        {"wait\njournal velmoria 2.0\n", "line 2: journal belongs on the first line"},
        {HEADER + "at 5\nkey a\nat 3\nkey b\n", "line 4: damaged journal: at 3 comes after at 5"},
        {HEADER + "at 12x\n", "line 2: damaged journal: at expects"},
        {HEADER + "at 99999999999\n", "line 2: damaged journal: at expects"},
        {HEADER + "at 1\nkey 0x12G4\n", "line 3: damaged journal: unknown key name \"0x12G4\""},
        {HEADER + "at 1\nmou", "line 3: damaged journal: unknown command \"mou\""},
        {HEADER + "at 1\nmouse 10\n", "line 3: damaged journal: mouse expects X and Y"},
        {HEADER + "seed 1\nseed 2\n", "line 3: damaged journal: a script has one seed line at most"},
        {HEADER + "clock-seed 4294967296\n", "line 2: damaged journal: clock-seed expects a number"},
        {HEADER + "use-mouse maybe\n", "line 2: damaged journal: use-mouse expects yes or no"},
        {HEADER + std::string("at 1\n\x01\xff\x00garbage\n", 17), "line 3: damaged journal: unknown command"},
        {HEADER + "at 1\ntype " + std::string(1 << 20, 'x') + "\n", "line 3: damaged journal: a line holds at most 1048576 bytes"},
    };
    for (const CASE& c : cases) {
        std::string error;
        EXPECT_EQ(READ_SCRIPT_TEXT(c.TEXT, "play.vjl", error), nullptr) << c.TEXT;
        EXPECT_NE(error.find("play.vjl " + c.SAYS), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(JOURNAL_FILE, AFileThatNeverEndsItsLineOrNeverEndsIsRefused) {
    SCRATCH_DIR scratch;
    {
        // The inner block closes this stream, so the file is fully written before READ_SCRIPT
        // opens it.
        std::ofstream out("endless.vjl", std::ios::binary);
        out << HEADER << "at 1\ntype ";
        // 64 blocks of 32768 bytes make 2 MB without a line end, twice what a line may hold.
        for (int i = 0; i < 64; ++i) out << std::string(1 << 15, 'x');
    }
    struct CASE {
        std::string PATH, SAYS;
    };
    // /dev/zero gives bytes without end and no journal header, so it is the limit on the whole
    // script, 64 MB, that stops the reading and not the one on a line.
    for (const CASE& c : {CASE{"endless.vjl", "endless.vjl line 3: damaged journal: a line holds at most 1048576 bytes"},
                          CASE{"/dev/zero", "cannot read the script /dev/zero (it holds more than 67108864 bytes)"}}) {
        std::string error;
        EXPECT_EQ(READ_SCRIPT(c.PATH, error), nullptr) << c.PATH;
        EXPECT_EQ(error, c.SAYS);
    }
}

}  // namespace
