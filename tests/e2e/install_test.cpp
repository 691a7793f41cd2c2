// The installed game: `cmake --install` into a temporary prefix puts every file
// in its place, and the installed program, run from a folder of its own with the
// data folder made read-only, finds its data and plays a seeded game.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so this can also be used in failure
// messages.
std::string READ_TEXT(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the exit code of the shell command, or -1 if the shell did not exit normally.
int RUN(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Paths are relative to `root` and sorted, so two listings can be compared directly. They show
// files added or removed, but neither changed contents nor empty folders.
std::set<std::string> FILES_UNDER(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
    return files;
}

// Deleting a file needs write permission on its folder, which the test takes away from the data
// folder. Errors go into `ec`, so clean-up carries on after a failed or partial install. The
// iterator does not visit `root` itself, hence the last call.
void MAKE_WRITABLE(const fs::path& root) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::permissions(root, fs::perms::owner_write, fs::perm_options::add, ec);
}

class Installed : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // `mkdtemp` replaces the six X's in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "velmoria-install-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    void TearDown() override {
        // This has to come before `remove_all`, which throws when it cannot delete from a
        // read-only folder. It also runs when an assertion has ended the test early.
        MAKE_WRITABLE(root);
        fs::remove_all(root);
    }
};

}  // namespace

TEST_F(Installed, PutsEveryFileInPlaceAndPlaysFromAnyFolderWithReadOnlyData) {
    const fs::path prefix = root / "prefix";
    // The rest of the test needs the installed files, so a failed install stops it here and shows
    // the captured output.
    ASSERT_EQ(RUN("cmake --install '" VELMORIA_BUILD_DIR "' --prefix '" + prefix.string() + "' >'" +
                  (root / "install.txt").string() + "' 2>&1"),
              0)
        << READ_TEXT(root / "install.txt");
    const std::set<std::string> files = FILES_UNDER(prefix);
    // Each listed file must be there, while further ones are accepted: shards.wld, used below, is
    // not in the list.
    for (const char* file :
         {"bin/velmoria", "bin/velmoria-lab", "bin/velmoria-world", "share/velmoria/world90.wld",
          "share/velmoria/world90.map", "share/velmoria/zandrik.ico", "share/velmoria/zandrik.hlp",
          "share/velmoria/lab_plots.py", "share/applications/velmoria.desktop", "share/man/man6/velmoria.6",
          "share/man/man6/velmoria-lab.6", "share/man/man6/velmoria-world.6",
          "share/metainfo/org.example.velmoria.metainfo.xml", "share/icons/hicolor/16x16/apps/velmoria.png",
          "share/icons/hicolor/48x48/apps/velmoria.png", "share/icons/hicolor/256x256/apps/velmoria.png",
          "share/icons/hicolor/scalable/apps/velmoria.svg",
          "share/doc/velmoria/making-worlds.md"})
        EXPECT_EQ(files.count(file), 1u) << file;
    const std::string desktop = READ_TEXT(prefix / "share/applications/velmoria.desktop");
    // The line breaks on both sides pin the whole line, so a command with extra arguments would
    // not match.
    EXPECT_NE(desktop.find("\nExec=velmoria\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=velmoria\n"), std::string::npos) << desktop;

    // Nobody may write to the data folder; the game plays in a folder that holds nothing.
    const fs::path data = prefix / "share" / "velmoria";
    for (const auto& entry : fs::directory_iterator(data))
        fs::permissions(entry.path(), fs::perms::all, fs::perm_options::remove);
    for (const auto& entry : fs::directory_iterator(data))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Only the write bits go. The folder keeps its execute and read bits, without which its files
    // could not be reached or listed.
    fs::permissions(data, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The listing is compared again after the game. That catches a new file even where permissions
    // do not stop the write, as for root.
    const std::set<std::string> shipped = FILES_UNDER(data);
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directory(elsewhere);

    // A simulation of ten computer players, set up through the menu and played to its end.
    std::ofstream(root / "script.txt") << "wait\nkey Space\nwait\ntype 1\nwait\n"
                                          "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
                                          "type 0\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntype n\nkey Enter\n"
                                          "type y\nwait\n";
    // The game runs inside `elsewhere`, so ../script.txt is the script in `root`, and the trace,
    // final text and output land beside each other in `elsewhere`.
    const int status = RUN("cd '" + elsewhere.string() + "' && '" + (prefix / "bin/velmoria").string() +
                           "' --headless --script ../script.txt --seed 7 --trace trace.txt --final-text final.txt"
                           " >out.txt 2>&1");
    // 3 and not 0: the game is over, but the program still waits when the script is used up.
    EXPECT_EQ(status, 3) << READ_TEXT(elsewhere / "out.txt");
    EXPECT_NE(READ_TEXT(elsewhere / "final.txt").find("has conquered"), std::string::npos)
        << READ_TEXT(elsewhere / "final.txt");
    // Without this, two empty traces would pass as the same game in the last comparison.
    EXPECT_GT(READ_TEXT(elsewhere / "trace.txt").size(), 0u);
    EXPECT_EQ(FILES_UNDER(data), shipped);

    // The world tool names its installed guide, and finds the shipped worlds from any folder.
    const std::string tool = "cd '" + elsewhere.string() + "' && '" + (prefix / "bin/velmoria-world").string() + "' ";
    ASSERT_EQ(RUN(tool + "--help >help.txt 2>&1"), 0);
    // The prefix is a temporary folder picked during the test, so a guide path fixed when the tool
    // was built would not match.
    EXPECT_NE(READ_TEXT(elsewhere / "help.txt").find((prefix / "share/doc/velmoria/making-worlds.md").string()),
              std::string::npos)
        << READ_TEXT(elsewhere / "help.txt");
    // A bare file name that does not exist in `elsewhere`, so the tool has to look in its data
    // folder.
    ASSERT_EQ(RUN(tool + "dump shards.wld >shards.txt 2>&1"), 0) << READ_TEXT(elsewhere / "shards.txt");
    EXPECT_NE(READ_TEXT(elsewhere / "shards.txt").find("world: The Shattered Reaches\n"), std::string::npos);

    // The same seed plays the same game as the built program in its own folder.
    const int built = RUN("cd '" VELMORIA_RUN_DIR "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                          (root / "script.txt").string() + "' --seed 7 --trace '" + (root / "built.txt").string() +
                          "' >/dev/null 2>&1");
    EXPECT_EQ(built, 3);
    // The traces are compared as whole texts, so a single differing turn fails the test.
    EXPECT_EQ(READ_TEXT(elsewhere / "trace.txt"), READ_TEXT(root / "built.txt"));
}
