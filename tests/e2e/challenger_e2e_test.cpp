// The challenger through the real program: --challenger on the command line,
// a save that carries it, and a load that brings it back, with or without the
// option; a game loaded from its save plays the same way every time.
#include <cstdio>
#include <string>

#include "tests/support/program_run.h"

namespace {

class ChallengerEndToEnd : public PROGRAM_RUN {
protected:
    std::filesystem::path run;

    void SetUp() override {
        PROGRAM_RUN::SetUp();
        run = dir / "run";
        std::filesystem::create_directory(run);
        for (const auto& entry : std::filesystem::directory_iterator(VELMORIA_RUN_DIR))
            if (entry.is_regular_file() && entry.path().filename() != "velmoria")
                std::filesystem::copy_file(entry.path(), run / entry.path().filename());
    }
    // Runs `script` in the copy of the data folder (a key first takes the title away).
    int PLAY_HERE(const std::string& script, const std::string& options) const {
        std::ofstream(PATH("script.txt")) << "wait\nkey Space\n" << script;
        const std::string command = "cd '" + run.string() + "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                                    PATH("script.txt") + "' " + options + " >'" + PATH("out.txt") + "' 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string FILE(const std::string& name) const { return READ((run / name).string()); }
};

// Four computer players, every other field at its default; the game is saved
// as CHAL while it plays, and the program left.
const std::string SAVE_A_SIMULATION =
    "wait\ntype 1\nwait\n"
    "key Enter\ntype 4\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
    "type 0\nkey Enter\nkey Enter\nkey Enter\n"
    "key n\nkey n\nkey Enter\n"
    "wait\nkey y\n"
    "pause 300\ntype f\nwait\ntype chal\nkey Enter\nwait\nkey Space\n";

// "2 : Load existing game", the save, and the game played to its end.
std::string LOAD_AND_PLAY(const std::string& name) {
    return "wait\ntype 2\nwait\ntype " + name + "\nkey Enter\nwait\nkey Space\nwait\nkey Space\nwait\ntype 0\n";
}

TEST_F(ChallengerEndToEnd, ASaveCarriesItsChallengersAndALoadBringsThemBack) {
    ASSERT_EQ(PLAY_HERE(SAVE_A_SIMULATION, "--seed 11 --challenger 2,3"), 3) << OUTPUT();
    const std::string saved = FILE("CHAL.SAV");
    ASSERT_EQ(saved.size(), 992u + 16u) << OUTPUT();
    EXPECT_EQ(saved.substr(992, 8), "CHALLNGR");
    EXPECT_EQ(static_cast<uint8_t>(saved[1000]), 1 << 2 | 1 << 3);

    // The same save without its block is the same position played by the styles.
    std::ofstream(run / "PLAIN.SAV", std::ios::binary) << saved.substr(0, 992);
    for (const char* name : {"a", "b"})
        ASSERT_EQ(PLAY_HERE(LOAD_AND_PLAY("chal"), "--seed 5 --trace '" + PATH(std::string(name) + ".trace") + "'"), 0)
            << OUTPUT();
    ASSERT_EQ(PLAY_HERE(LOAD_AND_PLAY("plain"), "--seed 5 --trace '" + PATH("plain.trace") + "'"), 0) << OUTPUT();
    const std::string with = READ(PATH("a.trace"));
    ASSERT_GT(LINES(with).size(), 4u);
    EXPECT_TRUE(with == READ(PATH("b.trace"))) << "a loaded game played two ways";
    EXPECT_FALSE(with == READ(PATH("plain.trace"))) << "the loaded game had no challenger";
    // --challenger is for new games: a load takes the save's own.
    ASSERT_EQ(PLAY_HERE(LOAD_AND_PLAY("plain"), "--seed 5 --challenger 2 --trace '" + PATH("c.trace") + "'"), 0)
        << OUTPUT();
    EXPECT_TRUE(READ(PATH("c.trace")) == READ(PATH("plain.trace")));
}

// A session recorded with a challenger replays as it was played: the journal
// keeps the inputs, the seeds and the challengers, and the challenger's
// thinking adds nothing to any of them. Without its challengers line the same
// journal plays the styles' game.
TEST_F(ChallengerEndToEnd, AJournalReplaysTheChallengersGame) {
    const std::string play = "wait\ntype 1\nwait\n"
                             "key Enter\ntype 5\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
                             "type 0\nkey Enter\nkey Enter\nkey Enter\n"
                             "key n\nkey n\nkey Enter\n"
                             "wait\nkey y\nwait\nkey Space\nwait\ntype 0\n";
    ASSERT_EQ(PLAY_HERE(play, "--seed 23 --challenger 4 --record '" + PATH("j.journal") + "' --trace '" +
                                  PATH("played.trace") + "'"),
              0)
        << OUTPUT();
    const std::string journal = READ(PATH("j.journal"));
    ASSERT_NE(journal.find("\nchallengers 4\n"), std::string::npos) << journal.substr(0, 400);
    std::string without = journal;
    without.erase(without.find("challengers 4\n"), std::string("challengers 4\n").size());
    std::FILE* f = std::fopen(PATH("styles.journal").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(without.c_str(), f);
    std::fclose(f);
    const auto replay = [&](const std::string& journal_file, const std::string& options, const std::string& trace) {
        const std::string command = "cd '" + run.string() + "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                                    PATH(journal_file) + "' " + options + " --trace '" + PATH(trace) + "' >'" +
                                    PATH("out.txt") + "' 2>&1";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << OUTPUT();
    };
    replay("j.journal", "", "replayed.trace");
    replay("j.journal", "--challenger 4", "given.trace");
    replay("styles.journal", "", "styles.trace");
    const std::string played = READ(PATH("played.trace"));
    ASSERT_GT(LINES(played).size(), 10u);
    EXPECT_TRUE(played == READ(PATH("replayed.trace"))) << "the replay played another game";
    EXPECT_TRUE(played == READ(PATH("given.trace"))) << "the replay with the option played another game";
    EXPECT_FALSE(played == READ(PATH("styles.trace"))) << "the challenger played as the styles do";
}

TEST_F(ChallengerEndToEnd, ABadChallengerOptionIsRefusedInOneLine) {
    for (const char* bad : {"0", "11", "2,", "a", "3,,4", "-1", "02x"}) {
        EXPECT_EQ(PLAY_HERE("", std::string("--challenger ") + bad), 2) << bad;
        const std::string out = OUTPUT();
        EXPECT_NE(out.find("--challenger takes players from 1 to 10"), std::string::npos) << bad << ": " << out;
        EXPECT_EQ(LINES(out).size(), 1u) << out;
    }
}

}  // namespace
