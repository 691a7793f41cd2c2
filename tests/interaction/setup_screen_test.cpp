// The setup and options forms, filled in key by key.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/scrnout.h"
#include "display/mouse.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "game/world_file.h"
#include "interaction/setup_screen.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/system.h"
#include "tests/console/screen_support.h"

using namespace screen_test;

namespace {

class SetupForm : public TextScreenTest {
protected:
    SCRATCH_DIRECTORY dir;

    void SetUp() override {
        TextScreenTest::SetUp();
        WORLD_DATA_INIT();
        MOUSE_PRESENT = false;
        USING_MOUSE = false;
        // The built-in world under another name, so that a load can be seen.
        MAP_DEFINITION_RECORD world = CURRENT_WORLD_RECORD();
        world.M_WORLD_NAME = "Test World";
        std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
        ENCODE_WORLD_RECORD(world, bytes);
        dir.WRITE_FILE("world90.wld", std::string(bytes.begin(), bytes.end()));
        WORLD_NAME = "World 1990";
    }
    void TearDown() override {
        SET_RANDOM_HOOK({});
        TextScreenTest::TearDown();
    }
    void ENTERS(int n) {
        for (int i = 0; i < n; ++i) PRESS(feeder, "Enter");
    }
    // The form as it stood when the confirming question was asked.
    const TEXT_MEMORY_COPY& CONFIRMED() { return feeder.SEEN.back(); }
};

// A form row: the prompt at column 10 between the frame's sides.
std::string FORM_ROW(const std::string& text) { return ROW().AT(1, "║").AT(10, text).AT(80, "║").str(); }

// The form's message row: the text centred between the frame's sides.
std::string MESSAGE_ROW(const std::string& text) {
    return ROW().AT(1, "║").AT(40 - static_cast<int>(text.size()) / 2, text).AT(80, "║").str();
}

// A rejected name of eight characters leaves nothing of itself in the field.
TEST_F(SetupForm, ARejectedLongWorldNameIsClearedBeforeTheDefaultShowsAgain) {
    TYPE(feeder, "NOWORLDX");
    ENTERS(10);
    TYPE(feeder, "y");
    SETUP_SCREEN();
    EXPECT_EQ(WORLD_FILE_NAME.str(), "WORLD90.wld");
    // The field as it stands when the name is asked again.
    std::size_t typed = 0;
    while (typed < feeder.SEEN.size() && ROW_TEXT(feeder.SEEN[typed], 4).find("NOWORLD") == std::string::npos) ++typed;
    while (typed < feeder.SEEN.size() && ROW_TEXT(feeder.SEEN[typed], 4).find("NOWORLD") != std::string::npos) ++typed;
    ASSERT_LT(typed, feeder.SEEN.size());
    const std::string row = ROW_TEXT(feeder.SEEN[typed], 4);
    EXPECT_NE(row.find("play : WORLD90  "), std::string::npos) << row;
}

TEST_F(SetupForm, EnterEverywhereGivesTheDefaults) {
    ENTERS(10);
    TYPE(feeder, "y");
    SETUP_SCREEN();

    EXPECT_EQ(WORLD_FILE_NAME.str(), "WORLD90.wld");
    EXPECT_EQ(WORLD_NAME.str(), "Test World");
    EXPECT_EQ(GAME.NUM_PLAYERS, 10);
    EXPECT_EQ(GAME.END_CONDITION, 42);
    EXPECT_EQ(GAME.NUM_MOVE_ARMIES, 10);
    EXPECT_EQ(GAME.HUMAN_PLAYER, 1);
    EXPECT_EQ(GAME.PREV_HUMAN, 1);
    EXPECT_EQ(GAME.SIMULATION_MODE, 0);
    EXPECT_EQ(DEL_FACTOR, 0);
    EXPECT_FALSE(WAITS);
    EXPECT_EQ(GAME.RETREAT_ALLOWED, 0);
    EXPECT_EQ(GAME.LEVEL, 1);
    EXPECT_EQ(GAME.PLAYER_ATTRIBS, DEFAULT_PLAYER_ATTRIBS);
    EXPECT_FALSE(USING_MOUSE);

    const TEXT_MEMORY_COPY& form = CONFIRMED();
    EXPECT_EQ(ROW_TEXT(form, 1), ROW("═").AT(1, "╔").AT(31, " VELMORIA : SETUP ").AT(80, "╗").str());
    EXPECT_EQ(ROW_TEXT(form, 2), ROW("─").AT(1, "╟").AT(80, "╢").str());
    EXPECT_EQ(ROW_TEXT(form, 3), FORM_ROW(""));
    EXPECT_EQ(ROW_TEXT(form, 4), FORM_ROW("Enter name of world to play : WORLD90"));
    EXPECT_EQ(ROW_TEXT(form, 5), FORM_ROW("Enter number of players (2-10) : 10"));
    EXPECT_EQ(ROW_TEXT(form, 6), FORM_ROW("Use default player characteristics (Y/N) : Y"));
    EXPECT_EQ(ROW_TEXT(form, 7), FORM_ROW("Number of regions to win game (7-42) : 42"));
    EXPECT_EQ(ROW_TEXT(form, 8), FORM_ROW("Enter maximum armies to move each turn (1-99) : 10"));
    EXPECT_EQ(ROW_TEXT(form, 9), FORM_ROW("Enter number of human player (0 for simulation) : 1"));
    EXPECT_EQ(ROW_TEXT(form, 10), FORM_ROW("Enter delay factor (0-999) : 0"));
    EXPECT_EQ(ROW_TEXT(form, 11), FORM_ROW("Wait after attacks (Y/N) : N"));
    EXPECT_EQ(ROW_TEXT(form, 12), FORM_ROW("Allow defending armies to retreat (Y/N) : N"));
    EXPECT_EQ(ROW_TEXT(form, 13), FORM_ROW(""));
    EXPECT_EQ(ROW_TEXT(form, 14), FORM_ROW("Enter level of difficulty (1-4) : 1"));
    for (int row = 15; row <= 21; ++row) EXPECT_EQ(ROW_TEXT(form, row), FORM_ROW("")) << row;
    EXPECT_EQ(ROW_TEXT(form, 22), ROW("─").AT(1, "╟").AT(80, "╢").str());
    EXPECT_EQ(ROW_TEXT(form, 23), ROW().AT(1, "║").AT(20, "Are all of these details correct (Y/N) ?").AT(80, "║").str());
    EXPECT_EQ(ROW_TEXT(form, 24), ROW("═").AT(1, "╚").AT(80, "╝").str());

    // Frame and rule in colour 7, prompts in 15, values in 14.
    EXPECT_EQ(ROW_ATTRS(form, 1), ATTRS(0x07).str());
    EXPECT_EQ(ROW_ATTRS(form, 22), ATTRS(0x07).str());
    EXPECT_EQ(ROW_ATTRS(form, 5), ATTRS(0x07).SPAN(10, 42, 0x0F).SPAN(43, 44, 0x0E).str());
    EXPECT_EQ(ROW_ATTRS(form, 11), ATTRS(0x07).SPAN(10, 35, 0x0F).SPAN(37, 37, 0x0E).str());

    // Afterwards: a cleared screen and no cursor.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ROW_TEXT(row), ROW().str()) << row;
    EXPECT_EQ(MACHINE.CURSOR_START, 48);
}

TEST_F(SetupForm, NumbersOutOfRangeAreAskedAgain) {
    PRESS(feeder, "Enter");           // world
    TYPE(feeder, "1");                // players: 1 refused
    PRESS(feeder, "Enter");
    TYPE(feeder, "11");               // 11 refused (full field, no Enter)
    TYPE(feeder, "6");                // 6
    PRESS(feeder, "Enter");
    PRESS(feeder, "Enter");           // default attributes
    TYPE(feeder, "7");                // regions: 7 refused (42 div 6 = 7)
    PRESS(feeder, "Enter");
    TYPE(feeder, "43");               // 43 refused
    TYPE(feeder, "8");                // 8 taken, two below the bound shown
    PRESS(feeder, "Enter");
    TYPE(feeder, "0");                // armies: 0 refused
    PRESS(feeder, "Enter");
    TYPE(feeder, "99");               // 99 taken
    TYPE(feeder, "7");                // human player 7 of 6 refused
    PRESS(feeder, "Enter");
    TYPE(feeder, "6");
    PRESS(feeder, "Enter");
    TYPE(feeder, "999");              // delay
    PRESS(feeder, "Enter");           // wait
    PRESS(feeder, "Enter");           // retreat
    TYPE(feeder, "0");                // level 0 refused
    TYPE(feeder, "5");                // level 5 refused
    TYPE(feeder, "4");
    TYPE(feeder, "y");
    SETUP_SCREEN();

    EXPECT_EQ(GAME.NUM_PLAYERS, 6);
    EXPECT_EQ(GAME.END_CONDITION, 8);
    EXPECT_EQ(GAME.NUM_MOVE_ARMIES, 99);
    EXPECT_EQ(GAME.HUMAN_PLAYER, 6);
    EXPECT_EQ(GAME.PREV_HUMAN, 6);
    EXPECT_EQ(DEL_FACTOR, 999);
    EXPECT_EQ(GAME.LEVEL, 4);
    EXPECT_TRUE(feeder.GROUPS.empty());

    const TEXT_MEMORY_COPY& form = CONFIRMED();
    EXPECT_EQ(ROW_TEXT(form, 5), FORM_ROW("Enter number of players (2-10) : 6"));
    EXPECT_EQ(ROW_TEXT(form, 7), FORM_ROW("Number of regions to win game (10-42) : 8"));
    EXPECT_EQ(ROW_TEXT(form, 14), FORM_ROW("Enter level of difficulty (1-4) : 4"));
}

TEST_F(SetupForm, RefusedNumberShowsTheDefaultAgain) {
    PRESS(feeder, "Enter");
    TYPE(feeder, "1");
    PRESS(feeder, "Enter");  // refused; the field is asked again with 10
    ENTERS(9);
    TYPE(feeder, "y");
    SETUP_SCREEN();
    // The wait after the refusal: the field shows the default once more.
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[3], 5), FORM_ROW("Enter number of players (2-10) : 10"));
    EXPECT_EQ(GAME.NUM_PLAYERS, 10);
}

