// The help screen: finding a screen in the file, drawing it in the frame,
// waiting for Esc and putting the previous screen back.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "console/file_utils.h"
#include "console/help.h"
#include "console/scrnout.h"
#include "tests/console/screen_support.h"

using namespace screen_test;

namespace {

// Runs HELP() on small help files and compares the framed text screen with what the file should
// produce. A test writes the file, may set CURRENT_HELP and queue keys, then SHOWN() adds the Esc,
// makes the call and returns the screen captured at the first wait, which EXPECT_SCREEN checks row
// by row. SetUp leaves a coloured menu and a placed cursor; the copy in menu tells whether the old
// screen came back. The last test instead reads the project's own help file and measures it
// against the same limits.
class Help : public TextScreenTest {
protected:
    // Its constructor makes the fresh directory current, so the bare name test.hlp resolves there;
    // its destructor goes back and deletes it.
    SCRATCH_DIRECTORY dir;
    TEXT_MEMORY_COPY menu{};

    void SetUp() override {
        TextScreenTest::SetUp();
        // Has to follow the base SetUp: SCRNOUT_INIT there empties the file name and zeroes
        // CURRENT_HELP.
        HELP_FILE_NAME = "test.hlp";
        CURRENT_HELP = 0;
        // Something to come back to, in colours of its own.
        TEXTCOLOR(14);
        TEXTBACKGROUND(1);
        SCREEN_FRAME("MENU");
        WRITE_XY(20, 6, "0 : Exit");
        GOTOXY(45, 20);
        menu = MACHINE.TEXT_MEMORY;
    }
    void FILE_LINES(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        dir.WRITE_FILE("test.hlp", text);
    }
    // Shows the help and leaves it with Esc; returns the help screen as shown.
    TEXT_MEMORY_COPY SHOWN() {
        // Queued behind the keys the test has already fed, so those are tried first and Esc ends
        // the call.
        PRESS(feeder, "Esc");
        HELP();
        EXPECT_FALSE(feeder.SEEN.empty());
        return feeder.SEEN.empty() ? TEXT_MEMORY_COPY{} : feeder.SEEN.front();
    }
    // A framed help screen: the title, then the body lines from row 3.
    static void EXPECT_SCREEN(const TEXT_MEMORY_COPY& shown, const std::string& title,
                              const std::vector<std::string>& body) {
        std::string padded = " " + title + " ";
        // The padded title starts at 40 minus half its length: HOW TO PLAY is 13 with its blanks,
        // 13 / 2 = 6, so column 34.
        EXPECT_EQ(ROW_TEXT(shown, 1),
                  ROW("═").AT(1, "╔").AT(40 - static_cast<int>(padded.size()) / 2, padded).AT(80, "╗").str());
        EXPECT_EQ(ROW_TEXT(shown, 2), ROW("─").AT(1, "╟").AT(80, "╢").str());
        for (int row = 3; row <= 23; ++row) {
            std::size_t k = static_cast<std::size_t>(row - 3);
            std::string line = k < body.size() ? body[k] : "";
            // Text begins in column 3, which leaves 77 cells before the side in column 80; rows
            // past the body must be blank.
            EXPECT_EQ(ROW_TEXT(shown, row), ROW().AT(1, "║").AT(3, line).AT(80, "║").str()) << "row " << row;
        }
        EXPECT_EQ(ROW_TEXT(shown, 24), ROW("═").AT(1, "╚").AT(80, "╝").str());
        for (int row = 1; row <= 24; ++row) EXPECT_EQ(ROW_ATTRS(shown, row), ATTRS(0x0F).str()) << "row " << row;
    }
};

TEST_F(Help, ShowsTheScreenAfterTheFirstMarkerAndRestoresEverything) {
    FILE_LINES({"notes that are never shown", "@@ anything here", "HOW TO PLAY", "line one", "  line two",
                "", "line four", "@@", "SECOND", "other text"});
    EXPECT_SCREEN(SHOWN(), "HOW TO PLAY", {"line one", "  line two", "", "line four"});

    EXPECT_EQ(MACHINE.TEXT_MEMORY, menu);
    EXPECT_EQ(WHEREX(), 45);
    EXPECT_EQ(WHEREY(), 20);
    EXPECT_EQ(MACHINE.CURSOR_START, 6);  // visible again
    EXPECT_EQ(MACHINE.CURSOR_END, 7);
    // The call ends in white on black, not in the menu's 0x1E: the cells are restored, the current
    // colours are not.
    EXPECT_EQ(TEXTATTR, 0x0F);
    EXPECT_EQ(SCREEN_STACK, nullptr);
}

TEST_F(Help, CursorIsHiddenWhileTheScreenShows) {
    FILE_LINES({"@@", "T", "x"});
    SHOWN();
    // One element means one wait; 48 is 0x30, which has the hiding bit 0x20 set.
    EXPECT_EQ(feeder.CURSOR_STARTS, std::vector<uint8_t>{48});
}

TEST_F(Help, SecondScreen) {
    CURRENT_HELP = 1;
    FILE_LINES({"@@", "FIRST", "a", "@@", "SECOND", "b", "c"});
    EXPECT_SCREEN(SHOWN(), "SECOND", {"b", "c"});
}

TEST_F(Help, MissingFile) {
    EXPECT_SCREEN(SHOWN(), "HELP SYSTEM", {"help file not present"});
    EXPECT_EQ(MACHINE.TEXT_MEMORY, menu);
}

TEST_F(Help, AReadOnlyFileIsShown) {
    FILE_LINES({"@@", "LOCKED", "still read"});
    ASSERT_EQ(chmod((dir.PATH() / "test.hlp").c_str(), 0444), 0);
    EXPECT_SCREEN(SHOWN(), "LOCKED", {"still read"});
}

struct NOT_FOUND_CASE {
    const char* NAME;
    std::vector<std::string> LINES;
    int8_t SCREEN;
};

class HelpNotFound : public Help, public ::testing::WithParamInterface<NOT_FOUND_CASE> {};

TEST_P(HelpNotFound, SaysWhichScreenIsMissing) {
    CURRENT_HELP = GetParam().SCREEN;
    FILE_LINES(GetParam().LINES);
    // to_string promotes the int8_t to int, so screen 2 reads as the digit 2 and not as a control
    // character.
    EXPECT_SCREEN(SHOWN(), "HELP SYSTEM",
                  {"help screen " + std::to_string(GetParam().SCREEN) + " not found"});
    EXPECT_EQ(MACHINE.TEXT_MEMORY, menu);
}

// A marker counts as a screen only with a title line after it, so a marker in last place finds
// nothing. Numbers start at 0: two screens are 0 and 1, and asking for 2 fails.
INSTANTIATE_TEST_SUITE_P(
    Files, HelpNotFound,
    ::testing::Values(NOT_FOUND_CASE{"NoMarker", {"TITLE", "text"}, 0},
                      NOT_FOUND_CASE{"OnlyMarkerIsLast", {"TITLE", "text", "@@"}, 0},
                      NOT_FOUND_CASE{"Empty", {}, 0},
                      NOT_FOUND_CASE{"TooFewScreens", {"@@", "ONE", "text", "@@", "TWO"}, 2}),
    [](const auto& info) { return std::string(info.param.NAME); });

TEST_F(Help, MarkerRightAfterTheTitleEndsTheScreen) {
    FILE_LINES({"@@", "ONLY A TITLE", "@@", "NEXT", "text"});
    EXPECT_SCREEN(SHOWN(), "ONLY A TITLE", {});
}

// The line after the marker is the title whatever it holds, but as this one starts with @@ itself,
// the body ends at once and "text" stays off the screen.
TEST_F(Help, MarkerAsTheFirstLineIsTheTitle) {
    FILE_LINES({"@@", "@@ not a title", "text"});
    EXPECT_SCREEN(SHOWN(), "@@ not a title", {});
}

TEST_F(Help, LastScreenMayEndWithoutAMarkerOrLineEnd) {
    dir.WRITE_FILE("test.hlp", "@@\r\nTITLE\r\none\r\ntwo");
    EXPECT_SCREEN(SHOWN(), "TITLE", {"one", "two"});
}

TEST_F(Help, CtrlZEndsTheFile) {
    // The hex escape stops before the o, which is no hex digit. The part of the line before Ctrl-Z
    // is still shown.
    dir.WRITE_FILE("test.hlp", "@@\r\nTITLE\r\none\r\ntw\x1Ao\r\nthree\r\n");
    EXPECT_SCREEN(SHOWN(), "TITLE", {"one", "tw"});
}

TEST_F(Help, LinesEndingInLineFeedOnlyAreLinesToo) {
    dir.WRITE_FILE("test.hlp", "@@\nTITLE\none\n");
    EXPECT_SCREEN(SHOWN(), "TITLE", {"one"});
}

TEST_F(Help, LongLinesAndLongBodiesAreCutAtTheFrame) {
    std::vector<std::string> lines = {"@@", std::string(90, 'T')};
    std::vector<std::string> shown;
    for (int i = 1; i <= 25; ++i) {
        std::string line = "line " + std::to_string(i) + " " + std::string(100, static_cast<char>('a' + i % 26));
        lines.push_back(line);
        if (i <= 21) shown.push_back(line.substr(0, 77));
    }
    FILE_LINES(lines);
    EXPECT_SCREEN(SHOWN(), std::string(75, 'T'), shown);
    EXPECT_EQ(MACHINE.TEXT_MEMORY, menu);
}

TEST_F(Help, OnlyEscLeaves) {
    FILE_LINES({"@@", "TITLE", "text"});
    PRESS(feeder, "Enter");
    PRESS(feeder, "Space");
    PRESS(feeder, "F1");
    feeder.KEY(KEY_CODE{0, 27});  // an extended key whose scan code reads as Esc
    TYPE(feeder, "q");
    TEXT_MEMORY_COPY shown = SHOWN();
    EXPECT_SCREEN(shown, "TITLE", {"text"});
    // Five ignored keys and the Esc, one wait each.
    ASSERT_EQ(feeder.SEEN.size(), 6u);
    for (const auto& seen : feeder.SEEN) EXPECT_EQ(seen, shown);
    EXPECT_EQ(MACHINE.TEXT_MEMORY, menu);
}

TEST_F(Help, FileIsReadAfreshOnEveryCall) {
    FILE_LINES({"@@", "FIRST", "a"});
    EXPECT_SCREEN(SHOWN(), "FIRST", {"a"});
    // SHOWN() returns the oldest capture, which would otherwise be the first call's screen again.
    feeder.SEEN.clear();
    FILE_LINES({"@@", "EDITED", "b"});
    EXPECT_SCREEN(SHOWN(), "EDITED", {"b"});
}

TEST(HelpFile, OurInstructionsFitTheFrame) {
    // No fixture here, so the working directory is not changed; binary mode keeps the CR for the
    // check below.
    std::FILE* f = std::fopen(VELMORIA_SOURCE_DIR "/data/zandrik.hlp", "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    auto marker = [](const std::string& l) { return l.rfind("@@", 0) == 0; };
    auto first = std::find_if(lines.begin(), lines.end(), marker);
    ASSERT_NE(first, lines.end());
    // Also makes first + 2 below a valid iterator, at worst the end.
    ASSERT_NE(first + 1, lines.end());
    EXPECT_LE((first + 1)->size(), 75u) << "title";
    int body = 0;
    // Stops at the next marker, so just the first screen is measured, against the 77 columns and
    // 21 rows the frame can show.
    for (auto it = first + 2; it != lines.end() && !marker(*it); ++it, ++body) {
        EXPECT_LE(it->size(), 77u) << *it;
        for (char c : *it) EXPECT_TRUE(c >= 32 && c < 127) << *it;
    }
    EXPECT_GE(body, 15);
    EXPECT_LE(body, 21);
}

}  // namespace
