#pragma once
// Runs the real program headless from a script, in the directory that holds
// its data files, with every file of the run kept in a temporary folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class PROGRAM_RUN : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmoria-run-XXXXXX").string();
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
    static std::vector<std::string> LINES(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Plays `script` from the main menu (a key first takes the title screen
    // away) and returns the exit status. The final text snapshot goes to
    // final.txt and the program's own output to out.txt; `options` are added
    // to the command line as they stand. `where` is the directory it runs in.
    int PLAY(const std::string& script, const std::string& options = "",
             const std::string& where = VELMORIA_RUN_DIR) const {
        std::ofstream(PATH("script.txt")) << "wait\nkey Space\n" << script;
        const std::string command = "cd '" + where + "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                                    PATH("script.txt") + "' --final-text '" + PATH("final.txt") + "' " + options +
                                    " >'" + PATH("out.txt") + "' 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string FINAL_TEXT() const { return READ(PATH("final.txt")); }
    std::string OUTPUT() const { return READ(PATH("out.txt")); }
};

// A new game from the main menu: two players, player 2 human, no mouse, seed 7
// assumed. Player 2 holds region 1 and places its 54 initial armies there, one
// at a time; player 1 places last but one each round, player 2 last. Ends at
// player 2's first action line.
inline std::string HUMAN_PLAYER_2_PLACED() {
    std::string script =
        "wait\ntype 1\nwait\nkey Enter\ntype 2\nkey Enter Enter Enter Enter\ntype 2\n"
        "key Enter Enter Enter Enter\ntype n\nkey Enter\nwait\ntype y\nwait\n";
    for (int army = 0; army < 54; ++army) script += "type 1\nkey Enter\nwait\n";
    return script;
}
