// The status panel and the message line.
#include <deque>
#include <memory>
#include <vector>

#include "display/comfort.h"
#include "display/figures.h"
#include "display/message_line.h"
#include "display_fixture.h"
#include "platform/libraries/crt.h"
#include "platform/machine/keys.h"
#include "platform/machine/snapshot.h"
#include "tests/support/scripted_input.h"

namespace {

// Rows and columns count from 1 as on the screen, while the string counts from 0, hence the column
// - 1.
std::string CELLS(int row, int column, int count) { return TEXT_ROW(row).substr(column - 1, count); }
// Each cell of the 80-column text memory is a character byte followed by its attribute byte. Row
// 23, column 2 is cell 22 * 80 + 1 = 1761, so its attribute is byte 3523.
uint8_t ATTRIBUTE(int row, int column) { return MACHINE.TEXT_MEMORY[((row - 1) * 80 + column - 1) * 2 + 1]; }

using StatusPanelTest = DisplayTest;

TEST_F(StatusPanelTest, FieldsShowRegionsArmiesAndCards) {
    GAME.NUM_PLAYERS = 10;
    GAME.HUMAN_PLAYER = 1;
    PLAYERS[1] = {45, 12};
    PLAYERS[1].CARD_ARRAY = {0, 2, 1, 1, 3};  // the fourth kind is never shown
    PLAYERS[7] = {310, 5};
    // Player 7 is not the human, so the panel gives away only how many cards are held: 1 + 0 + 2
    // shows as three stars, where the human's cards show as letters by kind.
    PLAYERS[7].CARD_ARRAY = {0, 1, 0, 2, 0};
    PLAYERS[10] = {1, 1};
    DISPLAY_ALL_STATS();
    EXPECT_EQ(CELLS(23, 2, 15), "r12 a  45 SSLA ");
    // Fields stand five to a row, 16 columns apart from column 2. Player 7 is the second of the
    // second row: row 24, column 2 + 16 = 18.
    EXPECT_EQ(CELLS(24, 18, 15), "r 5 a 310 ***  ");
    EXPECT_EQ(CELLS(24, 66, 15), "r 1 a   1      ");
    // An eliminated player shows hyphens whatever its counts.
    EXPECT_EQ(CELLS(23, 18, 15), "---------------");
    // The high half of the attribute is the background, 1 for blue, and the low half is the
    // player's own colour.
    EXPECT_EQ(ATTRIBUTE(23, 2), 0x10 | PLAYER_COLS[1]);
    EXPECT_EQ(ATTRIBUTE(24, 18), 0x10 | PLAYER_COLS[7]);
    // Drawing the panel must put the text attribute back, or whatever is written next would take
    // on a player's colours.
    EXPECT_EQ(TEXTATTR, 0x0F);
}

TEST_F(StatusPanelTest, AShorterFieldClearsWhatWasThere) {
    GAME.NUM_PLAYERS = 2;
    GAME.HUMAN_PLAYER = 2;
    PLAYERS[2] = {999, 42};
    PLAYERS[2].CARD_ARRAY = {0, 1, 2, 2, 0};
    DISPLAY_PLAYER_STATS(2);
    EXPECT_EQ(CELLS(23, 18, 15), "r42 a 999 SLLAA");
    // Assigning the whole record also empties the cards, so the letters have to go as well as the
    // longer figures.
    PLAYERS[2] = {3, 1};
    DISPLAY_PLAYER_STATS(2);
    // Sixteen cells are read, one more than the field, to take in the gap before player 3's field
    // at column 34.
    EXPECT_EQ(CELLS(23, 18, 16), "r 1 a   3       ");
}

TEST_F(StatusPanelTest, AFieldWhoseArmiesAloneChangedShowsWhatAFreshOneShows) {
    // Armies placed and lost, across the four figures' edges, and the other
    // counts changed between them; on the graphics screen, where a field goes in
    // one step, against the same fields written text by text (painting held).
    struct STEP {
        int32_t ARMIES;
        int16_t REGS;
        const char* CELLS;
    };
    // The order matters, since each field is drawn over the one before. Armies are right-aligned
    // in four places; 10000 needs a fifth and takes the blank before the cards. With no regions
    // the hyphens stay even when armies change from 13 to 14.
    const STEP steps[] = {
        {7, 3, "r 3 a   7 **   "},    {8, 3, "r 3 a   8 **   "},    {999, 3, "r 3 a 999 **   "},
        {1000, 3, "r 3 a1000 **   "}, {9999, 3, "r 3 a9999 **   "}, {10000, 3, "r 3 a10000**   "},
        {12, 3, "r 3 a  12 **   "},   {12, 40, "r40 a  12 **   "},  {13, 40, "r40 a  13 **   "},
        {13, 0, "---------------"},   {14, 0, "---------------"},  {15, 2, "r 2 a  15 **   "},
        {-5, 2, "r 2 a  -5 **   "},   {6, 2, "r 2 a   6 **   "},
    };
    SCREEN_0();
    GAME.NUM_PLAYERS = 3;
    GAME.HUMAN_PLAYER = 1;
    PLAYERS[3].CARD_ARRAY = {0, 1, 0, 1, 0};
    const auto start = std::make_unique<decltype(MACHINE)>(MACHINE);
    std::vector<std::unique_ptr<decltype(MACHINE)>> text_by_text;
    // The text by text pass runs first because its machine after step i is what the one-step pass
    // is compared with at the same step.
    for (bool one_step : {false, true}) {
        // Both passes start from the same machine, clock included, otherwise the times charged
        // could not be compared.
        MACHINE = *start;
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            const STEP& step = steps[i];
            PLAYERS[3].ARMIES = step.ARMIES;
            PLAYERS[3].REGS = step.REGS;
            if (!one_step) CONSOLE_HOLD_PAINTING();  // the field is then written text by text
            DISPLAY_PLAYER_STATS(3);
            SCOPED_TRACE(testing::Message() << step.ARMIES << " armies, " << step.REGS << " regions");
            EXPECT_EQ(CELLS(23, 34, 15), step.CELLS);
            if (!one_step) {
                text_by_text.push_back(std::make_unique<decltype(MACHINE)>(MACHINE));
                continue;
            }
            const auto& expected = *text_by_text[i];
            EXPECT_TRUE(MACHINE.FRAMEBUFFER == expected.FRAMEBUFFER);
            EXPECT_EQ(MACHINE.GRAPHICS_TEXT, expected.GRAPHICS_TEXT);
            EXPECT_EQ(MACHINE.CURSOR_X, expected.CURSOR_X);
            // Drawing in one step may not be cheaper in machine time: both parts of the clock must
            // match the slower way exactly.
            EXPECT_EQ(MACHINE.CLOCK_US, expected.CLOCK_US);
            EXPECT_EQ(MACHINE.CLOCK_NS, expected.CLOCK_NS);
        }
    }
}