TEST_F(SetupForm, HumanPlayerZeroIsASimulation) {
    ENTERS(5);
    TYPE(feeder, "0");
    ENTERS(5);
    TYPE(feeder, "y");
    SETUP_SCREEN();
    EXPECT_EQ(GAME.HUMAN_PLAYER, 0);
    EXPECT_EQ(GAME.SIMULATION_MODE, 1);
    EXPECT_EQ(GAME.PREV_HUMAN, 1);
}

TEST_F(SetupForm, DecliningDefaultCharacteristicsDrawsEveryPlayersAttributes) {
    std::vector<int16_t> asked;
    SET_RANDOM_HOOK([&](int16_t n) {
        asked.push_back(n);
        return static_cast<int16_t>(asked.size() % 4);
    });
    PRESS(feeder, "Enter");
    TYPE(feeder, "3");
    PRESS(feeder, "Enter");
    TYPE(feeder, "n");
    ENTERS(7);
    TYPE(feeder, "y");
    SETUP_SCREEN();
    EXPECT_EQ(GAME.NUM_PLAYERS, 3);

    ASSERT_EQ(asked, std::vector<int16_t>(40, 4));  // all ten players, whatever the number in play
    for (int p = 1; p <= 10; ++p)
        for (int a = 1; a <= 4; ++a)
            EXPECT_EQ(GAME.PLAYER_ATTRIBS[p][a], ((p - 1) * 4 + a) % 4 + 1) << p << "," << a;
}

