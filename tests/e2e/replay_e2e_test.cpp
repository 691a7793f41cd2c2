// The real program records a headless session with --record, and the journal
// played back headless gives the same run: the same turn trace, the same final
// screens and the same saved game. Journals of another version, or damaged
// ones, are refused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/frontend/journal.h"

namespace {

namespace fs = std::filesystem;

std::string READ(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The keyboard game of full_game.script with the mouse brought in for a while:
// the options screen turns it on, the icon bar shows the conflict history and
// the options screen again, which turns it off. The session stops once the
// saved game has been loaded and play has resumed, with the map on the screen.
std::string SESSION_SCRIPT() {
    std::string s = READ(VELMORIA_SOURCE_DIR "/tests/e2e/full_game.script");
    const std::size_t options = s.find("snap-text 13-options.txt\n");
    const std::size_t confirm = s.find("snap-text 14-options-confirm.txt\n");
    const std::string back = "snap-text 15-back-on-map.txt\n";
    const std::size_t resumed = s.find("snap-text 29-resumed.txt\n");
    if (options == std::string::npos || confirm == std::string::npos || resumed == std::string::npos ||
        s.find(back) == std::string::npos)
        return {};
    s.resize(resumed);
    // The seventh field of the options screen is "Use Mouse".
    std::size_t at = options;
    for (int field = 0; field < 7; ++field) at = s.find("key Enter\n", at + 1);
    if (at == std::string::npos || at > confirm) return {};
    s.replace(at, 10, "key y\n");
    s.insert(s.find(back) + back.size(),
             "mouse 100 200\n"
             "mouse 377 14\nwait\nclick left 377 14\nwait\nsnap-text m1-history.txt\nkey Space\nwait\n"
             "click left 297 14\nwait\n"
             "key Enter\nwait\nkey Enter\nwait\nkey Enter\nwait\nkey Enter\nwait\nkey Enter\nwait\nkey Enter\nwait\n"
             "key n\nwait\nkey Enter\nwait\nkey Enter\nwait\nkey y\nwait\n");
    return s;
}

class Replay : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmoria-replay-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(root); }

    // A fresh copy of the program's data files: the session and its replay
    // must start from the same files.
    fs::path FRESH_DIR(const std::string& name) const {
        fs::path dir = root / name;
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(VELMORIA_RUN_DIR))
            if (entry.is_regular_file() && entry.path().filename() != "velmoria")
                fs::copy_file(entry.path(), dir / entry.path().filename());
        return dir;
    }
    static int RUN(const fs::path& dir, const std::string& options) {
        const std::string command = "cd '" + dir.string() + "' && '" VELMORIA_PROGRAM "' " + options +
                                    " --trace trace.txt --final-text final.txt --final-png final.png"
                                    " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static void EXPECT_SAME_RUN(const fs::path& a, const fs::path& b) {
        for (const char* file : {"trace.txt", "final.txt", "final.png", "VELGAME.SAV"}) {
            EXPECT_EQ(fs::exists(a / file), fs::exists(b / file)) << file;
            EXPECT_TRUE(READ(a / file) == READ(b / file)) << file << " differs";
        }
    }
};

}  // namespace

TEST_F(Replay, ARecordedSessionReplaysToTheSameTraceScreensAndSavedGame) {
    const std::string script = SESSION_SCRIPT();
    ASSERT_FALSE(script.empty()) << "full_game.script no longer has the steps this test builds on";
    std::ofstream(root / "session.script") << script;
    const fs::path played = FRESH_DIR("played"), replayed = FRESH_DIR("replayed");
    const fs::path journal = root / "session.journal";

    ASSERT_EQ(RUN(played, "--headless --script ../session.script --seed 7 --record ../session.journal"), 3)
        << READ(played / "err.txt");
    // The session went where it was meant to: the icon bar was clicked, the
    // game was saved and loaded.
    EXPECT_NE(READ(played / "m1-history.txt").find("Recent Conflict History"), std::string::npos);
    EXPECT_EQ(READ(played / "VELGAME.SAV").size(), 992u);
    EXPECT_NE(READ(played / "28-loaded.txt").find("Game loaded OK"), std::string::npos);

    const std::string recorded = READ(journal);
    EXPECT_EQ(recorded.find("journal velmoria "), 0u);
    EXPECT_NE(recorded.find("\nseed 7\n"), std::string::npos);
    EXPECT_NE(recorded.find("\nmouse 377 14\n"), std::string::npos);
    EXPECT_NE(recorded.find("\npress left\n"), std::string::npos);
    EXPECT_NE(recorded.find("\nrelease left\n"), std::string::npos);

    // The journal alone, without --seed: the seed is taken from it.
    EXPECT_EQ(RUN(replayed, "--headless --script ../session.journal"), 3) << READ(replayed / "err.txt");
    EXPECT_FALSE(READ(replayed / "trace.txt").empty());
    EXPECT_SAME_RUN(played, replayed);
}