TEST_F(StatusPanelTest, LevelsTwoAndFourShowNoPanel) {
    GAME.NUM_PLAYERS = 10;
    for (int16_t p = 1; p <= 10; ++p) PLAYERS[p] = {20, 2};
    for (int16_t level : {2, 4}) {
        GAME.LEVEL = level;
        DISPLAY_ALL_STATS();
        EXPECT_EQ(TEXT_ROW(23), std::string(80, ' ')) << level;
        EXPECT_EQ(TEXT_ROW(24), std::string(80, ' ')) << level;
    }
}

using MessageLineTest = DisplayTest;

TEST_F(MessageLineTest, ClearingTheLastRowLeavesItsLastColumn) {
    for (int row : {24, 25}) {
        GOTOXY(1, static_cast<int16_t>(row));
        // Row 25 gets only 79 characters, as one in its last column would scroll the screen.
        WRITE(std::string(row == 25 ? 79 : 80, 'x'));
    }
    MACHINE.TEXT_MEMORY[(24 * 80 + 79) * 2] = 'x';  // column 80 of row 25, written directly
    CLEAR_LINE(24);
    EXPECT_EQ(TEXT_ROW(24), std::string(80, ' '));
    EXPECT_EQ(WHEREX(), 1);
    EXPECT_EQ(WHEREY(), 24);
    CLEAR_LINE(25);
    EXPECT_EQ(TEXT_ROW(25), std::string(79, ' ') + "x");
    EXPECT_EQ(WHEREX(), 1);
    EXPECT_EQ(WHEREY(), 25);
    EXPECT_EQ(TEXT_ROW(23), std::string(80, ' ')) << "nothing scrolled";
}

class YesOrNoTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        SET_BACKEND(&feeder);
    }
    void TearDown() override {
        // The feeder is a member of the fixture, so it is detached here, before it is destroyed.
        SET_BACKEND(nullptr);
        DisplayTest::TearDown();
    }
    TYPIST feeder{TYPIST::WAITS_FOR::BLOCKING_READS};
};

