// Numbers and regions typed on the message line, and the manual move.
#include "display/figures.h"
#include "interaction/region_entry.h"
#include "keyboard_fixture.h"
#include "platform/libraries/crt.h"

namespace {

class RegionEntryTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        ON_MAP_SCREEN();
    }
};

}  // namespace

TEST_F(RegionEntryTest, ReadIntClearsTheLineAndEndsWithTheLastDigit) {
    GOTOXY(1, 25);
    WRITE("left over from before");
    typist.ADD("42");
    EXPECT_EQ(READ_INT(1, 25, 2, "How many :"), 42);
    EXPECT_EQ(typist.LINES.at(0).rfind("How many :", 0), 0u) << typist.LINES[0];
    EXPECT_EQ(typist.LINES[0].find("left over"), std::string::npos);
    typist.ADD("\r");
    EXPECT_EQ(READ_INT(1, 25, 3, "How many :"), 0);
}

TEST_F(RegionEntryTest, RegionNumbersStandOnTheMapWhileOneIsTyped) {
    std::vector<bool> numbers_shown;
    typist.AT_WAIT = [&] { numbers_shown.push_back(FIGURES_SHOW_REGION_NUMBERS()); };
    // 50 is past the 42 regions and 0 is no region: both are asked again.
    typist.ADD("50");
    typist.ADD("0\r");
    typist.ADD("7\r");
    EXPECT_EQ(INPUT_REGION("Region :"), 7);
    EXPECT_EQ(numbers_shown, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(FIGURES_SHOW_ARMIES());
    EXPECT_EQ(typist.LINES.size(), 3u);

    typist.ADD("\r");
    EXPECT_EQ(INPUT_REGION_OR_EXIT("Region :"), 0);
    EXPECT_TRUE(FIGURES_SHOW_ARMIES());
}

// Regions 1 and 4 are linked and player 1's, as are 4 and 7; 1 and 7 are not.
TEST_F(RegionEntryTest, ManualMoveSpendsItsBudgetOverLinkedRegions) {
    SET_REGION(1, 1, 10);
    SET_REGION(10, 1, 1);
    GAME.NUM_MOVE_ARMIES = 5;
    for (const char* keys : {
             "2\r", "10", "1\r",    // another player's region and a single army are refused
             "2\r", "4\r",          // so is another player's destination
             "6\r", "0\r",          // more than the budget is refused; 0 moves nothing
             "1\r", "4\r", "3\r",   // 3 of the 5 move
             "1\r", "7\r", " ",     // not linked
             "4\r", "4\r", " ",     // the same region is not linked either
             "7\r", "4\r", "3\r",   // the source must keep an army
             "2\r"})                // the last 2: the budget is spent and the move ends
        typist.ADD(keys);
    MANUAL_MOVE_ARMIES();
    EXPECT_TRUE(typist.GROUPS.empty());
    EXPECT_EQ(REGIONS[1].ARMIES, 7);
    EXPECT_EQ(REGIONS[4].ARMIES, 8);
    EXPECT_EQ(REGIONS[7].ARMIES, 1);
    // Moves within his own regions leave his total as it was.
    EXPECT_EQ(PLAYERS[1].ARMIES, 14 * 3 + 7 - 2);
    EXPECT_TRUE(SHOWN(typist.LINES, "5 Army(s). Enter source region (0 = exit) :"));
    EXPECT_TRUE(SHOWN(typist.LINES, "2 Army(s). Enter source region (0 = exit) :"));
    EXPECT_TRUE(SHOWN(typist.LINES, "Enter destination Region (0 = exit) :"));
    EXPECT_TRUE(SHOWN(typist.LINES, "Enter number of armies to move :"));
    EXPECT_EQ(std::count(typist.LINES.begin(), typist.LINES.end(),
                         std::string("Regions not linked") + std::string(62, ' ')),
              2);
    EXPECT_EQ(TEXT_ROW(25), std::string(80, ' '));
    EXPECT_TRUE(FIGURES_SHOW_ARMIES());
}

TEST_F(RegionEntryTest, ExitAtEitherPromptEndsTheMoveAtOnce) {
    typist.ADD("0\r");
    MANUAL_MOVE_ARMIES();
    EXPECT_EQ(typist.LINES.size(), 1u);
    typist.ADD("1\r");
    typist.ADD("0\r");
    MANUAL_MOVE_ARMIES();
    EXPECT_EQ(typist.LINES.size(), 3u);
    EXPECT_EQ(REGIONS[1].ARMIES, 3);
    EXPECT_EQ(REGIONS[4].ARMIES, 3);
}