TEST_F(Replay, ARunWithoutASeedRecordsTheSeedTheClockGaveAndTheMouseChoice) {
    // A new game of three players on World 1990, left at the first placement prompt.
    std::ofstream(root / "new.script") << "wait\nkey Space\nwait\ntype 1\nkey Enter\n"
                                          "wait\nkey Enter\nwait\ntype 3\nkey Enter\nwait\nkey Enter\n"
                                          "wait\ntype 20\nwait\nkey Enter\nwait\ntype 1\nkey Enter\n"
                                          "wait\nkey Enter\nwait\nkey Enter\nwait\nkey Enter\nwait\nkey n\n"
                                          "wait\nkey Enter\nwait\nkey y\n";
    const fs::path played = FRESH_DIR("played"), replayed = FRESH_DIR("replayed");
    // Played with the keyboard: the replay plays with it too, without being told.
    ASSERT_EQ(RUN(played, "--headless --script ../new.script --keyboard --record ../new.journal"), 3)
        << READ(played / "err.txt");
    EXPECT_NE(READ(root / "new.journal").find("\nclock-seed "), std::string::npos);
    EXPECT_NE(READ(root / "new.journal").find("\nuse-mouse no\n"), std::string::npos);
    EXPECT_NE(READ(played / "final.txt").find("Initial player setup"), std::string::npos);
    ASSERT_EQ(RUN(replayed, "--headless --script ../new.journal"), 3) << READ(replayed / "err.txt");
    EXPECT_SAME_RUN(played, replayed);
}

TEST_F(Replay, JournalsOfAnotherVersionOrDamagedAreRefusedInOneLine) {
    const fs::path dir = FRESH_DIR("run");
    struct CASE {
        std::string TEXT;
        std::string SAYS;
    };
    const CASE cases[] = {
        {"journal velmoria 0.1\nat 1\nkey Space\n", "a journal of velmoria 0.1"},
        {"journal velmoria " + std::string(JOURNAL_PROGRAM_VERSION) + "\nat 1\nkey Space\nat 2\nkey Sp",
         "line 5: damaged journal"},
    };
    for (const CASE& c : cases) {
        std::ofstream(dir / "j.txt") << c.TEXT;
        for (const char* how : {"--headless --script j.txt", "--replay j.txt"}) {
            EXPECT_EQ(RUN(dir, how), 2) << how;
            const std::string err = READ(dir / "err.txt");
            EXPECT_EQ(err.find("velmoria: j.txt line "), 0u) << err;
            EXPECT_NE(err.find(c.SAYS), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        }
    }
}

TEST_F(Replay, AReplayThatEndsBeforeItsJournalSaysSo) {
    // The session went on after the menu; here "0" (a whole one-digit answer)
    // leaves the program instead.
    const fs::path dir = FRESH_DIR("run");
    std::ofstream(dir / "j.txt") << "journal velmoria " << JOURNAL_PROGRAM_VERSION
                                 << "\nat 1\nkey Space\nat 3\nkey 0\nat 4\nkey Enter\n";
    EXPECT_EQ(RUN(dir, "--headless --script j.txt"), 0);
    EXPECT_NE(READ(dir / "err.txt").find("the replay went another way"), std::string::npos) << READ(dir / "err.txt");
    std::ofstream(dir / "j.txt") << "journal velmoria " << JOURNAL_PROGRAM_VERSION
                                 << "\nat 1\nkey Space\nat 3\nkey 0\n";
    EXPECT_EQ(RUN(dir, "--headless --script j.txt"), 0);
    EXPECT_EQ(READ(dir / "err.txt"), "");
}