TEST_F(SetupForm, AcceptingDefaultCharacteristicsKeepsWhatTheAttributesHold) {
    GAME.PLAYER_ATTRIBS[4][2] = 3;
    GAME.PLAYER_ATTRIBS[4][3] = 1;
    const PLAYER_ATTRIB_ARRAY before = GAME.PLAYER_ATTRIBS;
    SET_RANDOM_HOOK([](int16_t) -> int16_t {
        ADD_FAILURE() << "no draw expected";
        return 0;
    });
    ENTERS(10);
    TYPE(feeder, "y");
    SETUP_SCREEN();
    EXPECT_EQ(GAME.PLAYER_ATTRIBS, before);
}

TEST_F(SetupForm, WorldThatIsMissingOrDoesNotLoadIsAskedAgain) {
    dir.WRITE_FILE("BROKEN.wld", "far too short");
    TYPE(feeder, "nowhere");
    PRESS(feeder, "Enter");
    TYPE(feeder, "broken");
    PRESS(feeder, "Enter");
    TYPE(feeder, "x");           // typed and erased: the default again
    PRESS(feeder, "Backspace");
    PRESS(feeder, "Enter");
    ENTERS(9);
    TYPE(feeder, "y");
    SETUP_SCREEN();
    EXPECT_EQ(WORLD_FILE_NAME.str(), "WORLD90.wld");
    EXPECT_EQ(WORLD_NAME.str(), "Test World");
    EXPECT_TRUE(feeder.GROUPS.empty());
    // Asked again with the default on show, over what was typed before.
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[8], 4), FORM_ROW("Enter name of world to play : WORLD90"));
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[15], 4), FORM_ROW("Enter name of world to play : WORLD90"));
    // The message row says why, and is clear again once a world has loaded.
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[8], 23), MESSAGE_ROW("No world file nowhere.wld : type a name, or Esc for the menu"));
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[15], 23),
              MESSAGE_ROW("World file broken.wld cannot be read : type a name, or Esc for the menu"));
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[18], 23), MESSAGE_ROW(""));
}

