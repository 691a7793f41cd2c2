// The real program, run headless: a computer-only game set up on the setup form
// plays to its end, and the same script with the same seed gives the same trace.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class SEEDED_PROGRAM : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmoria-rules-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string PATH(const std::string& name) const { return (dir / name).string(); }

    static std::string READ(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A new game of four computer players with retreats, every other field at
    // its default and no mouse; at the winner's message a snapshot, then back to
    // the menu and out.
    int PLAY_SIMULATION(const std::string& seed, const std::string& trace, const std::string& end) const {
        std::ofstream(PATH("script.txt")) << "wait\nkey Space\n"
                                          << "wait\ntype 1\nwait\n"
                                          << "key Enter\ntype 4\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
                                          << "type 0\nkey Enter\nkey Enter\nkey Enter\nkey y\nkey n\nkey Enter\n"
                                          << "wait\nkey y\n"
                                          << "wait\nsnap-text " << end << "\nkey Space\nwait\ntype 0\n";
        const std::string command = "cd '" VELMORIA_RUN_DIR "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                                    PATH("script.txt") + "' --seed " + seed + " --trace '" + trace + "' >'" +
                                    PATH("out.txt") + "' 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST_F(SEEDED_PROGRAM, SameSeedSameTrace) {
    ASSERT_EQ(PLAY_SIMULATION("11", PATH("a.trace"), PATH("a.txt")), 0) << READ(PATH("out.txt"));
    ASSERT_EQ(PLAY_SIMULATION("11", PATH("b.trace"), PATH("b.txt")), 0) << READ(PATH("out.txt"));
    const std::string trace = READ(PATH("a.trace"));
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(trace == READ(PATH("b.trace"))) << "two runs of one script and seed differ";

    // The game ended with a winner holding every region.
    const std::string end = READ(PATH("a.txt"));
    EXPECT_NE(end.find(" has conquered 42 regions in "), std::string::npos) << end;
    EXPECT_NE(end.find(" turns. Press [SPACE] to exit"), std::string::npos) << end;

    ASSERT_EQ(PLAY_SIMULATION("12", PATH("c.trace"), PATH("c.txt")), 0) << READ(PATH("out.txt"));
    EXPECT_FALSE(READ(PATH("c.trace")) == trace) << "another seed plays another game";
}

}  // namespace
