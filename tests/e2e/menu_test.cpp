// The real program, run headless from a script in the directory that holds
// its data files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct RUN {
    int STATUS = -1;
    std::string FINAL_TEXT;
};

class EndToEnd : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmoria-e2e-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string PATH(const std::string& name) const { return (dir / name).string(); }

    static std::string READ(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Plays the script from the main menu: a key first takes the title screen away.
    RUN PLAY(const std::string& script) const {
        std::ofstream(PATH("script.txt")) << "wait\nkey Space\n" << script;
        const std::string command = "cd '" VELMORIA_RUN_DIR "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                                    PATH("script.txt") + "' --final-text '" + PATH("final.txt") + "' >'" +
                                    PATH("out.txt") + "' 2>&1";
        const int raw = std::system(command.c_str());
        RUN run;
        run.STATUS = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.FINAL_TEXT = READ(PATH("final.txt"));
        return run;
    }
};

void EXPECT_MENU(const std::string& screen) {
    EXPECT_NE(screen.find("VELMORIA : MAIN MENU"), std::string::npos) << screen;
    for (const char* line : {"0 : Exit", "1 : Begin new game", "2 : Load existing game", "3 : View world maps",
                             "4 : Instructions", "Enter option required :"})
        EXPECT_NE(screen.find(line), std::string::npos) << line << " missing from\n" << screen;
}

}  // namespace

TEST_F(EndToEnd, MenuThenExit) {
    const RUN run = PLAY("wait\nsnap-text " + PATH("menu.txt") + "\ntype 0\n");
    EXPECT_EQ(run.STATUS, 0) << READ(PATH("out.txt"));
    EXPECT_MENU(READ(PATH("menu.txt")));
    // Leaving the program clears the screen and shows no error screen.
    EXPECT_EQ(run.FINAL_TEXT.find_first_not_of(" \n"), std::string::npos) << run.FINAL_TEXT;
}

TEST_F(EndToEnd, OptionOutsideTheMenuAsksAgain) {
    // The script ends while the program still waits for an option.
    const RUN run = PLAY("wait\ntype 9\n");
    EXPECT_EQ(run.STATUS, 3) << READ(PATH("out.txt"));
    EXPECT_MENU(run.FINAL_TEXT);
}

TEST_F(EndToEnd, EmptyEntryExits) {
    const RUN run = PLAY("wait\nkey Enter\n");
    EXPECT_EQ(run.STATUS, 0) << READ(PATH("out.txt"));
}
