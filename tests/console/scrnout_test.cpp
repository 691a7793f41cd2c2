// The screen kit against the text memory: frames, boxes, rules, the stack.
#include <gtest/gtest.h>

#include "console/scrnout.h"
#include "platform/libraries/dos.h"
#include "platform/machine/video_bios.h"
#include "tests/console/screen_support.h"

using namespace screen_test;

namespace {

// Draws with the screen kit and compares the text memory afterwards, characters and attributes
// separately. TextScreenTest gives each drawing test a cleared screen of 80 by 25 cells, so
// expected rows are blank wherever nothing was drawn. The box and junction tests run one body over
// a table of cases. The video mode test has no such fixture and resets the machine itself, because
// the kit's start-up keeps the chosen buffer in globals.
class ScreenKit : public TextScreenTest {};

TEST_F(ScreenKit, FrameHasTitleRuleSidesAndBottomEdge) {
    TEXTCOLOR(15);
    SCREEN_FRAME("HELP SYSTEM");

    // The title with its two spaces is 13 wide and starts at 40 - 13 / 2 = 34, the half rounded
    // down.
    EXPECT_EQ(ROW_TEXT(1), ROW("═").AT(1, "╔").AT(34, " HELP SYSTEM ").AT(80, "╗").str());
    EXPECT_EQ(ROW_TEXT(2), ROW("─").AT(1, "╟").AT(80, "╢").str());
    for (int row = 3; row <= 23; ++row) EXPECT_EQ(ROW_TEXT(row), ROW().AT(1, "║").AT(80, "║").str()) << row;
    EXPECT_EQ(ROW_TEXT(24), ROW("═").AT(1, "╚").AT(80, "╝").str());
    EXPECT_EQ(ROW_TEXT(25), ROW().str());
    // Row 25 lies below the frame, yet it has the new colour too, so the call must repaint the
    // whole screen and not just the frame.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ROW_ATTRS(row), ATTRS(0x0F).str()) << row;
}

TEST_F(ScreenKit, FrameTitleOfEvenLengthIsCentredTheSameWay) {
    SCREEN_FRAME("VELMORIA : MAIN MENU");  // 22 padded: column 40 - 11 = 29
    EXPECT_EQ(ROW_TEXT(1), ROW("═").AT(1, "╔").AT(29, " VELMORIA : MAIN MENU ").AT(80, "╗").str());
}

struct CORNER_CASE {
    // One letter a side in the order top, right, bottom, left: DDSS has a double top and right and
    // a single bottom and left.
    const char* SIDES;
    const char* TOP;     // top-left, top edge, top-right
    const char* MIDDLE;  // left side, right side
    const char* BOTTOM;  // bottom-left, bottom edge, bottom-right
};

class BoxCorners : public TextScreenTest, public ::testing::WithParamInterface<CORNER_CASE> {};

TEST_P(BoxCorners, CornersFollowTheSidesThatMeet) {
    const CORNER_CASE& c = GetParam();
    auto piece = [](const char* s, int i) {
        std::string u = s;
        // Three UTF-8 box characters of three bytes each.
        return u.substr(static_cast<std::size_t>(i) * 3, 3);
    };
    RECT(c.SIDES, 10, 5, 30, 12);
    EXPECT_EQ(ROW_TEXT(5), ROW().AT(10, piece(c.TOP, 0)).REPEAT(11, 19, piece(c.TOP, 1)).AT(30, piece(c.TOP, 2)).str());
    for (int row = 6; row <= 11; ++row)
        EXPECT_EQ(ROW_TEXT(row), ROW().AT(10, piece(c.MIDDLE, 0)).AT(30, piece(c.MIDDLE, 1)).str()) << row;
    EXPECT_EQ(ROW_TEXT(12),
              ROW().AT(10, piece(c.BOTTOM, 0)).REPEAT(11, 19, piece(c.BOTTOM, 1)).AT(30, piece(c.BOTTOM, 2)).str());
    EXPECT_EQ(ROW_TEXT(4), ROW().str());
    EXPECT_EQ(ROW_TEXT(13), ROW().str());
}

INSTANTIATE_TEST_SUITE_P(
    Sides, BoxCorners,
    ::testing::Values(CORNER_CASE{"DDDD", "╔═╗", "║║", "╚═╝"},
                      CORNER_CASE{"SSSS", "┌─┐", "││", "└─┘"},
                      // Double top and bottom, single sides.
                      CORNER_CASE{"DSDS", "╒═╕", "││", "╘═╛"},
                      // Single top and bottom, double sides.
                      CORNER_CASE{"SDSD", "╓─╖", "║║", "╙─╜"},
                      // Each corner takes its own vertical side.
                      CORNER_CASE{"DDSS", "╒═╗", "│║", "└─╜"},
                      // Only a capital D is double.
                      CORNER_CASE{"dddd", "┌─┐", "││", "└─┘"},
                      CORNER_CASE{"xDyD", "╓─╖", "║║", "╙─╜"}));

TEST_F(ScreenKit, SidesOfAnyOtherLengthDrawNothing) {
    for (const char* sides : {"", "DDD", "DDDDD"}) {
        TEXT_MEMORY_COPY before = MACHINE.TEXT_MEMORY;
        RECT(sides, 10, 5, 30, 12);
        EXPECT_EQ(MACHINE.TEXT_MEMORY, before) << sides;
    }
}

TEST_F(ScreenKit, BoxInTheLastCellDoesNotScrollAndKeepsThatCellsAttribute) {
    // Writing a character at column 80 of row 25 the usual way would move the cursor on and scroll
    // the screen, and this A in the top left cell would be gone.
    PUT_CELL(1, 1, 'A', 0x07);
    PUT_CELL(80, 25, ' ', 0x4E);
    TEXTCOLOR(15);
    RECT("DDDD", 60, 20, 80, 25);

    EXPECT_EQ(CHAR_AT(1, 1), 'A');  // nothing scrolled off the top
    EXPECT_EQ(ROW_TEXT(20), ROW().AT(60, "╔").REPEAT(61, 19, "═").AT(80, "╗").str());
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(60, "╚").REPEAT(61, 19, "═").AT(80, "╝").str());
    // The corner character reaches the last cell but its colour does not: columns 60 to 79 turn
    // 0x0F and column 80 keeps 0x4E.
    EXPECT_EQ(ROW_ATTRS(25), ATTRS(0x07).SPAN(60, 79, 0x0F).SPAN(80, 80, 0x4E).str());
    EXPECT_EQ(ROW_TEXT(24), ROW().AT(60, "║").AT(80, "║").str());
}

