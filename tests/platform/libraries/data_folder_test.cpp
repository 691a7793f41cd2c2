// The data folder: shipped files the current directory lacks are opened from
// there for reading only and listed with the current directory's files.
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/libraries/dos.h"
#include "tests/support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

class DataFolder : public PLATFORM_TEST {
protected:
    SCRATCH_DIRECTORY dir_;
    fs::path data_ = dir_.PATH() / "shipped";
    void SetUp() override {
        PLATFORM_TEST::SetUp();
        fs::create_directory(data_);
        std::ofstream(data_ / "world90.wld", std::ios::binary) << "SHIPPED";
        std::ofstream(data_ / "world90.map", std::ios::binary) << "MAP";
        std::ofstream(data_ / "zandrik.hlp") << "help line\n";
        fs::create_directory(data_ / "sub.wld");  // a folder is never taken for a file
        fs::create_directory("game");
        fs::current_path("game");
        DOS_SET_DATA_DIR(data_.string());
    }
    void TearDown() override {
        DOS_SET_DATA_DIR("");
        fs::current_path(dir_.PATH());
        PLATFORM_TEST::TearDown();
    }
    static std::vector<std::string> FIND(const std::string& mask) {
        std::vector<std::string> names;
        SEARCHREC s;
        for (FINDFIRST(mask, 0, s); DOSERROR == 0; FINDNEXT(s))
            names.push_back(s.NAME + ((s.ATTR & READONLY) ? " (read-only)" : ""));
        return names;
    }
};

TEST_F(DataFolder, AShippedFileIsReadFromTheDataFolderAndNeverWrittenThere) {
    DOS_FILE f;
    ASSIGN(f, "WORLD90.WLD");
    RESET(f, 7);  // FILEMODE 2, read and write, as the game opens its worlds
    ASSERT_EQ(IORESULT(), 0);
    std::array<char, 7> record{};
    READ_RECORD(f, record.data());
    EXPECT_EQ(IORESULT(), 0);
    EXPECT_EQ(std::string(record.data(), 7), "SHIPPED");
    SEEK(f, 0);
    WRITE_RECORD(f, "CHANGED");
    EXPECT_EQ(IORESULT(), IO_ACCESS_DENIED);
    CLOSE(f);
    IORESULT();

    // Even a data folder the player may not write to serves its files.
    ASSERT_EQ(::chmod(data_.c_str(), 0555), 0);
    DOS_TEXT help;
    ASSIGN(help, "zandrik.hlp");
    RESET(help);
    ASSERT_EQ(IORESULT(), 0);
    std::string line;
    READLN(help, line);
    EXPECT_EQ(line, "help line");
    CLOSE(help);
    ::chmod(data_.c_str(), 0755);

    // Creating a file of that name makes the player's own copy, which wins from then on.
    REWRITE(f, 3);
    WRITE_RECORD(f, "OWN");
    CLOSE(f);
    ASSERT_EQ(IORESULT(), 0);
    EXPECT_TRUE(fs::exists("WORLD90.WLD"));
    RESET(f, 3);
    READ_RECORD(f, record.data());
    EXPECT_EQ(IORESULT(), 0);
    EXPECT_EQ(std::string(record.data(), 3), "OWN");
    CLOSE(f);
    std::ifstream shipped(data_ / "world90.wld");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(shipped), {}), "SHIPPED");
}

TEST_F(DataFolder, OnlyPlainNamesMissingHereFallBackAndListingsMergeBothFolders) {
    DOS_FILE f;
    ASSIGN(f, "./world90.wld");  // a name with a folder means that folder only
    RESET(f, 1);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_FOUND);
    ASSIGN(f, "sub.wld");
    RESET(f, 1);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_FOUND);

    std::ofstream("WORLD90.MAP") << "own";
    std::ofstream("mygame.wld") << "own";
    EXPECT_EQ(FIND("*.wld"), (std::vector<std::string>{"mygame.wld", "world90.wld (read-only)"}));
    EXPECT_EQ(FIND("*.map"), (std::vector<std::string>{"WORLD90.MAP"}));  // the player's copy hides the shipped one
    EXPECT_EQ(FIND("*.SAV"), std::vector<std::string>{});

    DOS_SET_DATA_DIR("");
    EXPECT_EQ(FIND("*.wld"), (std::vector<std::string>{"mygame.wld"}));
    ASSIGN(f, "zandrik.hlp");
    RESET(f, 1);
    EXPECT_EQ(IORESULT(), IO_FILE_NOT_FOUND);
}

}  // namespace
