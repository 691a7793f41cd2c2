// The real program, run headless from scripts: the setup form with every
// default, the instructions and the map listing, each reached from the menu.
#include "tests/support/program_run.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ConsoleEndToEnd = PROGRAM_RUN;

// One row of a text snapshot between the frame's sides, with `text` at `column`.
std::string FRAMED(int column, const std::string& text) {
    return "║" + std::string(static_cast<std::size_t>(column - 2), ' ') + text +
           std::string(static_cast<std::size_t>(79 - (column - 1) - static_cast<int>(text.size())), ' ') + "║";
}

// The frame's top edge with `title` from `column`.
std::string TOP_EDGE(int column, const std::string& title) {
    std::string edge = "╔";
    for (int c = 2; c < column; ++c) edge += "═";
    edge += title;
    for (int c = column + static_cast<int>(title.size()); c < 80; ++c) edge += "═";
    return edge + "╗";
}

constexpr int HEADLESS_SCRIPT_DONE = 3;

TEST_F(ConsoleEndToEnd, NewGameFormShowsEveryDefault) {
    // Eleven fields: the machine has a mouse driver, so "Use Mouse" is asked too.
    std::string script = "wait\ntype 1\nwait\nkey";
    for (int i = 0; i < 11; ++i) script += " Enter";
    script += "\nwait\n";  // the script ends here, at the confirming question
    ASSERT_EQ(PLAY(script), HEADLESS_SCRIPT_DONE) << OUTPUT();

    const std::vector<std::string> form = LINES(READ(PATH("final.txt")));
    ASSERT_EQ(form.size(), 25u);
    EXPECT_EQ(form[0], TOP_EDGE(31, " VELMORIA : SETUP "));
    EXPECT_EQ(form[3], FRAMED(10, "Enter name of world to play : WORLD90"));
    EXPECT_EQ(form[4], FRAMED(10, "Enter number of players (2-10) : 10"));
    EXPECT_EQ(form[5], FRAMED(10, "Use default player characteristics (Y/N) : Y"));
    EXPECT_EQ(form[6], FRAMED(10, "Number of regions to win game (7-42) : 42"));
    EXPECT_EQ(form[7], FRAMED(10, "Enter maximum armies to move each turn (1-99) : 10"));
    EXPECT_EQ(form[8], FRAMED(10, "Enter number of human player (0 for simulation) : 1"));
    EXPECT_EQ(form[9], FRAMED(10, "Enter delay factor (0-999) : 0"));
    EXPECT_EQ(form[10], FRAMED(10, "Wait after attacks (Y/N) : N"));
    EXPECT_EQ(form[11], FRAMED(10, "Allow defending armies to retreat (Y/N) : N"));
    EXPECT_EQ(form[12], FRAMED(10, "Use Mouse (Y/N) : Y"));
    EXPECT_EQ(form[13], FRAMED(10, "Enter level of difficulty (1-4) : 1"));
    EXPECT_EQ(form[22], FRAMED(20, "Are all of these details correct (Y/N) ?"));
}

TEST_F(ConsoleEndToEnd, AnsweringNoAsksTheFormAgainWithItsDefaults) {
    std::string enters;
    for (int i = 0; i < 11; ++i) enters += " Enter";
    // Change two fields, refuse the form, then take every default of the second pass.
    const std::string script = "wait\ntype 1\nwait\nkey Enter\ntype 4\nkey Enter Enter\ntype 12\nkey" +
                               std::string(" Enter Enter Enter Enter Enter Enter Enter") + "\nwait\ntype n\nwait\n" +
                               "snap-text " + PATH("again.txt") + "\nkey" + enters + "\nwait\n";
    ASSERT_EQ(PLAY(script), HEADLESS_SCRIPT_DONE) << OUTPUT();
    const std::vector<std::string> again = LINES(READ(PATH("again.txt")));
    ASSERT_EQ(again.size(), 25u);
    // The second pass starts from the defaults: the world field asks first.
    EXPECT_EQ(again[3], FRAMED(10, "Enter name of world to play : WORLD90"));
    EXPECT_EQ(again[4], FRAMED(10, ""));
    const std::vector<std::string> form = LINES(READ(PATH("final.txt")));
    ASSERT_EQ(form.size(), 25u);
    EXPECT_EQ(form[4], FRAMED(10, "Enter number of players (2-10) : 10"));
    EXPECT_EQ(form[6], FRAMED(10, "Number of regions to win game (7-42) : 42"));
}