TEST_F(ScreenKit, LinesRunUpwardOnlyAndOneCellIsVertical) {
    SINGLE_LINE(5, 3, 9, 7);   // horizontal: Y2 ignored
    DOUBLE_LINE(3, 10, 3, 12); // vertical
    SINGLE_LINE(9, 14, 5, 14); // backwards: nothing
    DOUBLE_LINE(3, 20, 3, 18); // backwards: nothing
    // One cell could run either way; the kit treats equal columns as vertical, hence │ and not ─.
    SINGLE_LINE(40, 16, 40, 16);
    EXPECT_EQ(ROW_TEXT(3), ROW().REPEAT(5, 5, "─").str());
    EXPECT_EQ(ROW_TEXT(7), ROW().str());
    for (int row = 10; row <= 12; ++row) EXPECT_EQ(ROW_TEXT(row), ROW().AT(3, "║").str());
    EXPECT_EQ(ROW_TEXT(14), ROW().str());
    EXPECT_EQ(ROW_TEXT(16), ROW().AT(40, "│").str());
    for (int row : {18, 19, 20}) EXPECT_EQ(ROW_TEXT(row), ROW().str());
}

TEST_F(ScreenKit, RuleOnABlankRowLeavesBothEndsBlank) {
    TEXT_MEMORY_COPY before = MACHINE.TEXT_MEMORY;
    LINE_IN_FRAME(10);
    // With no side to join, the rule covers columns 2 to 79, 78 cells, and leaves 1 and 80 alone.
    EXPECT_EQ(ROW_TEXT(10), ROW().REPEAT(2, 78, "─").str());
    MACHINE.TEXT_MEMORY = before;
    LINE_IN_FRAME(0);
    LINE_IN_FRAME(26);
    LINE_IN_FRAME(-1);
    EXPECT_EQ(MACHINE.TEXT_MEMORY, before);
}

