// Start-up, the main menu and the exit handler on the headless machine.
#include <gtest/gtest.h>

#include "console/scrnout.h"
#include "game/turn_cycle.h"
#include "interaction/turn_commands.h"
#include "program/program.h"
#include "game/world_data.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/dos.h"
#include "platform/machine/video_bios.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_input.h"

namespace {

// Drives the unit initialisation, the menu and the exit handler with a scripted typist as the
// machine's backend, which supplies the keys and keeps the screen's text as it stood at the waits
// for them. A test queues its keys, calls the program, then reads the typist's snapshots, the live
// screen and the program's global variables. Those globals outlive a test, so the fixture resets
// the machine and reruns the initialisation first.
class Program : public ::testing::Test {
protected:
    TYPIST typist{TYPIST::WAITS_FOR::BLOCKING_READS};
    SCRATCH_DIR scratch;

    void SetUp() override {
        MACHINE_RESET();
        SET_BACKEND(&typist);
        START_UNITS();
    }
    // The typist dies with the fixture, so the backend must let go of it here. The exit tests set
    // EXITCODE and EXITPROC, which would otherwise carry over into the next test.
    void TearDown() override {
        SET_BACKEND(nullptr);
        EXITCODE = 0;
        EXITPROC = nullptr;
    }
};

// Only its address matters: the exit tests store it in EXIT_SAVE and expect EXIT_TRAP to put it
// into EXITPROC.
void EARLIER_HANDLER() {}

const std::string BLANK_SCREEN = [] {
    std::string s;
    for (int r = 0; r < 25; ++r) s += std::string(80, ' ') + "\n";
    return s;
}();

}  // namespace

TEST_F(Program, StartUpInstallsTheBuiltInWorld) {
    // SetUp has already run START_UNITS, so these values are spoiled first: the checks pass only
    // if the second run sets them again.
    MAX_REG = 3;
    REG_NAMES[10] = "";
    GAME.PLAYER_ATTRIBS = {};
    CURRENT_HELP = 4;
    HELP_FILE_NAME = "other.hlp";
    START_UNITS();
    EXPECT_EQ(MAX_REG, 42);
    EXPECT_EQ(MAX_CONT, 6);
    EXPECT_EQ(REG_NAMES[10], "Columbia");
    EXPECT_EQ(GAME.PLAYER_ATTRIBS, DEFAULT_PLAYER_ATTRIBS);
    EXPECT_EQ(CURRENT_HELP, 0);
    EXPECT_EQ(HELP_FILE_NAME, "");
}

TEST_F(Program, MenuShowsItsOptionsAndAsksAgainOutsideZeroToFour) {
    typist.SCRIPT({"9", "0"});
    // A mark on the screen survives the second question only if the menu is not redrawn.
    typist.AT_WAIT = [] { TEXT_SEGMENT(COLOUR_TEXT_SEGMENT)[2 * (2 * 80 + 69)] = '#'; };
    MAIN_MENU();
    EXPECT_EQ(OPTION, 0);
    ASSERT_EQ(typist.CELLS.size(), 2u);
    const std::string& menu = typist.CELLS[0];
    EXPECT_NE(menu.find("VELMORIA : MAIN MENU"), std::string::npos);
    EXPECT_EQ(AT(menu, 20, 6, 8), "0 : Exit");
    EXPECT_EQ(AT(menu, 20, 8, 18), "1 : Begin new game");
    EXPECT_EQ(AT(menu, 20, 10, 22), "2 : Load existing game");
    EXPECT_EQ(AT(menu, 20, 12, 19), "3 : View world maps");
    EXPECT_EQ(AT(menu, 20, 14, 16), "4 : Instructions");
    EXPECT_EQ(AT(menu, 20, 20, 24), "Enter option required : ");
    // The mark's offset counts from zero at two bytes a cell, so row 2, column 69 there is column
    // 70, row 3 here.
    EXPECT_EQ(AT(typist.CELLS[1], 70, 3, 1), "#");
    EXPECT_EQ(KEYS_LEFT(), "");
}

TEST_F(Program, EmptyEntryLeavesTheMenu) {
    typist.SCRIPT({"\r"});
    MAIN_MENU();
    EXPECT_EQ(OPTION, 0);
    EXPECT_EQ(typist.CELLS.size(), 1u);
}

TEST_F(Program, ViewMapsWithoutANameDrawsNothing) {
    typist.SCRIPT({"3", "\r", "0"});
    MAIN_MENU();
    ASSERT_EQ(typist.CELLS.size(), 3u);
    EXPECT_EQ(AT(typist.CELLS[1], 1, 25, 44), "Enter map file name to load from (8 chars) :");
    EXPECT_EQ(MAP_FILE_NAME, "world90.map");
    EXPECT_FALSE(MACHINE.BIOS_ROUTE) << "the map screen was started";
}

TEST_F(Program, ViewMapsAsksAgainForAMissingMap) {
    // One entry answers one wait, however many keys it holds: menu, unknown name, empty name, menu
    // again make four snapshots.
    typist.SCRIPT({"3", "nomap\r", "\r", "0"});
    MAIN_MENU();
    EXPECT_EQ(typist.CELLS.size(), 4u);
    EXPECT_EQ(MAP_FILE_NAME, "world90.map");
    EXPECT_EQ(KEYS_LEFT(), "");
}

TEST_F(Program, NormalExitOnlyClearsTheScreen) {
    EXIT_SAVE = EARLIER_HANDLER;
    EXITPROC = nullptr;
    EXITCODE = 0;
    GOTOXY(10, 10);
    WRITE("leftover");
    EXIT_TRAP();
    EXPECT_EQ(EXITPROC, &EARLIER_HANDLER);
    // No snapshot means the handler never stopped for a key.
    EXPECT_TRUE(typist.CELLS.empty());
    EXPECT_EQ(SCREEN_TEXT(), BLANK_SCREEN);
}

TEST_F(Program, RunTimeErrorShowsTheFatalScreenUntilSpace) {
    EXIT_SAVE = EARLIER_HANDLER;
    EXITCODE = 216;
    typist.SCRIPT({"x", " "});
    EXIT_TRAP();
    EXPECT_EQ(EXITPROC, &EARLIER_HANDLER);
    ASSERT_EQ(typist.CELLS.size(), 2u);
    const std::string& fatal = typist.CELLS[0];
    EXPECT_NE(fatal.find("FATAL PROGRAM ERROR"), std::string::npos);
    EXPECT_EQ(AT(fatal, 5, 9, 55), "Unfortunatly a fatal error has occured in this program.");
    EXPECT_EQ(AT(fatal, 5, 11, 21), "Press [SPACE] to Exit");
    EXPECT_EQ(SCREEN_TEXT(), BLANK_SCREEN);
}

TEST_F(Program, ExitLeavesTheMapScreensGraphicsMode) {
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    // Without this the last check could pass with the graphics mode never entered.
    ASSERT_EQ(GETGRAPHMODE(), EGAHI);
    EXITCODE = 0;
    EXIT_TRAP();
    EXPECT_NE(GETGRAPHMODE(), EGAHI);
}
