// The load dialogue, from the main menu and during play.
#include "game/game_file.h"
#include "interaction/load_dialogue.h"
#include "interaction/turn_commands.h"
#include "keyboard_fixture.h"

namespace {

// Each test queues its keystrokes in typist one group at a time, runs the dialogue, then checks
// the lines and screens typist recorded along with the global game state. Keys must be queued
// before the call, in the order the prompts come.
class LoadDialogueTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        WRITE_CURRENT_WORLD("world90.wld");
        ON_MAP_SCREEN();
    }
    // The fixture's game saved under NAME.SAV, then changed in the globals.
    void SAVE_AND_CHANGE(const std::string& name) {
        // A failed ASSERT returns from this helper only, not from the calling test, which would go
        // on with the globals unchanged.
        ASSERT_TRUE(SAVE_GAME(name + ".SAV"));
        // Turn 77 and region 1 under player 2 both differ from what was saved, so a load that
        // restores them shows up as turn 1 and player 1.
        GAME.TURN = 77;
        SET_REGION(1, 2, 9);
    }
    bool LINE_SHOWN(const std::string& text) const { return SHOWN(typist.LINES, text); }
};

}  // namespace

TEST_F(LoadDialogueTest, NoNameAtTheMainMenuFailsAndEndsTheGame) {
    // A bare Enter is an empty name; the space then answers the "Press [space]" message.
    typist.ADD("\r");
    typist.ADD(" ");
    EXPECT_FALSE(LOAD_SAVED_GAME(true));
    EXPECT_TRUE(QUIT);
    EXPECT_TRUE(LINE_SHOWN("Load failed. Press [space]"));
    EXPECT_NE(typist.SCREENS.at(0).find("DIRECTORY OF SAVED GAMES"), std::string::npos);
    EXPECT_TRUE(LINE_SHOWN("Enter file name to load from (8 chars) :"));
}

TEST_F(LoadDialogueTest, NoNameDuringPlayRedrawsTheMapAndPlayGoesOn) {
    typist.ADD("\r");
    typist.ADD(" ");
    EXPECT_FALSE(LOAD_SAVED_GAME(false));
    EXPECT_FALSE(QUIT);
    EXPECT_TRUE(LINE_SHOWN("No load made. Press [space]"));
    EXPECT_TRUE(MACHINE.GRAPHICS_ON);
}

TEST_F(LoadDialogueTest, ALoadedGameStartsWithAnEmptyHistoryAndNoCard) {
    SAVE_AND_CHANGE("GAME1");
    // Non-zero entries make the later comparison with a value-initialised array show that the load
    // cleared them.
    GAME_HISTORY[0].TURN_NUM = 1;
    GAME_HISTORY[1].TURN_NUM = 1;
    CARD_GIVEN = true;
    // A name that is not a file name, and one with no saved game, are asked again.
    for (const char* keys : {"1game\r", "nosuch\r", "game1\r", " "}) typist.ADD(keys);
    EXPECT_TRUE(LOAD_SAVED_GAME(false));
    // An empty queue shows that both refused names used up a prompt each before "game1" was taken
    // and the space answered the message.
    EXPECT_TRUE(typist.GROUPS.empty());
    EXPECT_NE(typist.SCREENS.at(0).find("GAME1.SAV"), std::string::npos) << typist.SCREENS[0];
    EXPECT_TRUE(LINE_SHOWN("Game loaded OK. Currently playing as player 1. Press [space]"));
    EXPECT_EQ(GAME.TURN, 1);
    EXPECT_EQ(REGIONS[1].PLAYER, 1);
    EXPECT_EQ(GAME_HISTORY, GAME_HISTORY_ARRAY{});
    EXPECT_FALSE(CARD_GIVEN);
    EXPECT_FALSE(QUIT);
    EXPECT_TRUE(MACHINE.GRAPHICS_ON);
}

TEST_F(LoadDialogueTest, ASimulationSaysSoWhenLoaded) {
    GAME.SIMULATION_MODE = true;
    GAME.HUMAN_PLAYER = 0;
    SAVE_AND_CHANGE("WATCH");
    // The simulation settings were saved above; switching back to player 1 here means the 0
    // checked at the end has to come from the file.
    GAME.SIMULATION_MODE = false;
    GAME.HUMAN_PLAYER = 1;
    typist.ADD("watch\r");
    typist.ADD(" ");
    EXPECT_TRUE(LOAD_SAVED_GAME(true));
    EXPECT_TRUE(LINE_SHOWN("Game loaded OK. In simulation. Press [space]"));
    EXPECT_EQ(GAME.HUMAN_PLAYER, 0);
}

TEST_F(LoadDialogueTest, TheSavedGamesWorldComesWithIt) {
    MAP_DEFINITION_RECORD w = CURRENT_WORLD_RECORD();
    w.M_WORLD_NAME = "Same Shape";
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(w, bytes);
    WRITE_BYTES("shape.wld", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    WORLD_FILE_NAME = "shape.wld";
    SAVE_AND_CHANGE("OTHER");
    // The save was made while "shape.wld" was current. Going back to the other world first makes
    // the load responsible for both names checked below.
    WORLD_FILE_NAME = "world90.wld";
    typist.ADD("other\r");
    typist.ADD(" ");
    EXPECT_TRUE(LOAD_SAVED_GAME(false));
    EXPECT_EQ(WORLD_NAME, "Same Shape");
    EXPECT_EQ(WORLD_FILE_NAME, "shape.wld");
}

TEST_F(LoadDialogueTest, ADamagedFileFailsChangesNothingAndEndsTheGame) {
    std::vector<uint8_t> bad(992, 0);
    WRITE_BYTES("BROKEN.SAV", bad);
    const int16_t turn = GAME.TURN;
    typist.ADD("broken\r");
    typist.ADD(" ");
    // Unlike an empty name during play, a file that is found but does not load sets QUIT even with
    // the argument false.
    EXPECT_FALSE(LOAD_SAVED_GAME(false));
    EXPECT_TRUE(LINE_SHOWN("Load failed. Press [space]"));
    EXPECT_TRUE(QUIT);
    EXPECT_EQ(GAME.TURN, turn);
    EXPECT_EQ(GAME.NUM_PLAYERS, 3);
}

TEST_F(LoadDialogueTest, TheLoadCommandRecomputesTheDangerLevels) {
    REG_DANGER.fill(7);
    SAVE_AND_CHANGE("DANGER");
    typist.ADD("danger\r");
    typist.ADD(" ");
    // The command letter is passed directly, so the queue holds only the file name and the closing
    // space.
    GENERAL_COMMAND('G');
    EXPECT_EQ(GAME.TURN, 1);
    // Every region of the dealt map touches an enemy: all are on the front line.
    for (int16_t r = 1; r <= MAX_REG; ++r) EXPECT_EQ(REG_DANGER[r], FRONT_LINE) << r;
}

TEST_F(LoadDialogueTest, AFailedLoadFromTheActionLineEndsTheTurnAndTheGame) {
    WRITE_BYTES("BROKEN.SAV", std::vector<uint8_t>(500, 1));
    // No turn-ending key follows the space, so it is the failed load that makes
    // PROCESS_TURN_COMMAND return.
    for (const char* keys : {"g", "broken\r", " "}) typist.ADD(keys);
    PROCESS_TURN_COMMAND();
    EXPECT_TRUE(typist.GROUPS.empty());
    EXPECT_TRUE(QUIT);
    EXPECT_TRUE(LINE_SHOWN("Load failed. Press [space]"));
    EXPECT_EQ(GAME.NUM_PLAYERS, 3);
}