struct JUNCTION_CASE {
    const char* LEFT_BEFORE;
    const char* RIGHT_BEFORE;
    const char* LEFT_AFTER;
    const char* RIGHT_AFTER;
};

class RuleJunctions : public TextScreenTest, public ::testing::WithParamInterface<JUNCTION_CASE> {};

TEST_P(RuleJunctions, EndsJoinTheSides) {
    const JUNCTION_CASE& c = GetParam();
    // Sides and rule get different colours, so the attributes show whether an end cell was
    // rewritten or only had its character changed.
    TEXTCOLOR(12);
    DISPLAY_XY(1, 12, UTF8_TO_CP437(c.LEFT_BEFORE));
    DISPLAY_XY(80, 12, UTF8_TO_CP437(c.RIGHT_BEFORE));
    TEXTCOLOR(10);
    LINE_IN_FRAME(12);
    EXPECT_EQ(ROW_TEXT(12), ROW("─").AT(1, c.LEFT_AFTER).AT(80, c.RIGHT_AFTER).str());
    // The ends change in place; only the rule takes the current colours.
    EXPECT_EQ(ROW_ATTRS(12), ATTRS(0x0A).SPAN(1, 1, 0x0C).SPAN(80, 80, 0x0C).str());
}

// An end gains the arm that points along the rule and keeps the others: ┤ on the left has only a
// left arm, so it becomes ┼, while ├ there already points right and stays.
INSTANTIATE_TEST_SUITE_P(Sides, RuleJunctions,
                         ::testing::Values(JUNCTION_CASE{"│", "│", "├", "┤"}, JUNCTION_CASE{"║", "║", "╟", "╢"},
                                           JUNCTION_CASE{"┤", "├", "┼", "┼"}, JUNCTION_CASE{"╢", "╟", "╫", "╫"},
                                           // Already joined the other way, or no side at all.
                                           JUNCTION_CASE{"├", "┤", "├", "┤"}, JUNCTION_CASE{"x", "y", "x", "y"}));

TEST_F(ScreenKit, RuleReachesTheNearestSideFromColumnFive) {
    TEXTCOLOR(15);
    DISPLAY_XY(3, 8, std::string(1, '\xBA'));
    DISPLAY_XY(60, 8, std::string(1, '\xB3'));
    LINE_IN_FRAME(8);
    // The search runs outward from column 5 and stops at the first side each way, here 3 and 60.
    // The rule fills the 56 columns between them, 4 to 59.
    EXPECT_EQ(ROW_TEXT(8), ROW().AT(3, "╟").REPEAT(4, 56, "─").AT(60, "┤").str());
}

TEST_F(ScreenKit, RuleStartingOnASideMakesACrossing) {
    DISPLAY_XY(5, 8, std::string(1, '\xB3'));  // │ at the starting column
    LINE_IN_FRAME(8);
    // The starting cell is the nearest side both ways, so no rule is drawn and that one cell gains
    // both arms.
    EXPECT_EQ(ROW_TEXT(8), ROW().AT(5, "┼").str());
}

TEST_F(ScreenKit, RuleAcrossAFrameWithAJunctionOnTheRight) {
    SCREEN_FRAME("T");
    PUT_CELL(80, 10, 195, ATTR_AT(80, 10));  // ├ on the right side
    LINE_IN_FRAME(10);
    EXPECT_EQ(ROW_TEXT(10), ROW("─").AT(1, "╟").AT(80, "┼").str());
}

TEST_F(ScreenKit, F1MessageOffRestoresTheBottomEdge) {
    SCREEN_FRAME("T");
    DISPLAY_XY(68, 24, " F1 = Help ");
    F1_MESSAGE_OFF();
    EXPECT_EQ(ROW_TEXT(24), ROW("═").AT(1, "╚").AT(80, "╝").str());
}

