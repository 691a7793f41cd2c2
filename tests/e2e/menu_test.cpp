// The real program, run headless from a script in the directory that holds
// its data files.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using EndToEnd = PROGRAM_RUN;

void EXPECT_MENU(const std::string& screen) {
    EXPECT_NE(screen.find("VELMORIA : MAIN MENU"), std::string::npos) << screen;
    for (const char* line : {"0 : Exit", "1 : Begin new game", "2 : Load existing game", "3 : View world maps",
                             "4 : Instructions", "Enter option required :"})
        EXPECT_NE(screen.find(line), std::string::npos) << line << " missing from\n" << screen;
}

}  // namespace

TEST_F(EndToEnd, MenuThenExit) {
    const int status = PLAY("wait\nsnap-text " + PATH("menu.txt") + "\ntype 0\n");
    EXPECT_EQ(status, 0) << OUTPUT();
    EXPECT_MENU(READ(PATH("menu.txt")));
    // Leaving the program clears the screen and shows no error screen.
    EXPECT_EQ(FINAL_TEXT().find_first_not_of(" \n"), std::string::npos) << FINAL_TEXT();
}

TEST_F(EndToEnd, OptionOutsideTheMenuAsksAgain) {
    // The script ends while the program still waits for an option.
    const int status = PLAY("wait\ntype 9\n");
    EXPECT_EQ(status, 3) << OUTPUT();
    EXPECT_MENU(FINAL_TEXT());
}

TEST_F(EndToEnd, EmptyEntryExits) {
    const int status = PLAY("wait\nkey Enter\n");
    EXPECT_EQ(status, 0) << OUTPUT();
}

// Started where there is no world file, the setup form says which file it misses
// and Esc leaves it for the menu.
TEST_F(EndToEnd, WithoutAWorldFileTheSetupFormSaysSoAndEscLeavesIt) {
    std::filesystem::create_directory(PATH("empty"));
    const int status = PLAY("wait\ntype 1\nwait\nkey Enter\nwait\nsnap-text " + PATH("form.txt") +
                                "\nkey Esc\nwait\n",
                            "--data '" + PATH("empty") + "'", PATH("empty"));  // no shipped world either
    EXPECT_EQ(status, 3) << OUTPUT();
    const std::string form = READ(PATH("form.txt"));
    EXPECT_NE(form.find("VELMORIA : SETUP"), std::string::npos) << form;
    EXPECT_NE(form.find("No world file WORLD90.wld : type a name, or Esc for the menu"), std::string::npos) << form;
    EXPECT_MENU(FINAL_TEXT());
}

// A rejected world name of eight characters leaves nothing of itself behind the
// default shown when the name is asked again.
TEST_F(EndToEnd, ARejectedLongWorldNameIsClearedFromTheField) {
    const int status = PLAY("wait\ntype 1\nwait\ntype NOWORLDX\nwait\n");
    EXPECT_EQ(status, 3) << OUTPUT();
    const std::vector<std::string> lines = LINES(FINAL_TEXT());
    ASSERT_GE(lines.size(), 4u) << FINAL_TEXT();
    EXPECT_NE(lines[3].find("Enter name of world to play : WORLD90  "), std::string::npos) << lines[3];
    EXPECT_EQ(lines[3].find('X'), std::string::npos) << lines[3];
}
