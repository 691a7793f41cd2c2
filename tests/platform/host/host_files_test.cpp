// Files replaced together: a rename that fails after others were done puts the
// old files back, and a replacement never committed changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Takes a FILE_REPLACEMENT through ADD for each target and then COMMIT, or lets it go out of scope
// without one, and compares the directory with what it held before. The helpers use names relative
// to the current directory, which SCRATCH_DIR has to make an empty one, so it is declared before
// anything is written. Both the names and the texts are checked, so a leftover temporary file
// fails a test just as wrong contents do.
std::string READ_TEXT(const std::string& name) {
    const std::vector<uint8_t> bytes = READ_BYTES(name);
    return std::string(bytes.begin(), bytes.end());
}

void WRITE_TEXT(const std::string& name, const std::string& text) {
    WRITE_BYTES(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Sorted because directory_iterator promises no order, while the tests compare whole lists.
std::vector<std::string> NAMES_HERE() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileReplacement, ALaterRenameThatFailsPutsTheEarlierFilesBack) {
    // Undoing the first rename differs in the two cases: an old a.wld must get its text back,
    // whereas a new one must be gone again.
    for (const bool first_there : {true, false}) {
        SCOPED_TRACE(first_there ? "the first file was there" : "the first file was new");
        SCRATCH_DIR dir;
        if (first_there) WRITE_TEXT("a.wld", "the old world");
        WRITE_TEXT("a.map", "the old map");
        const std::vector<std::string> before = NAMES_HERE();
        FILE_REPLACEMENT replacement;
        std::string why;
        ASSERT_TRUE(replacement.ADD("a.wld", "the new world", why)) << why;
        ASSERT_TRUE(replacement.ADD("a.map", "the new map", why)) << why;
        // The second file's new contents vanish before the commit (somebody
        // cleaning up), so its rename fails after the first one's was done.
        for (const std::string& name : NAMES_HERE())
            if (name.rfind("a.map.", 0) == 0) fs::remove(name);
        fs::path failed;
        EXPECT_FALSE(replacement.COMMIT(why, failed));
        // The failure is reported under the target's name, not that of the temporary file that
        // went missing.
        EXPECT_EQ(failed, "a.map");
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(NAMES_HERE(), before);
        if (first_there) {
            EXPECT_EQ(READ_TEXT("a.wld"), "the old world");
        }
        EXPECT_EQ(READ_TEXT("a.map"), "the old map");
    }
}

TEST(FileReplacement, OneNeverCommittedChangesNothingAndOneCommittedReplacesEveryFile) {
    SCRATCH_DIR dir;
    WRITE_TEXT("a.wld", "the old world");
    {
        FILE_REPLACEMENT replacement;
        std::string why;
        ASSERT_TRUE(replacement.ADD("a.wld", "the new world", why)) << why;
        ASSERT_TRUE(replacement.ADD("a.map", "the new map", why)) << why;
        // The three are the old a.wld and one new file for each ADD; a.map itself does not exist
        // yet.
        EXPECT_EQ(NAMES_HERE().size(), 3u) << "each new file is written beside its target";
    }
    // The end of the inner scope destroyed the uncommitted replacement, which must take both of
    // its new files with it.
    EXPECT_EQ(NAMES_HERE(), std::vector<std::string>{"a.wld"});
    EXPECT_EQ(READ_TEXT("a.wld"), "the old world");

    FILE_REPLACEMENT replacement;
    std::string why;
    fs::path failed;
    ASSERT_TRUE(replacement.ADD("a.wld", "the new world", why)) << why;
    ASSERT_TRUE(replacement.ADD("a.map", "the new map", why)) << why;
    ASSERT_TRUE(replacement.COMMIT(why, failed)) << why;
    EXPECT_EQ(NAMES_HERE(), (std::vector<std::string>{"a.map", "a.wld"}));
    EXPECT_EQ(READ_TEXT("a.wld"), "the new world");
    EXPECT_EQ(READ_TEXT("a.map"), "the new map");
}
