// The action line of the human player's turn, the attack dialogue and the
// general commands.
#include "game/game_file.h"
#include "interaction/turn_commands.h"
#include "keyboard_fixture.h"
#include "platform/libraries/dos.h"

namespace {

const std::string ACTION_LINE = "(A)ttack  trade (C)ards  [SPACE] automove  (M)anual move  (N)o Move  (O)ptions";

class TurnCommandsTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        ON_MAP_SCREEN();
        KEY = ' ';
        // Every draw goes the attacker's way; a card drawn is of the third kind.
        SET_RANDOM_HOOK([](int16_t n) { return static_cast<int16_t>(n - 1); });
    }
    int CARDS(int p) const { return PLAYERS[p].CARD_ARRAY[1] + PLAYERS[p].CARD_ARRAY[2] + PLAYERS[p].CARD_ARRAY[3]; }
};

}  // namespace

TEST_F(TurnCommandsTest, EnterArrowsAndOtherLettersShowTheActionLineAgain) {
    typist.ADD("\r");
    typist.ADD(NAMED("Up"));
    typist.ADD("x");
    typist.ADD("m");
    PROCESS_TURN_COMMAND();
    EXPECT_EQ(KEY, 'M');
    ASSERT_EQ(typist.LINES.size(), 4u);
    for (const std::string& line : typist.LINES) EXPECT_EQ(line.substr(0, ACTION_LINE.size()), ACTION_LINE);
    EXPECT_TRUE(typist.GROUPS.empty());
}

TEST_F(TurnCommandsTest, SpaceAndNoMoveEndTheTurn) {
    typist.ADD(" ");
    PROCESS_TURN_COMMAND();
    EXPECT_EQ(KEY, ' ');
    typist.ADD("n");
    PROCESS_TURN_COMMAND();
    EXPECT_EQ(KEY, 'N');
}

// Region 1 is linked to 2 and 35 (player 2's) and to 4 (his own); 3 is not linked to it.
TEST_F(TurnCommandsTest, AttacksAskUntilTheAnswersFitAndEarnOneCardATurn) {
    SET_REGION(1, 1, 10);
    SET_REGION(10, 1, 1);
    for (const char* keys : {"a",
                             "2\r", "10", "1\r",      // another player's region, a single army, then his own
                             "4\r", "2\r",            // his own region is no target
                             "10\r", "0\r", "5\r",    // all his armies, or none, cannot attack
                             "y",                     // the victorious armies move by themselves
                             "a", "1\r", "35", "1\r", // a second conquest
                             "n"})
        typist.ADD(keys);
    PROCESS_TURN_COMMAND();
    EXPECT_TRUE(typist.GROUPS.empty());
    EXPECT_EQ(REGIONS[2].PLAYER, 1);
    EXPECT_EQ(REGIONS[35].PLAYER, 1);
    EXPECT_TRUE(CARD_GIVEN);
    EXPECT_EQ(CARDS(1), 1);
    EXPECT_TRUE(SHOWN(typist.LINES, "Attack from region number :"));
    EXPECT_TRUE(SHOWN(typist.LINES, "Attack region number :"));
    EXPECT_TRUE(SHOWN(typist.LINES, "Enter size of attacking force :"));
    EXPECT_EQ(KEY, 'N');
}

TEST_F(TurnCommandsTest, AnAttackOutOfReachConquersNothingAndZeroLeavesTheDialogue) {
    SET_REGION(1, 1, 10);
    for (const char* keys : {"a", "1\r", "3\r", "5\r", "a", "0\r", "n"}) typist.ADD(keys);
    PROCESS_TURN_COMMAND();
    EXPECT_EQ(REGIONS[3].PLAYER, 3);
    EXPECT_EQ(REGIONS[1].ARMIES, 10);
    EXPECT_FALSE(CARD_GIVEN);
    EXPECT_EQ(CARDS(1), 0);
    EXPECT_EQ(GAME_HISTORY[1].SUCCESS, 0);
    EXPECT_EQ(GAME_HISTORY[1].DEFEND_REG, 3);
}

TEST_F(TurnCommandsTest, QuitAsksFirst) {
    typist.ADD("n");
    GENERAL_COMMAND('Q');
    EXPECT_FALSE(QUIT);
    EXPECT_TRUE(SHOWN(typist.LINES, "QUIT : Are you sure  (Y/N) ?"));
    typist.ADD("q");
    typist.ADD("y");
    PROCESS_TURN_COMMAND();
    EXPECT_TRUE(QUIT);
}