// Where there is no world file at all, Esc on the world's name leaves the form:
// no game is set up, and the keys after it are left for the menu.
TEST_F(SetupForm, EscOnTheWorldNameLeavesTheForm) {
    std::filesystem::remove(dir.PATH() / "world90.wld");
    PRESS(feeder, "Enter");
    TYPE(feeder, "ab");
    PRESS(feeder, "Esc");
    TYPE(feeder, "4");
    const int16_t players = GAME.NUM_PLAYERS;
    EXPECT_FALSE(SETUP_SCREEN());
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[1], 23), MESSAGE_ROW("No world file WORLD90.wld : type a name, or Esc for the menu"));
    EXPECT_EQ(GAME.NUM_PLAYERS, players);
    EXPECT_EQ(WORLD_NAME.str(), "World 1990");
    ASSERT_EQ(feeder.GROUPS.size(), 1u);
    EXPECT_EQ(ROW_TEXT(23), ROW().str());  // the form is gone
}

TEST_F(SetupForm, AnsweringNoAsksEveryFieldAgainFromItsDefault) {
    PRESS(feeder, "Enter");
    TYPE(feeder, "4");
    PRESS(feeder, "Enter");
    ENTERS(1);
    TYPE(feeder, "20");
    ENTERS(6);
    TYPE(feeder, "n");  // not correct: the whole form again
    ENTERS(10);
    TYPE(feeder, "y");
    SETUP_SCREEN();
    EXPECT_EQ(GAME.NUM_PLAYERS, 10);
    EXPECT_EQ(GAME.END_CONDITION, 42);
    EXPECT_EQ(ROW_TEXT(CONFIRMED(), 5), FORM_ROW("Enter number of players (2-10) : 10"));
}

TEST_F(SetupForm, MouseRowOnlyWithAMouseDriver) {
    MOUSE_PRESENT = true;
    USING_MOUSE = true;
    ENTERS(9);
    TYPE(feeder, "n");  // Use Mouse
    ENTERS(1);
    TYPE(feeder, "y");
    SETUP_SCREEN();
    EXPECT_FALSE(USING_MOUSE);
    EXPECT_EQ(ROW_TEXT(CONFIRMED(), 13), FORM_ROW("Use Mouse (Y/N) : N"));
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[9], 13), FORM_ROW("Use Mouse (Y/N) : Y"));
}

class OptionsForm : public SetupForm {};

