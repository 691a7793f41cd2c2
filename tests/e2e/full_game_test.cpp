// A whole game played from the keyboard by the real program, headless, from
// full_game.script: setup, the initial placement, seven rounds with every turn
// command, a save, a quit, the load from the main menu and the won game. The
// run works in a copy of the run directory, so that its save and snapshots
// stay out of the build.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string ACTION_LINE = "(A)ttack  trade (C)ards  [SPACE] automove  (M)anual move  (N)o Move  (O)ptions";

std::string READ(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> LINES(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class FullGame : public ::testing::Test {
protected:
    static fs::path dir;
    static int status;

    // One run for every test of the suite: each test looks at its own steps.
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "velmoria-play-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        for (const auto& entry : fs::directory_iterator(VELMORIA_RUN_DIR))
            if (entry.is_regular_file() && entry.path().filename() != "velmoria")
                fs::copy_file(entry.path(), dir / entry.path().filename());
        const std::string command = "cd '" + dir.string() + "' && '" VELMORIA_PROGRAM
                                    "' --headless --script '" VELMORIA_SOURCE_DIR
                                    "/tests/e2e/full_game.script' --seed 7 --trace trace.txt"
                                    " --final-text final.txt >out.txt 2>&1";
        const int raw = std::system(command.c_str());
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // A text snapshot as its 25 rows.
    static std::vector<std::string> SNAP(const std::string& name) {
        std::vector<std::string> rows = LINES(READ(dir / (name + ".txt")));
        rows.resize(25);
        return rows;
    }
    // Row 25 without its trailing blanks.
    static std::string MESSAGE(const std::string& name) {
        std::string row = SNAP(name)[24];
        row.erase(row.find_last_not_of(' ') + 1);
        return row;
    }
    // Player 1's field of the status panel (row 23, columns 2..16).
    static std::string PLAYER_1(const std::string& name) { return SNAP(name)[22].substr(1, 15); }
    static bool SHOWS(const std::string& name, const std::string& text) {
        return READ(dir / (name + ".txt")).find(text) != std::string::npos;
    }
};

fs::path FullGame::dir;
int FullGame::status = -1;

}  // namespace

TEST_F(FullGame, RunsToTheEndAndLeavesTheProgram) {
    EXPECT_EQ(status, 0) << READ(dir / "out.txt");
    // Leaving from the menu clears the screen and shows no error.
    EXPECT_EQ(READ(dir / "final.txt").find_first_not_of(" \n"), std::string::npos);
}

TEST_F(FullGame, SetupWithThreePlayersAndTheHumanPlayerOne) {
    EXPECT_TRUE(SHOWS("01-menu", "1 : Begin new game"));
    for (const char* field : {"Enter name of world to play : WORLD90", "Enter number of players (2-10) : 3",
                              "Number of regions to win game (17-42) : 20",
                              "Enter number of human player (0 for simulation) : 1", "Use Mouse (Y/N) : N"})
        EXPECT_TRUE(SHOWS("02-setup", field)) << field;
}

TEST_F(FullGame, InitialPlacementBuildsTheHumanPlayerUp) {
    EXPECT_EQ(MESSAGE("03-initial-placement"), "Initial player setup : 1 Army to allocate, enter Region :");
    EXPECT_EQ(PLAYER_1("03-initial-placement"), "r14 a  14      ");
    EXPECT_EQ(MESSAGE("04-first-turn"), ACTION_LINE);
}

TEST_F(FullGame, ConquestsEarnOneCardAndTheTurnEndsWithAManualMove) {
    EXPECT_EQ(MESSAGE("05-victorious"), "                Automatically Move Victorious Armies (Y/N) ?");
    EXPECT_EQ(PLAYER_1("06-after-attacks"), "r16 a  43 S    ");
    EXPECT_EQ(MESSAGE("07-manual-move"), "10 Army(s). Enter source region (0 = exit) :");
    EXPECT_TRUE(SHOWS("12-history", " 2 : Zaire attacked Sudan with a force of 16, and won."));
    EXPECT_TRUE(SHOWS("12-history", " 2 : West Africa attacked Brazil with a force of 3, and won."));
}

TEST_F(FullGame, GeneralCommandsShowTheirScreensAndComeBackToTheTurn) {
    // B draws the region numbers over the army counts until a key is pressed.
    EXPECT_NE(READ(dir / "08-turn3.png"), READ(dir / "09-region-numbers.png"));
    EXPECT_TRUE(SHOWS("10-world-info-1", "World Information : World 1990"));
    EXPECT_TRUE(SHOWS("10-world-info-1", "North America(5)"));
    EXPECT_TRUE(SHOWS("11-world-info-2", "Asia(9)"));
    EXPECT_TRUE(SHOWS("11-world-info-2", "press [SPACE] for next page"));
    EXPECT_TRUE(SHOWS("12-history", "Recent Conflict History"));
    EXPECT_TRUE(SHOWS("13-options", "VELMORIA : OPTIONS SCREEN"));
    EXPECT_TRUE(SHOWS("14-options-confirm", "Are all of these details correct (Y/N) ?"));
    EXPECT_EQ(MESSAGE("15-back-on-map"), ACTION_LINE);
}

TEST_F(FullGame, AutomoveNoMoveReinforcementsAndATrade) {
    EXPECT_EQ(PLAYER_1("16-conquest"), "r16 a  40 SA   ");
    // A turn without an attack brings the regular reinforcements.
    EXPECT_EQ(MESSAGE("18-reinforcements"), "5 Army(s) to allocate. Enter Region :");
    EXPECT_EQ(PLAYER_1("19-turn5"), "r16 a  45 SA   ");
    EXPECT_EQ(PLAYER_1("20-third-card"), "r17 a  40 SLA  ");
    // One card of each kind is worth 14 armies.
    EXPECT_EQ(MESSAGE("21-trade"), "14 Army(s) to allocate. Enter Region :");
    EXPECT_EQ(PLAYER_1("22-after-trade"), "r17 a  54      ");
}

TEST_F(FullGame, SaveQuitAndLoadResumeWithTheNextPlayer) {
    EXPECT_EQ(MESSAGE("23-save-prompt"), "Enter file name to save to (no .ext)");
    EXPECT_EQ(MESSAGE("24-saved"), "Game saved OK. Press [space]");
    EXPECT_EQ(MESSAGE("25-quit"), "                        QUIT : Are you sure  (Y/N) ?");
    EXPECT_TRUE(SHOWS("26-menu-again", "2 : Load existing game"));
    EXPECT_TRUE(SHOWS("27-load-list", "DIRECTORY OF SAVED GAMES"));
    EXPECT_TRUE(SHOWS("27-load-list", "VELGAME.SAV"));
    EXPECT_EQ(MESSAGE("27-load-list"), "Enter file name to load from (8 chars) :");
    EXPECT_EQ(MESSAGE("28-loaded"), "Game loaded OK. Currently playing as player 1. Press [space]");
    EXPECT_EQ(PLAYER_1("28-loaded"), "r17 a  54      ");

    const std::string save = READ(dir / "VELGAME.SAV");
    ASSERT_EQ(save.size(), 992u);
    EXPECT_EQ(save.substr(0, 12), std::string("\x0bWORLD90.wld"));
    EXPECT_EQ(save[855], 1);  // saved in player 1's turn

    // The trace has a line after every turn: the quit ends round 5 after
    // player 1's turn, and the loaded game goes on with player 2.
    std::vector<std::pair<int, int>> turns;
    for (const std::string& line : LINES(READ(dir / "trace.txt"))) {
        std::istringstream in(line);
        int turn, player;
        in >> turn >> player;
        turns.emplace_back(turn, player);
    }
    const std::vector<std::pair<int, int>> expected = {
        {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2},
        {4, 3}, {5, 1}, {5, 2}, {5, 3}, {6, 1}, {6, 2}, {6, 3}, {7, 1}};
    EXPECT_EQ(turns, expected);
}

TEST_F(FullGame, TheTwentiethRegionWinsTheGame) {
    EXPECT_EQ(MESSAGE("29-resumed"), ACTION_LINE);
    EXPECT_EQ(PLAYER_1("30-turn7"), "r19 a  30 A    ");
    EXPECT_EQ(MESSAGE("31-won"), "Player 1 has conquered 20 regions in 7 turns. Press [SPACE] to exit");
    EXPECT_TRUE(SHOWS("32-menu-at-end", "VELMORIA : MAIN MENU"));
}