TEST_F(TurnCommandsTest, SimulationOnEndsTheTurnAndOffTakesALivingPlayer) {
    WAITS = true;
    DEL_FACTOR = 300;
    typist.ADD("s");
    typist.ADD("y");
    PROCESS_TURN_COMMAND();
    EXPECT_TRUE(GAME.SIMULATION_MODE);
    EXPECT_EQ(GAME.HUMAN_PLAYER, 0);
    EXPECT_EQ(GAME.PREV_HUMAN, 1);
    EXPECT_FALSE(WAITS);
    EXPECT_EQ(DEL_FACTOR, 1);
    EXPECT_TRUE(SHOWN(typist.LINES, "Enter simulation mode (Y/N) ?"));

    // Player 2 is out of the game.
    for (int16_t r = 1; r <= MAX_REG; ++r)
        if (REGIONS[r].PLAYER == 2) SET_REGION(r, 3, 3);
    for (const char* keys : {"y", "11", "2\r", "0\r", "3\r"}) typist.ADD(keys);
    GENERAL_COMMAND('S');
    EXPECT_TRUE(typist.GROUPS.empty());
    EXPECT_FALSE(GAME.SIMULATION_MODE);
    EXPECT_EQ(GAME.HUMAN_PLAYER, 3);
    EXPECT_EQ(GAME.PREV_HUMAN, 3);
    EXPECT_TRUE(SHOWN(typist.LINES, "Exit simulation mode (Y/N) ?"));
    EXPECT_TRUE(SHOWN(typist.LINES, "Which player do you wish to play :"));
}

// Making player 2 the human on the options screen ends player 1's action line:
// the N typed after it is left for whatever reads the keyboard next.
TEST_F(TurnCommandsTest, HandingOverOnTheOptionsScreenEndsTheActionLine) {
    for (const char* keys : {"o", "\r", "\r", "2\r", "\r", "\r", "\r", "\r", "y", "n"}) typist.ADD(keys);
    PROCESS_TURN_COMMAND();
    EXPECT_EQ(GAME.HUMAN_PLAYER, 2);
    EXPECT_EQ(KEY, 'O');
    EXPECT_EQ(typist.GROUPS.size(), 1u);  // the N
}

TEST_F(TurnCommandsTest, SaveAsksForAGoodNameAndReports) {
    // A name the file check refuses is asked again; an empty one saves nothing.
    typist.ADD("1game\r");
    typist.ADD("\r");
    GENERAL_COMMAND('F');
    EXPECT_EQ(typist.LINES.size(), 2u);
    EXPECT_FALSE(SHOWN(typist.LINES, "Press [space]"));

    typist.ADD("game1\r");
    typist.ADD(" ");
    GENERAL_COMMAND('F');
    EXPECT_TRUE(std::filesystem::exists("GAME1.SAV"));
    EXPECT_EQ(typist.LINES.back().substr(0, 30), "Game saved OK. Press [space]  ");

    DOS_SET_DISK_SPACE(0);
    typist.ADD("game2\r");
    typist.ADD(" ");
    GENERAL_COMMAND('F');
    DOS_SET_DISK_SPACE(-1);
    EXPECT_FALSE(std::filesystem::exists("GAME2.SAV"));
    EXPECT_EQ(typist.LINES.back().substr(0, 34), "Unable to save game. Press [space]");
    EXPECT_EQ(TEXT_ROW(25), std::string(80, ' '));
}

TEST_F(TurnCommandsTest, RegionNumbersShowUntilAKeyIsPressed) {
    bool numbers_shown = false;
    typist.AT_WAIT = [&] { numbers_shown = FIGURES_SHOW_REGION_NUMBERS(); };
    typist.ADD(" ");
    GENERAL_COMMAND('B');
    EXPECT_TRUE(numbers_shown);
    EXPECT_TRUE(FIGURES_SHOW_ARMIES());
}

TEST_F(TurnCommandsTest, BetweenTurnsOnlyAWaitingKeyIsACommand) {
    CHECK_FOR_GENERAL_COMMAND();
    EXPECT_TRUE(typist.LINES.empty());

    // Turn letters do nothing between turns.
    MACHINE_PUSH_KEY('a', 0x1E);
    CHECK_FOR_GENERAL_COMMAND();
    EXPECT_EQ(KEY, ' ');
    EXPECT_TRUE(typist.LINES.empty());

    MACHINE_PUSH_KEY('q', 0x10);
    typist.ADD("y");
    CHECK_FOR_GENERAL_COMMAND();
    EXPECT_TRUE(QUIT);
    EXPECT_EQ(KEY, ' ');
}
