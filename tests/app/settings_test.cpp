// The remembered settings: written and read back, a missing or broken file, and
// the folders they and the saved games live in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/folders.h"
#include "app/settings.h"
#include "tests/support/file_calls.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks that settings survive a trip to disk, that bad input leaves the caller's values alone,
// that a write swaps in a whole file, and that the folders are worked out from the environment or
// the program's path. Tests that use bare names such as broken.ini rely on SCRATCH_DIR having put
// the process in an empty directory. ENV changes the environment for one scope. Two tests start
// further processes: one forks competing writers, the other runs this program again under strace.
std::string READ_TEXT(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets an environment variable for the test's life.
struct ENV {
    std::string NAME;
    std::optional<std::string> OLD;
    ENV(const char* name, const char* value) : NAME(name) {
        // The value is copied before setenv runs, because a later change to the environment may
        // invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) OLD = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Objects for the same name must end in reverse order, as nested scopes give: each puts back
    // what it found, so HOME set twice goes back to the first setting and then to the original.
    ~ENV() {
        if (OLD) setenv(NAME.c_str(), OLD->c_str(), 1);
        else unsetenv(NAME.c_str());
    }
};

}  // namespace

TEST(Settings, WrittenAndReadBack) {
    SCRATCH_DIR dir;
    SETTINGS s;
    s.WINDOW_X = -20;
    s.WINDOW_Y = 40;
    s.WINDOW_WIDTH = 1024;
    s.WINDOW_HEIGHT = 768;
    s.FULLSCREEN = true;
    s.SPEED = 0;
    s.MOUSE = false;
    // The settings page's choices, each away from its default.
    s.COMFORT = false;
    s.HIGH_CONTRAST = true;
    s.SHARP_SCALING = true;
    std::string error;
    // Nothing here creates config/velmoria, so the write must make both folders itself.
    const std::string path = (dir.DIR / "config" / "velmoria" / "velmoria.ini").string();
    ASSERT_TRUE(WRITE_SETTINGS(path, s, error)) << error;
    const std::string text = READ_TEXT(path);
    EXPECT_NE(text.find("window-width=1024"), std::string::npos) << text;
    EXPECT_NE(text.find("mouse=false"), std::string::npos) << text;
    EXPECT_NE(text.find("comfort=false"), std::string::npos) << text;
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    SETTINGS back;
    ASSERT_TRUE(READ_SETTINGS(path, back, error)) << error;
    EXPECT_EQ(back, s);

    // A window never placed is written without a place and read back centred.
    SETTINGS centred;
    centred.WINDOW_WIDTH = 800;
    centred.WINDOW_HEIGHT = 600;
    ASSERT_TRUE(WRITE_SETTINGS(path, centred, error)) << error;
    EXPECT_EQ(READ_TEXT(path).find("window-x"), std::string::npos);
    // The first read left WINDOW_X at -20. The new file has no window-x key, so without this reset
    // an old place could survive the read and upset the comparison.
    back = SETTINGS{};
    ASSERT_TRUE(READ_SETTINGS(path, back, error)) << error;
    EXPECT_EQ(back, centred);
}

TEST(Settings, AMissingFileChangesNothingAndABrokenOneIsReportedAndLeftAside) {
    SCRATCH_DIR dir;
    SETTINGS s;
    s.SPEED = 3;
    std::string error;
    EXPECT_TRUE(READ_SETTINGS("missing.ini", s, error));
    EXPECT_EQ(s.SPEED, 3);

    // Keys of a later version are passed over.
    std::ofstream("later.ini") << "speed=5\ncolour-scheme=amber\n";
    EXPECT_TRUE(READ_SETTINGS("later.ini", s, error)) << error;
    EXPECT_EQ(s.SPEED, 5);

    for (const char* text : {"speed=fast\n", "speed=500\n", "window-width=100\n", "fullscreen=maybe\n"}) {
        // The valid line comes first, so a reader that applied lines as it went would already have
        // taken mouse=false when it met the bad one. The stream is a temporary, closed at the end
        // of the statement, so the text is in the file before the read.
        std::ofstream("broken.ini", std::ios::trunc) << "mouse=false\n" << text;
        SETTINGS t;
        error.clear();
        EXPECT_FALSE(READ_SETTINGS("broken.ini", t, error)) << text;
        EXPECT_EQ(t, SETTINGS{}) << text;
        EXPECT_NE(error.find("broken.ini"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }

    // A settings file that cannot be written says so and leaves nothing behind.
    fs::create_directory("blocked.ini");
    EXPECT_FALSE(WRITE_SETTINGS("blocked.ini", s, error));
    EXPECT_FALSE(error.empty());
    // The three are later.ini, broken.ini and the directory blocked.ini; a stray temporary file
    // would make four.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3) << "nothing is left behind";
}

TEST(Settings, WrittenOverARegularFileOrThroughALinkToOneAndNothingElse) {
    SCRATCH_DIR dir;
    struct CASE {
        std::string NAME;
        std::function<void()> PREPARE;
        bool WRITTEN;
    };
    const std::vector<CASE> cases = {
        {"a file", [] { std::ofstream("config/velmoria.ini") << "speed=2\n"; }, true},
        {"a link to a file kept elsewhere",
         [] {
             std::ofstream("dotfiles/velmoria.ini") << "speed=2\n";
             // A relative target is resolved from the folder that holds the link, here config, not
             // from the current directory.
             fs::create_symlink("../dotfiles/velmoria.ini", "config/velmoria.ini");
         },
         true},
        {"a link to a link to a file",
         [] {
             std::ofstream("dotfiles/velmoria.ini") << "speed=2\n";
             fs::create_symlink("velmoria.ini", "dotfiles/current.ini");
             fs::create_symlink(fs::absolute("dotfiles/current.ini"), "config/velmoria.ini");
         },
         true},
        {"a fifo", [] { ASSERT_EQ(mkfifo("config/velmoria.ini", 0600), 0); }, false},
        {"a directory", [] { fs::create_directory("config/velmoria.ini"); }, false},
        {"a link to a directory", [] { fs::create_symlink("../dotfiles", "config/velmoria.ini"); }, false},
        {"a link to a fifo",
         [] {
             ASSERT_EQ(mkfifo("dotfiles/fifo", 0600), 0);
             fs::create_symlink("../dotfiles/fifo", "config/velmoria.ini");
         },
         false},
        {"a link that leads nowhere", [] { fs::create_symlink("../dotfiles/none.ini", "config/velmoria.ini"); }, false},
    };
    SETTINGS s;
    s.SPEED = 9;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        fs::remove_all("config");
        fs::remove_all("dotfiles");
        fs::create_directory("config");
        fs::create_directory("dotfiles");
        c.PREPARE();
        // Each name in the two folders, with what it is.
        const auto kinds = [] {
            std::vector<std::string> kinds;
            for (const char* folder : {"config", "dotfiles"})
                for (const auto& e : fs::directory_iterator(folder)) {
                    // symlink_status does not follow links, so a link that had been replaced by a
                    // regular file would change from link to file in the list. A fifo comes out as
                    // other.
                    const fs::file_type type = e.symlink_status().type();
                    kinds.push_back(e.path().string() + (type == fs::file_type::regular     ? " file"
                                                         : type == fs::file_type::symlink ? " link"
                                                         : type == fs::file_type::directory ? " directory"
                                                                                            : " other"));
                }
            std::sort(kinds.begin(), kinds.end());
            return kinds;
        };
        const auto before = kinds();
        std::string error;
        const bool written = WRITE_SETTINGS("config/velmoria.ini", s, error);
        EXPECT_EQ(kinds(), before) << "a link stays a link, nothing is left behind, and what is no file is left alone";
        if (c.WRITTEN) {
            EXPECT_TRUE(written) << error;
            // The read follows links, so in the link cases this shows that the file in dotfiles
            // got the new text in place of speed=2.
            EXPECT_NE(READ_TEXT("config/velmoria.ini").find("speed=9\n"), std::string::npos);
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(error.find("cannot write the settings file config/velmoria.ini ("), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

TEST(Settings, ReadOnlyFromARegularFileOfAtMost64KiB) {
    SCRATCH_DIR dir;
    const auto padded = [](std::size_t size) {
        std::string text = "speed=7\n#";
        // The opening text is 9 characters and the closing newline 1, so for 65536 there are 65526
        // x's and the total is exact. A size below 10 would wrap round in the unsigned
        // subtraction.
        text += std::string(size - text.size() - 1, 'x') + "\n";
        return text;
    };
    // 65536 bytes is the largest size accepted and 65537 the first refused. The filler is a #
    // line, which the reader must pass over.
    std::ofstream("full.ini") << padded(64 * 1024);
    std::ofstream("long.ini") << padded(64 * 1024 + 1);
    fs::create_symlink("full.ini", "link.ini");
    fs::create_directory("folder.ini");
    // The fifo has no writer, so a plain blocking open for reading would hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo("fifo.ini", 0600), 0);
    struct CASE {
        std::string PATH;
        bool READ;
    };
    // The two devices show that the kind of file decides, not its content: /dev/null would look
    // like an empty file, and /dev/zero has no end. The link to full.ini is accepted because its
    // target is a regular file.
    for (const CASE& c : std::vector<CASE>{{"full.ini", true},
                                           {"link.ini", true},
                                           {"long.ini", false},
                                           {"folder.ini", false},
                                           {"/dev/null", false},
                                           {"fifo.ini", false},
                                           {"/dev/zero", false}}) {
        SCOPED_TRACE(c.PATH);
        SETTINGS s;
        std::string error;
        EXPECT_EQ(READ_SETTINGS(c.PATH, s, error), c.READ) << error;
        // A refused file must leave the speed at its default, although long.ini begins with a
        // valid speed=7.
        EXPECT_EQ(s.SPEED, c.READ ? 7 : SETTINGS{}.SPEED);
        if (!c.READ) {
            EXPECT_EQ(error.find("the settings file " + c.PATH + " was not read ("), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

TEST(Settings, APlantedLinkAtATemporaryNameIsNotWrittenThrough) {
    SCRATCH_DIR dir;
    std::ofstream("victim") << "somebody's file";
    for (const char* name : {"velmoria.ini.new", "velmoria.ini.part", "velmoria.ini~"})
        fs::create_symlink("victim", name);
    SETTINGS s;
    s.SPEED = 4;
    std::string error;
    ASSERT_TRUE(WRITE_SETTINGS("velmoria.ini", s, error)) << error;
    EXPECT_EQ(READ_TEXT("victim"), "somebody's file");
    EXPECT_EQ(fs::symlink_status("velmoria.ini").type(), fs::file_type::regular);
    EXPECT_NE(READ_TEXT("velmoria.ini").find("speed=4\n"), std::string::npos);
    for (const char* name : {"velmoria.ini.new", "velmoria.ini.part", "velmoria.ini~"})
        EXPECT_TRUE(fs::is_symlink(name)) << name;
}

// Writers in separate processes, all at once: each replaces the whole file, and
// a reader meanwhile only ever finds one writer's whole text.
TEST(Settings, WritersAtOnceLeaveOneWholeFileAndAReaderNeverSeesAPartOne) {
    SCRATCH_DIR dir;
    constexpr int WRITERS = 8, WRITES = 40;
    // Gives each writer its own settings, in the parent and the children alike. Writer 3 gets
    // speed 3, width 643 and the place -30000, -30000; writer 2 gets speed 2, width 642 and no
    // place.
    const auto settings_of = [](int writer) {
        SETTINGS s;
        s.SPEED = writer;
        s.WINDOW_WIDTH = 640 + writer;
        s.WINDOW_HEIGHT = 480;
        if (writer % 2 == 1) s.WINDOW_X = s.WINDOW_Y = -10000 * writer;  // texts of different lengths
        return s;
    };
    std::set<std::string> whole;
    std::string error;
    for (int w = 0; w < WRITERS; ++w) {
        ASSERT_TRUE(WRITE_SETTINGS("sample.ini", settings_of(w), error)) << error;
        whole.insert(READ_TEXT("sample.ini"));
    }
    fs::remove("sample.ini");
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(WRITERS));
    // The file must exist before the reading starts, because READ_TEXT gives an empty string for a
    // missing file and that would count as a bad read.
    ASSERT_TRUE(WRITE_SETTINGS("velmoria.ini", settings_of(0), error)) << error;

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < WRITERS; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child has its own copy of the write end. While any copy stays open the read
            // below cannot see the end of the pipe, so the children would wait for ever.
            close(start[1]);
            char c;
            (void)!read(start[0], &c, 1);  // all start when the pipe closes
            std::string e;
            bool all_written = true;
            for (int i = 0; i < WRITES; ++i) all_written &= WRITE_SETTINGS("velmoria.ini", settings_of(w), e);
            // _exit skips destructors and exit handlers, so the child neither runs dir's
            // destructor nor returns into the test framework.
            _exit(all_written ? 0 : 1);
        }
        writers.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    int reads = 0, bad_reads = 0;
    std::string a_bad_read;
    std::size_t running = writers.size();
    std::vector<int> statuses;
    // Each round reads once and collects at most one child, so there are at least eight reads
    // however quick the writers are.
    while (running > 0) {
        const std::string text = READ_TEXT("velmoria.ini");
        ++reads;
        if (!whole.count(text)) {
            if (bad_reads++ == 0) a_bad_read = text;
        }
        int status = 0;
        // WNOHANG returns 0 while the children are still busy, so the reader is never held up.
        const pid_t done = waitpid(-1, &status, WNOHANG);
        if (done > 0) {
            --running;
            statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
    }
    EXPECT_EQ(statuses, std::vector<int>(WRITERS, 0)) << "every write succeeded";
    EXPECT_EQ(bad_reads, 0) << "of " << reads << " reads, for instance:\n" << a_bad_read;
    EXPECT_EQ(whole.count(READ_TEXT("velmoria.ini")), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

// The test program runs itself under strace to see the writes' calls: with the
// variable set, this test only writes the settings.
TEST(Settings, TheFilesDataIsSyncedBeforeItIsRenamedInAndItsFolderAfter) {
    if (const char* path = std::getenv("VELMORIA_TEST_WRITE_SETTINGS")) {
        std::string error;
        ASSERT_TRUE(WRITE_SETTINGS(path, SETTINGS{}, error)) << error;
        return;
    }
    SCRATCH_DIR dir;
    const std::string self = fs::read_symlink("/proc/self/exe");
    const std::string path = (dir.DIR / "velmoria.ini").string();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // env sets the variable for the traced process only. There the test takes the early branch
    // above, so it writes once and does not start strace again.
    const auto calls = TRACE_FILE_CALLS(
        "env VELMORIA_TEST_WRITE_SETTINGS='" + path + "' '" + self + "' --gtest_filter=Settings." + test + " >/dev/null",
        "trace.txt");
    if (!calls) GTEST_SKIP() << "strace cannot trace here";
    ASSERT_EQ(calls->STATUS, 0);
    EXPECT_SYNCED_AROUND_RENAME(*calls, path, dir.DIR.string());
}

TEST(Folders, TheXdgFoldersWithTheirDefaultsUnderHome) {
    {
        ENV data("XDG_DATA_HOME", "/tmp/xdg-data");
        ENV config("XDG_CONFIG_HOME", "/tmp/xdg-config");
        EXPECT_EQ(USER_GAME_FOLDER(), "/tmp/xdg-data/velmoria");
        EXPECT_EQ(USER_SETTINGS_FILE(), "/tmp/xdg-config/velmoria/velmoria.ini");
    }
    ENV home("HOME", "/home/player");
    // Unset, empty and relative values all give the default under HOME. The cast gives the list a
    // single element type, since nullptr alone has a type of its own.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/folder"}) {
        ENV data("XDG_DATA_HOME", value);
        ENV config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(USER_GAME_FOLDER(), "/home/player/.local/share/velmoria");
        EXPECT_EQ(USER_SETTINGS_FILE(), "/home/player/.config/velmoria/velmoria.ini");
    }
    // This hides the HOME set above. With XDG_DATA_HOME gone too there is nothing to build a path
    // from, so the folder is empty and entering it must fail with a hint at --dir.
    ENV no_home("HOME", nullptr);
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
    // The share folder exists but is empty, which is not enough: it counts only once zandrik.ico
    // is in it.
    EXPECT_EQ(SHIPPED_DATA_FOLDER((dir.DIR / "prefix/bin/velmoria").string()), "");
    std::ofstream("prefix/share/velmoria/zandrik.ico") << "";
    EXPECT_EQ(SHIPPED_DATA_FOLDER((dir.DIR / "prefix/bin/velmoria").string()),
              (fs::canonical(dir.DIR) / "prefix/share/velmoria").string());
    EXPECT_EQ(SHIPPED_DATA_FOLDER(VELMORIA_PROGRAM), fs::canonical(VELMORIA_RUN_DIR).string());
    EXPECT_EQ(SHIPPED_DATA_FOLDER(""), "");
}