TEST_F(OptionsForm, ShowsTheGameAndEditsItsCurrentSettings) {
    GAME.NUM_PLAYERS = 6;
    GAME.END_CONDITION = 30;
    GAME.NUM_MOVE_ARMIES = 12;
    GAME.HUMAN_PLAYER = 2;
    GAME.LEVEL = 2;
    DEL_FACTOR = 50;
    WAITS = true;
    GAME.RETREAT_ALLOWED = 1;
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");

    ENTERS(2);          // regions, armies kept
    TYPE(feeder, "0");  // human player 0: a simulation
    PRESS(feeder, "Enter");
    ENTERS(3);          // delay, wait, retreat kept
    TYPE(feeder, "5");  // level 5 refused, shown, then 3
    TYPE(feeder, "3");
    TYPE(feeder, "y");
    DISPLAY_OPTIONS_SCREEN();

    EXPECT_EQ(GAME.NUM_PLAYERS, 6);
    EXPECT_EQ(GAME.END_CONDITION, 30);
    EXPECT_EQ(GAME.NUM_MOVE_ARMIES, 12);
    EXPECT_EQ(GAME.HUMAN_PLAYER, 0);
    EXPECT_EQ(GAME.SIMULATION_MODE, 1);
    EXPECT_EQ(GAME.PREV_HUMAN, 1);
    EXPECT_EQ(DEL_FACTOR, 50);
    EXPECT_TRUE(WAITS);
    EXPECT_EQ(GAME.RETREAT_ALLOWED, 1);
    EXPECT_EQ(GAME.LEVEL, 3);
    EXPECT_TRUE(MACHINE.GRAPHICS_ON);  // back on the map

    const TEXT_MEMORY_COPY& form = CONFIRMED();
    EXPECT_EQ(ROW_TEXT(form, 1), ROW("═").AT(1, "╔").AT(27, " VELMORIA : OPTIONS SCREEN ").AT(80, "╗").str());
    EXPECT_EQ(ROW_TEXT(form, 4), FORM_ROW("World name = World 1990"));
    EXPECT_EQ(ROW_TEXT(form, 5), FORM_ROW("Number of players = 6"));
    EXPECT_EQ(ROW_TEXT(form, 6), FORM_ROW(""));
    EXPECT_EQ(ROW_TEXT(form, 7), FORM_ROW("Number of regions to win game (10-42) : 30"));
    EXPECT_EQ(ROW_TEXT(form, 9), FORM_ROW("Enter number of human player (0 for simulation) : 0"));
    EXPECT_EQ(ROW_TEXT(form, 10), FORM_ROW("Enter delay factor (0-999) : 50"));
    EXPECT_EQ(ROW_TEXT(form, 11), FORM_ROW("Wait after attacks (Y/N) : Y"));
    EXPECT_EQ(ROW_TEXT(form, 12), FORM_ROW("Allow defending armies to retreat (Y/N) : Y"));
    EXPECT_EQ(ROW_TEXT(form, 14), FORM_ROW("Enter level of difficulty (1-4) : 3"));
    // Frame in the text screen's white.
    EXPECT_EQ(ROW_ATTRS(form, 1), ATTRS(0x0F).str());
    // The refused level stays on show when it is asked again.
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[feeder.SEEN.size() - 2], 14), FORM_ROW("Enter level of difficulty (1-4) : 5"));
}

// A world name as long as the format allows is cut at the frame's side, and the
// rows below it stay as they are.
TEST_F(OptionsForm, ALongWorldNameIsCutAtTheFrame) {
    WORLD_NAME = std::string(200, 'w') + std::string(55, 'z');
    GAME.NUM_PLAYERS = 10;
    GAME.END_CONDITION = 42;
    GAME.NUM_MOVE_ARMIES = 10;
    GAME.HUMAN_PLAYER = 1;
    GAME.LEVEL = 1;
    ENTERS(8);
    TYPE(feeder, "y");
    DISPLAY_OPTIONS_SCREEN();
    const TEXT_MEMORY_COPY& form = CONFIRMED();
    EXPECT_EQ(ROW_TEXT(form, 4), FORM_ROW("World name = " + std::string(57, 'w')));
    EXPECT_EQ(ROW_TEXT(form, 5), FORM_ROW("Number of players = 10"));
    EXPECT_EQ(ROW_TEXT(form, 6), FORM_ROW(""));
}

TEST_F(OptionsForm, AnsweringNoShowsTheValuesJustEntered) {
    GAME.NUM_PLAYERS = 10;
    GAME.END_CONDITION = 42;
    GAME.NUM_MOVE_ARMIES = 10;
    GAME.HUMAN_PLAYER = 1;
    GAME.LEVEL = 1;
    TYPE(feeder, "25");
    ENTERS(6);
    TYPE(feeder, "n");
    ENTERS(7);
    TYPE(feeder, "y");
    DISPLAY_OPTIONS_SCREEN();
    EXPECT_EQ(GAME.END_CONDITION, 25);
    EXPECT_EQ(ROW_TEXT(CONFIRMED(), 7), FORM_ROW("Number of regions to win game (7-42) : 25"));
}

}  // namespace