TEST_F(ConsoleEndToEnd, InstructionsAndBackToTheSameMenu) {
    const std::string script = "wait\nsnap-text " + PATH("menu1.txt") + "\nsnap-png " + PATH("menu1.png") +
                               "\ntype 4\nwait\nsnap-text " + PATH("help.txt") + "\nkey Enter Space F1\nwait\n" +
                               "snap-text " + PATH("help2.txt") + "\nkey Esc\nwait\nsnap-text " + PATH("menu2.txt") +
                               "\nsnap-png " + PATH("menu2.png") + "\ntype 0\n";
    ASSERT_EQ(PLAY(script), 0) << OUTPUT();

    const std::string help = READ(PATH("help.txt"));
    const std::vector<std::string> rows = LINES(help);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], TOP_EDGE(28, " VELMORIA : INSTRUCTIONS ")) << help;
    EXPECT_EQ(rows[2].rfind("║ Win by holding", 0), 0u) << help;
    EXPECT_NE(help.find("Megapower: a player far ahead"), std::string::npos);
    // Other keys leave the help screen as it is.
    EXPECT_EQ(READ(PATH("help2.txt")), help);

    const std::string menu = READ(PATH("menu1.txt"));
    EXPECT_NE(menu.find("VELMORIA : MAIN MENU"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Enter option required :"), std::string::npos) << menu;
    // Esc brings back the menu exactly: every character and, in the picture, every colour.
    EXPECT_EQ(READ(PATH("menu2.txt")), menu);
    const std::string png1 = READ(PATH("menu1.png")), png2 = READ(PATH("menu2.png"));
    EXPECT_FALSE(png1.empty());
    EXPECT_TRUE(png1 == png2) << "the menu's picture differs after the help screen";
}

// The map files of the run directory in the order the listing gives them.
std::vector<std::string> MAP_FILES() {
    auto upper = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
        return s;
    };
    std::vector<std::string> maps;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORIA_RUN_DIR)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 4 && upper(name.substr(name.size() - 4)) == ".MAP")
            maps.push_back(name);
    }
    std::sort(maps.begin(), maps.end(), [&](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
    return maps;
}

const std::string MAP_PROMPT = "Enter map file name to load from (8 chars) :";

TEST_F(ConsoleEndToEnd, ViewWorldMapsListsTheMapFilesAndAnEmptyNameReturns) {
    const std::vector<std::string> maps = MAP_FILES();
    const std::string script = "wait\ntype 3\nwait\nsnap-text " + PATH("maps.txt") + "\nkey Enter\nwait\nsnap-text " +
                               PATH("menu.txt") + "\ntype 0\n";
    ASSERT_EQ(PLAY(script), 0) << OUTPUT();
    const std::vector<std::string> rows = LINES(READ(PATH("maps.txt")));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], TOP_EDGE(28, " DIRECTORY OF MAP FILES "));
    if (maps.empty()) {
        EXPECT_EQ(rows[3], FRAMED(5, "No Files Found."));
    }
    for (std::size_t i = 0; i < maps.size() && i < 15; ++i) EXPECT_EQ(rows[3 + i], FRAMED(5, maps[i]));
    EXPECT_EQ(rows[24], MAP_PROMPT + std::string(80 - MAP_PROMPT.size(), ' '));
    EXPECT_NE(READ(PATH("menu.txt")).find("VELMORIA : MAIN MENU"), std::string::npos);
}

TEST_F(ConsoleEndToEnd, ViewWorldMapsAsksAgainForAMissingMapThenShowsTheChosenOne) {
    // The build makes the map picture of the built-in world.
    ASSERT_TRUE(std::filesystem::exists(VELMORIA_RUN_DIR "/world90.map"));

    const std::string script = "wait\ntype 3\nwait\ntype nomap\nkey Enter\nwait\nsnap-text " + PATH("again.txt") +
                               "\ntype world90\nkey Enter\nwait\nsnap-text " + PATH("map.txt") + "\nkey Space\nwait\n" +
                               "snap-text " + PATH("menu.txt") + "\ntype 0\n";
    ASSERT_EQ(PLAY(script), 0) << OUTPUT();
    // Asked again on a cleared line, the listing still above it.
    const std::vector<std::string> again = LINES(READ(PATH("again.txt")));
    ASSERT_EQ(again.size(), 25u);
    EXPECT_EQ(again[0], TOP_EDGE(28, " DIRECTORY OF MAP FILES "));
    EXPECT_EQ(again[24], MAP_PROMPT + std::string(80 - MAP_PROMPT.size(), ' '));
    // The picture is on the graphics screen, with no console text over it.
    const std::string map = READ(PATH("map.txt"));
    EXPECT_EQ(map.find_first_not_of(" \n"), std::string::npos) << map;
    EXPECT_NE(READ(PATH("menu.txt")).find("VELMORIA : MAIN MENU"), std::string::npos);
}

}  // namespace