TEST_F(YesOrNoTest, TheQuestionIsCentredOnColumn39) {
    struct CASE {
        std::size_t LENGTH;
        int COLUMN;
    };
    // The 8 characters of " (Y/N) ?" count in the centring: for 20 letters, 39 - 28 / 2 = 25. For
    // 75 the sum gives 39 - 41 = -2, and the question starts at column 1 instead.
    for (CASE c : {CASE{20, 25}, CASE{47, 12}, CASE{69, 1}, CASE{75, 1}, CASE{200, 1}}) {
        SCOPED_TRACE(c.LENGTH);
        feeder.LINES.clear();
        feeder.SCRIPT({"y"});
        const std::string msg(c.LENGTH, 'q');
        EXPECT_TRUE(YES_OR_NO(msg));
        ASSERT_EQ(feeder.LINES.size(), 1u);
        const std::string& row = feeder.LINES[0];
        EXPECT_EQ(row.find('q'), static_cast<std::size_t>(c.COLUMN - 1));
        // Only a question that fits in 79 columns with its suffix is compared whole; 69 + 8 = 77
        // does, 75 + 8 = 83 does not.
        if (c.LENGTH + 8 <= 79) {
            EXPECT_EQ(row.substr(c.COLUMN - 1, c.LENGTH + 8), msg + " (Y/N) ?");
        }
        // However long the question, column 80 stays empty: writing it would scroll.
        EXPECT_EQ(row[79], ' ');
        EXPECT_EQ(TEXT_ROW(25), std::string(80, ' ')) << "the line is cleared after the answer";
        EXPECT_EQ(TEXT_ROW(1), std::string(80, ' ')) << "nothing scrolled";
    }
}

TEST_F(YesOrNoTest, OnlyYAndNAnswer) {
    feeder.SCRIPT({"x", " ", "n"});
    EXPECT_FALSE(YES_OR_NO("Retreat"));
    // One line is noted per key read, so three lines show that "x" and the space were each read
    // and passed over before "n" answered.
    EXPECT_EQ(feeder.LINES.size(), 3u);
    feeder.SCRIPT({"Y"});
    EXPECT_TRUE(YES_OR_NO("Retreat"));
    feeder.SCRIPT({"N"});
    EXPECT_FALSE(YES_OR_NO("Retreat"));
}

// The whose-turn line keeps to row 2, however long its numbers and colour
// names, and leaves the cursor and colours as it found them; vanilla draws
// nothing.
TEST_F(DisplayTest, TheWhoseTurnLineKeepsToItsRowAndLeavesTheConsoleAsItWas) {
    SCREEN_0();
    GAME.NUM_PLAYERS = 10;
    GAME.TURN = 32767;
    GAME.HUMAN_PLAYER = 10;  // light blue: with the highest turn, the longest line
    GOTOXY(7, 25);
    TEXTCOLOR(12);
    SHOW_WHOSE_TURN(10);
    EXPECT_EQ(TEXT_ROW(2), std::string(80, ' ')) << "vanilla";
    COMFORT_MODE = true;
    SHOW_WHOSE_TURN(10);
    COMFORT_MODE = false;
    EXPECT_EQ(TEXT_ROW(2), "  Turn 32767: player 10 (light blue) to move; you are player 10 (light blue)    ");
    EXPECT_EQ(TEXT_ROW(3), std::string(80, ' '));
    EXPECT_EQ(WHEREX(), 7);
    EXPECT_EQ(WHEREY(), 25);
    EXPECT_EQ(TEXTATTR & 0x0F, 12);
}

// Comfort mode, in a computer's turn: keys typed before a question appeared do
// not answer it, and stay for the next reader of the keyboard (the general
// command between turns). Vanilla takes them as they come.
TEST_F(YesOrNoTest, InAComputersTurnComfortTakesOnlyKeysTypedAfterTheQuestion) {
    GAME.HUMAN_PLAYER = 2;
    CURR_PLAYER = 1;
    GAME.SIMULATION_MODE = false;
    for (bool comfort : {false, true}) {
        SCOPED_TRACE(comfort);
        COMFORT_MODE = comfort;
        while (MACHINE_KEY_WAITING()) MACHINE_POP_KEY();
        MACHINE_PUSH_KEY('y', 0x15);
        feeder.SCRIPT({"n"});
        EXPECT_EQ(YES_OR_NO("Retreat"), !comfort);
        EXPECT_EQ(MACHINE_KEYS_WAITING(), comfort ? 1u : 0u);
        if (comfort) {
            EXPECT_EQ(MACHINE_POP_KEY() & 0xFF, 'y');
        }

        MACHINE_PUSH_KEY('q', 0x10);
        MACHINE_PUSH_KEY(' ', 0x39);
        feeder.SCRIPT({"x"});
        WAIT();
        // Vanilla's wait took the q; comfort's took the x typed while it waited.
        ASSERT_EQ(MACHINE_KEYS_WAITING(), comfort ? 2u : 1u);
        EXPECT_EQ(MACHINE_POP_KEY() & 0xFF, comfort ? 'q' : ' ');
        while (MACHINE_KEY_WAITING()) MACHINE_POP_KEY();
    }
    // In the human's own turn comfort takes the keys as they come.
    CURR_PLAYER = 2;
    MACHINE_PUSH_KEY('y', 0x15);
    EXPECT_TRUE(YES_OR_NO("Retreat"));
    COMFORT_MODE = false;
}

}  // namespace
