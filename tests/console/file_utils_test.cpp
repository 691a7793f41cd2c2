// File name check, directory listing, file test and the text helpers.
#include <gtest/gtest.h>

#include <sys/stat.h>


#include "console/file_utils.h"
#include "platform/libraries/dos.h"
#include "tests/console/screen_support.h"

using namespace screen_test;

namespace {

// FILENAME_OK rewrites the string it is given, so a case records the text expected afterwards as
// well as the verdict.
struct NAME_CASE {
    const char* TYPED;
    bool OK;
    const char* AFTER;
};

class FilenameOk : public ::testing::TestWithParam<NAME_CASE> {};

TEST_P(FilenameOk, ChecksAndUpperCases) {
    // GetParam gives a constant case, so the name is copied into a string that the call may
    // change.
    std::string s = GetParam().TYPED;
    EXPECT_EQ(FILENAME_OK(s), GetParam().OK) << GetParam().TYPED;
    EXPECT_EQ(s, GetParam().AFTER) << GetParam().TYPED;
}

// A good name starts with a letter, continues with letters or digits and has at most eight
// characters. In "a.b cd" the full stop fails the name but the work goes on: b is upper-cased and
// the space cuts off the rest, which leaves "A.B". The last case shows that a byte beyond ASCII is
// not taken for a letter.
INSTANTIATE_TEST_SUITE_P(
    Names, FilenameOk,
    ::testing::Values(NAME_CASE{"game1", true, "GAME1"}, NAME_CASE{"G", true, "G"},
                      NAME_CASE{"abcdefgh", true, "ABCDEFGH"}, NAME_CASE{"Zz9", true, "ZZ9"},
                      // Refused without a change.
                      NAME_CASE{"1game", false, "1game"}, NAME_CASE{"", false, ""},
                      NAME_CASE{"abcdefghi", false, "abcdefghi"}, NAME_CASE{" ab", false, " ab"},
                      NAME_CASE{"_ab", false, "_ab"},
                      // A space ends the name.
                      NAME_CASE{"ab cd", true, "AB"}, NAME_CASE{"a ", true, "A"},
                      // A bad character fails the name, the rest is still upper-cased.
                      NAME_CASE{"ab.sav", false, "AB.SAV"}, NAME_CASE{"a-b", false, "A-B"},
                      NAME_CASE{"a.b cd", false, "A.B"}, NAME_CASE{"t\x82", false, "T\x82"}));

class FileListing : public TextScreenTest {
protected:
    // The masks in these tests name no folder, so the listing depends on this scratch directory
    // being the current one.
    SCRATCH_DIRECTORY dir;
    // The leading zero makes alphabetical and numerical order agree; without it GAME10 would sort
    // before GAME2. It is enough for numbers up to 99.
    static std::string TWO(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }
    void MAKE_FILES(int count, const std::string& prefix, const std::string& extension) {
        for (int i = 1; i <= count; ++i) dir.WRITE_FILE(prefix + TWO(i) + extension, "x");
    }
    // The rows of a listing: the frame's sides with names at columns 5, 24, 43, 62.
    static std::string LISTING_ROW(const std::vector<std::string>& names) {
        // Cells not written here are expected to be blank, so comparing a full row also catches
        // names that should not be there.
        ROW row;
        row.AT(1, "║").AT(80, "║");
        for (std::size_t i = 0; i < names.size(); ++i) row.AT(5 + static_cast<int>(i) * 19, names[i]);
        return row.str();
    }
};

TEST_F(FileListing, SixteenNamesFillTheFirstColumnAndStartTheSecond) {
    MAKE_FILES(16, "GAME", ".SAV");
    SHOW_FILES("*.SAV", "DIRECTORY OF SAVED GAMES");
    // The title has 24 characters and a space on each side, so it covers columns 27 to 52 of the
    // top edge.
    EXPECT_EQ(ROW_TEXT(1), ROW("═").AT(1, "╔").AT(27, " DIRECTORY OF SAVED GAMES ").AT(80, "╗").str());
    EXPECT_EQ(ROW_TEXT(3), LISTING_ROW({}));
    EXPECT_EQ(ROW_TEXT(4), LISTING_ROW({"GAME01.SAV", "GAME16.SAV"}));
    // A column holds fifteen names, in rows 4 to 18. Row 5 shows GAME02 and row 18 GAME15, so the
    // sixteenth name has to start the second column back in row 4.
    for (int row = 5; row <= 18; ++row) EXPECT_EQ(ROW_TEXT(row), LISTING_ROW({"GAME" + TWO(row - 3) + ".SAV"})) << row;
    EXPECT_EQ(ROW_TEXT(19), LISTING_ROW({}));
}

TEST_F(FileListing, SixtyOneNamesShowSixty) {
    MAKE_FILES(61, "M", ".MAP");
    SHOW_FILES("*.map", "DIRECTORY OF MAP FILES");
    for (int row = 4; row <= 18; ++row) {
        std::vector<std::string> names;
        // Names run down a column before moving right: row 4 of the first column gives 1, and row
        // 18 of the fourth gives 15 + 45 = 60. The 61st file has no place and is left out. The
        // last name, M60.MAP, starts at column 62 and is seven characters long, which puts the
        // cursor at 69.
        for (int column = 0; column < 4; ++column) names.push_back("M" + TWO(row - 3 + column * 15) + ".MAP");
        EXPECT_EQ(ROW_TEXT(row), LISTING_ROW(names)) << row;
    }
    EXPECT_EQ(ROW_TEXT(19), LISTING_ROW({}));
    // The cursor is left after the sixtieth name.
    EXPECT_EQ(WHEREX(), 69);
    EXPECT_EQ(WHEREY(), 18);
}

TEST_F(FileListing, MaskIsMatchedCaseBlindAndOnlyOrdinaryFilesAreListed) {
    dir.WRITE_FILE("GAME1.SAV", "x");
    dir.WRITE_FILE("other.txt", "x");
    // The folder and the dot file both end in .SAV, so the mask alone would let them in; they must
    // be left out for what they are.
    std::filesystem::create_directory(dir.PATH() / "DIR.SAV");
    dir.WRITE_FILE(".HIDDEN.SAV", "x");
    dir.WRITE_FILE("LOCKED.SAV", "x");
    ASSERT_EQ(chmod((dir.PATH() / "LOCKED.SAV").c_str(), 0444), 0);
    SHOW_FILES("*.sav", "LIST");
    EXPECT_EQ(ROW_TEXT(4), LISTING_ROW({"GAME1.SAV"}));
    EXPECT_EQ(ROW_TEXT(5), LISTING_ROW({"LOCKED.SAV"}));  // read-only files are ordinary files
    EXPECT_EQ(ROW_TEXT(6), LISTING_ROW({}));
}

TEST_F(FileListing, NoMatchSaysSo) {
    dir.WRITE_FILE("a.txt", "x");
    TEXTCOLOR(11);
    SHOW_FILES("*.map", "MAPS");
    EXPECT_EQ(ROW_TEXT(4), ROW().AT(1, "║").AT(5, "No Files Found.").AT(80, "║").str());
    // The whole row is in colour 11, blanks and frame included, so the listing draws in the colour
    // current at the call.
    EXPECT_EQ(ROW_ATTRS(4), ATTRS(0x0B).str());
    // The message starts at column 5 and has 15 characters, so the cursor stops at 20.
    EXPECT_EQ(WHEREX(), 20);
    EXPECT_EQ(WHEREY(), 4);
}

class FileExists : public ::testing::Test {
protected:
    SCRATCH_DIRECTORY dir;
};

TEST_F(FileExists, NamedFilesThatCanBeOpenedForReading) {
    // In Turbo Pascal's terms, mode 2 opens files for both reading and writing, which a read-only
    // file would refuse. The locked file must be found all the same, and the mode must be 2 again
    // at the end.
    FILEMODE = 2;
    dir.WRITE_FILE("WORLD90.wld", "abc");
    dir.WRITE_FILE("locked.sav", "abc");
    ASSERT_EQ(chmod((dir.PATH() / "locked.sav").c_str(), 0444), 0);

    EXPECT_TRUE(FILE_EXISTS("WORLD90.wld"));
    EXPECT_TRUE(FILE_EXISTS("world90.WLD"));  // names are case-blind
    EXPECT_FALSE(FILE_EXISTS(""));
    EXPECT_FALSE(FILE_EXISTS("missing.wld"));
    EXPECT_TRUE(FILE_EXISTS("locked.sav"));  // read-only files are read like any other
    std::filesystem::create_directory(dir.PATH() / "FOLDER.WLD");
    // A folder of the right name is not a file, so the name being present is not enough.
    EXPECT_FALSE(FILE_EXISTS("FOLDER.WLD"));
    // IORESULT returns the pending error, so a failed try such as the one for missing.wld must not
    // leave its error for the next file operation to trip over.
    EXPECT_EQ(IORESULT(), 0);  // no error left pending
    EXPECT_EQ(FILEMODE, 2);    // the default mode is left as it was
}

// A game folder of the player's own, and the data folder the game's files were
// shipped in.
class ShippedFile : public FileExists {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.PATH() / "shipped" / "sub.wld");
        dir.WRITE_FILE("shipped/world90.map", "MAP");
        std::filesystem::create_directory(dir.PATH() / "game");
        std::filesystem::current_path(dir.PATH() / "game");
        DOS_SET_DATA_DIR((dir.PATH() / "shipped").string());
    }
    void TearDown() override {
        DOS_SET_DATA_DIR("");
        std::filesystem::current_path(dir.PATH());
    }
};

