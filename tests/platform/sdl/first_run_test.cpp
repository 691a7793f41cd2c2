// A first run as a new player makes it: the program, in a window on SDL's
// offscreen driver, makes the player's folder and plays in it, and remembers the
// window's settings when the window is closed; a game saved in that folder is
// listed by the next run.
#include <gtest/gtest.h>

#ifdef VELMORIA_HAVE_SDL
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string READ_TEXT(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FirstRun : public ::testing::Test {
protected:
    fs::path home;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmoria-first-XXXXXX").string();
        home = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(home); }

    // Starts the program in a window with the test's own XDG folders.
    pid_t START_WINDOW(const std::vector<std::string>& arguments) {
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                        "SDL_RENDER_DRIVER=software",
                                        "SDL_FRAMEBUFFER_ACCELERATION=0", "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CONFIG_HOME=" + (home / "config").string(), "HOME=" + home.string()};
        std::vector<std::string> args = {VELMORIA_PROGRAM};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, VELMORIA_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
        return pid;
    }
    // Runs the program headless in `folder` (made if missing) from a script; returns its status.
    int RUN_HEADLESS(const fs::path& folder, const std::string& script, const std::string& final_text) {
        std::ofstream(home / "script.txt") << script;
        const std::string command = "cd '" + home.string() + "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                                    (home / "script.txt").string() + "' --seed 5 --dir '" + folder.string() +
                                    "' --final-text '" + final_text + "' >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST_F(FirstRun, TheFolderIsMadeAndUsedAndTheSettingsAreKeptAndASaveIsListedAfterARestart) {
    const fs::path folder = home / "data" / "velmoria";
    ASSERT_FALSE(fs::exists(folder));
    const pid_t pid = START_WINDOW({"--speed", "4"});
    ASSERT_GT(pid, 0);
    // The program moves into its folder once its window is open, before the title waits for a key.
    bool inside = false;
    for (int i = 0; i < 200 && !inside; ++i) {
        std::error_code ec;
        inside = fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec) == folder;
        if (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(inside);
    // SDL turns the signal into a closed window: the program ends as its own exit would.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_directory(folder));
    const std::string settings = READ_TEXT(home / "config" / "velmoria" / "velmoria.ini");
    EXPECT_NE(settings.find("window-width="), std::string::npos) << settings;
    // The pace given on the command line was for that run only.
    EXPECT_NE(settings.find("speed=1\n"), std::string::npos) << settings;

    // A simulation saved after its first turn, played to its end.
    const std::string save =
        "wait\nkey Space\nwait\ntype 1\nwait\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
        "type 0\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntype n\nkey Enter\ntype y\n"
        "type fmygame\nkey Enter\nkey Space\nwait\nkey Space\nwait\ntype 0\n";
    ASSERT_EQ(RUN_HEADLESS(folder, save, (home / "saved.txt").string()), 0);
    EXPECT_TRUE(fs::exists(folder / "MYGAME.SAV"));
    ASSERT_EQ(RUN_HEADLESS(folder, "wait\nkey Space\nwait\ntype 2\nwait\n", (home / "list.txt").string()), 3);
    EXPECT_NE(READ_TEXT(home / "list.txt").find("MYGAME"), std::string::npos) << READ_TEXT(home / "list.txt");
}

}  // namespace
#endif