TEST_F(ScreenKit, PopRestoresEveryCellAndAttribute) {
    // Every byte depends on its place: within a row the next byte is 7 higher, and the one a row
    // down is 97 higher, modulo 256, so cells put back in the wrong place would show.
    for (int i = 0; i < TEXT_MEMORY_SIZE; ++i) MACHINE.TEXT_MEMORY[i] = static_cast<uint8_t>(i * 7 + i / 160);
    const TEXT_MEMORY_COPY original = MACHINE.TEXT_MEMORY;
    PUSH_SCREEN();
    TEXTCOLOR(14);
    SCREEN_FRAME("OTHER");
    PUSH_SCREEN();
    const TEXT_MEMORY_COPY framed = MACHINE.TEXT_MEMORY;
    CLRSCR();

    POP_SCREEN();
    EXPECT_EQ(MACHINE.TEXT_MEMORY, framed);
    POP_SCREEN();
    EXPECT_EQ(MACHINE.TEXT_MEMORY, original);
    EXPECT_EQ(SCREEN_STACK, nullptr);

    CLRSCR();
    const TEXT_MEMORY_COPY cleared = MACHINE.TEXT_MEMORY;
    POP_SCREEN();  // empty stack: nothing happens
    EXPECT_EQ(MACHINE.TEXT_MEMORY, cleared);
}

TEST_F(ScreenKit, StackLeavesCursorAndColoursAlone) {
    GOTOXY(12, 7);
    TEXTCOLOR(3);
    PUSH_SCREEN();
    GOTOXY(40, 20);
    TEXTCOLOR(9);
    POP_SCREEN();
    // The cursor and colour set after the push stay: the pop does not bring back 12, 7 or colour
    // 3.
    EXPECT_EQ(WHEREX(), 40);
    EXPECT_EQ(WHEREY(), 20);
    EXPECT_EQ(TEXTATTR & 0x0F, 9);
}

struct MODE_CASE {
    uint8_t MODE;
    bool COLOUR;
    uint8_t CURSOR_START, CURSOR_END;
};

class VideoModes : public ::testing::TestWithParam<MODE_CASE> {};

TEST_P(VideoModes, ModeChoosesBufferAndCursorShape) {
    const MODE_CASE& c = GetParam();
    MACHINE_RESET(VIDEO_MODE_TEXT_COLOUR);
    // The mode is set directly, so the kit can learn of it only from the machine when it starts
    // up.
    MACHINE.VIDEO_MODE = c.MODE;
    SCRNOUT_INIT();
    EXPECT_EQ(COLOUR_SCREEN, c.COLOUR);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(WHICH_SCREEN),
              TEXT_SEGMENT(c.COLOUR ? COLOUR_TEXT_SEGMENT : MONO_TEXT_SEGMENT));
    CURSOR_OFF();
    // 48 is 0x30, which has bit 5 set, the bit that hides the cursor.
    EXPECT_EQ(MACHINE.CURSOR_START, 48);
    CURSOR_ON();
    EXPECT_EQ(MACHINE.CURSOR_START, c.CURSOR_START);
    EXPECT_EQ(MACHINE.CURSOR_END, c.CURSOR_END);
    // The kit's globals outlive the test, so they are put back to the colour buffer for the tests
    // that follow.
    MACHINE_RESET(VIDEO_MODE_TEXT_COLOUR);
    SCRNOUT_INIT();
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoModes,
                         ::testing::Values(MODE_CASE{3, true, 6, 7}, MODE_CASE{1, true, 6, 7},
                                           MODE_CASE{4, true, 6, 7}, MODE_CASE{7, false, 12, 13},
                                           // The kit takes these colour modes for monochrome.
                                           MODE_CASE{0, false, 12, 13}, MODE_CASE{2, false, 12, 13}));

TEST_F(ScreenKit, StartUpEmptiesTheHelpGlobalsAndTheStack) {
    HELP_FILE_NAME = "x.hlp";
    CURRENT_HELP = 3;
    PUSH_SCREEN();
    SCRNOUT_INIT();
    EXPECT_EQ(HELP_FILE_NAME, "");
    EXPECT_EQ(CURRENT_HELP, 0);
    EXPECT_EQ(SCREEN_STACK, nullptr);
}

}  // namespace