// The map picture is read only from an ordinary file: one shipped in the data
// folder counts, a folder of that name there or a pipe here does not.
TEST_F(ShippedFile, AShippedMapPictureIsAnOrdinaryFile) {
    EXPECT_TRUE(PLAIN_REGULAR_FILE("WORLD90.MAP"));
    EXPECT_FALSE(PLAIN_REGULAR_FILE("sub.wld"));
    EXPECT_FALSE(PLAIN_REGULAR_FILE("missing.map"));
    EXPECT_FALSE(PLAIN_REGULAR_FILE("../shipped/world90.map"));
    ASSERT_EQ(mkfifo("world90.map", 0644), 0);  // here, a pipe shadows the shipped file
    EXPECT_FALSE(PLAIN_REGULAR_FILE("WORLD90.MAP"));
}

TEST(TextHelpers, IntStr) {
    EXPECT_EQ(INT_STR(0), "0");
    EXPECT_EQ(INT_STR(-5), "-5");
    EXPECT_EQ(INT_STR(1000), "1000");
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal with a
    // minus sign would have a wider type.
    EXPECT_EQ(INT_STR(-2147483647 - 1), "-2147483648");
}

class WriteXy : public TextScreenTest {};

TEST_F(WriteXy, WritesInTheCurrentColoursAndLeavesTheCursorAfter) {
    TEXTCOLOR(12);
    // The two characters fill columns 78 and 79, so the cursor ends in column 80, still on the
    // same row.
    WRITE_XY(78, 3, "ab");
    EXPECT_EQ(ROW_TEXT(3), ROW().AT(78, "ab").str());
    EXPECT_EQ(ROW_ATTRS(3), ATTRS(0x07).SPAN(78, 79, 0x0C).str());
    EXPECT_EQ(WHEREX(), 80);
    // The copy shows that writing an empty string changes no cell, although the cursor still moves
    // to the place given.
    TEXT_MEMORY_COPY before = MACHINE.TEXT_MEMORY;
    WRITE_XY(10, 20, "");
    EXPECT_EQ(MACHINE.TEXT_MEMORY, before);
    EXPECT_EQ(WHEREX(), 10);
    EXPECT_EQ(WHEREY(), 20);
}

}  // namespace
