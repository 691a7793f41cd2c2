// The remembered settings: written and read back, a missing or broken file, and
// the folders they and the saved games live in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/folders.h"
#include "app/settings.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a test that looks for missing text must
// first make sure the file was written.
std::string READ_TEXT(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets an environment variable for the test's life.
struct ENV {
    std::string NAME;
    // Empty means the variable was not set at all, which is different from being set to an empty
    // string; the destructor restores either state.
    std::optional<std::string> OLD;
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // the change. A null value removes the variable.
    ENV(const char* name, const char* value) : NAME(name) {
        if (const char* old = std::getenv(name)) OLD = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Objects are destroyed in reverse order, so two of them on one variable unwind correctly: in
    // the folders test no_home first puts back /home/player, then home puts back the real value.
    ~ENV() {
        if (OLD) setenv(NAME.c_str(), OLD->c_str(), 1);
        else unsetenv(NAME.c_str());
    }
};

}  // namespace

TEST(Settings, WrittenAndReadBack) {
    SCRATCH_DIR dir;
    SETTINGS s;
    // A negative place must survive the round trip, as must speed 0 below: neither may be taken
    // for "not set".
    s.WINDOW_X = -20;
    s.WINDOW_Y = 40;
    s.WINDOW_WIDTH = 1024;
    s.WINDOW_HEIGHT = 768;
    s.FULLSCREEN = true;
    s.SPEED = 0;
    s.MOUSE = false;
    std::string error;
    // The test makes neither config nor velmoria inside the scratch folder, so WRITE_SETTINGS has
    // to create the missing folders itself.
    const std::string path = (dir.DIR / "config" / "velmoria" / "velmoria.ini").string();
    ASSERT_TRUE(WRITE_SETTINGS(path, s, error)) << error;
    const std::string text = READ_TEXT(path);
    EXPECT_NE(text.find("window-width=1024"), std::string::npos) << text;
    EXPECT_NE(text.find("mouse=false"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(path + ".new"));

    SETTINGS back;
    ASSERT_TRUE(READ_SETTINGS(path, back, error)) << error;
    EXPECT_EQ(back, s);

    // A window never placed is written without a place and read back centred.
    SETTINGS centred;
    centred.WINDOW_WIDTH = 800;
    centred.WINDOW_HEIGHT = 600;
    ASSERT_TRUE(WRITE_SETTINGS(path, centred, error)) << error;
    EXPECT_EQ(READ_TEXT(path).find("window-x"), std::string::npos);
    // back still holds the place -20, 40 from the first reading. Starting from fresh settings
    // makes sure that the centred place comes from this reading.
    back = SETTINGS{};
    ASSERT_TRUE(READ_SETTINGS(path, back, error)) << error;
    EXPECT_EQ(back, centred);
}

TEST(Settings, AMissingFileChangesNothingAndABrokenOneIsReportedAndLeftAside) {
    SCRATCH_DIR dir;
    SETTINGS s;
    s.SPEED = 3;
    std::string error;
    // A missing file counts as success, as on a first run, and the 3 set above must stay. The bare
    // names used here resolve inside the scratch folder.
    EXPECT_TRUE(READ_SETTINGS("missing.ini", s, error));
    EXPECT_EQ(s.SPEED, 3);

    // Keys of a later version are passed over.
    std::ofstream("later.ini") << "speed=5\ncolour-scheme=amber\n";
    EXPECT_TRUE(READ_SETTINGS("later.ini", s, error)) << error;
    EXPECT_EQ(s.SPEED, 5);

    for (const char* text : {"speed=fast\n", "speed=500\n", "window-width=100\n", "fullscreen=maybe\n"}) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before it
        // is read. The valid mouse=false comes first on purpose: the comparison with SETTINGS{}
        // below shows that one bad line discards the good ones too.
        std::ofstream("broken.ini", std::ios::trunc) << "mouse=false\n" << text;
        SETTINGS t;
        // Cleared each round so that the file name found below can't be left over from the
        // previous text.
        error.clear();
        EXPECT_FALSE(READ_SETTINGS("broken.ini", t, error)) << text;
        EXPECT_EQ(t, SETTINGS{}) << text;
        EXPECT_NE(error.find("broken.ini"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }

    // A settings file that cannot be written says so and leaves nothing behind.
    fs::create_directory("blocked.ini");
    // A folder already holds this name, so putting a file there fails whatever permissions the
    // user running the test has.
    EXPECT_FALSE(WRITE_SETTINGS("blocked.ini", s, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists("blocked.ini.new"));
}

TEST(Folders, TheXdgFoldersWithTheirDefaultsUnderHome) {
    {
        ENV data("XDG_DATA_HOME", "/tmp/xdg-data");
        ENV config("XDG_CONFIG_HOME", "/tmp/xdg-config");
        EXPECT_EQ(USER_GAME_FOLDER(), "/tmp/xdg-data/velmoria");
        EXPECT_EQ(USER_SETTINGS_FILE(), "/tmp/xdg-config/velmoria/velmoria.ini");
    }
    ENV home("HOME", "/home/player");
    // Unset, empty and relative values must all give the default under HOME. The cast is needed
    // because a braced list must have one element type, and a bare nullptr doesn't match the
    // string literals.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/folder"}) {
        ENV data("XDG_DATA_HOME", value);
        ENV config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(USER_GAME_FOLDER(), "/home/player/.local/share/velmoria");
        EXPECT_EQ(USER_SETTINGS_FILE(), "/home/player/.config/velmoria/velmoria.ini");
    }
    ENV no_home("HOME", nullptr);
    // XDG_DATA_HOME has to go as well, since the loop has restored the tester's own value and that
    // would supply a folder even without HOME.
    ENV data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(USER_GAME_FOLDER(), "");
    std::string error;
    EXPECT_FALSE(ENTER_GAME_FOLDER(USER_GAME_FOLDER(), error));
    EXPECT_NE(error.find("--dir"), std::string::npos) << error;
}

TEST(Folders, TheDataFolderIsTheInstalledShareFolderOrTheBuildsOwn) {
    SCRATCH_DIR dir;
    fs::create_directories("prefix/bin");
    fs::create_directories("prefix/share/velmoria");
    std::ofstream("prefix/bin/velmoria") << "";
    // The share folder exists but is still empty, and that is not enough: it is accepted once
    // zandrik.ico lies in it.
    EXPECT_EQ(SHIPPED_DATA_FOLDER((dir.DIR / "prefix/bin/velmoria").string()), "");
    std::ofstream("prefix/share/velmoria/zandrik.ico") << "";
    // The expected path is made canonical because the temporary folder may itself be reached
    // through a symbolic link.
    EXPECT_EQ(SHIPPED_DATA_FOLDER((dir.DIR / "prefix/bin/velmoria").string()),
              (fs::canonical(dir.DIR) / "prefix/share/velmoria").string());
    EXPECT_EQ(SHIPPED_DATA_FOLDER(VELMORIA_PROGRAM), fs::canonical(VELMORIA_RUN_DIR).string());
    EXPECT_EQ(SHIPPED_DATA_FOLDER(""), "");
}
