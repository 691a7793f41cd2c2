// The comfort layer through the real program: what it shows and says, that a
// headless run is the exact game unless asked, that a journal replays in the
// mode it was played in, and that a seeded game plays the same in both modes.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/png_image.h"
#include "tests/support/program_run.h"

namespace {

constexpr int SCRIPT_DONE = 3;  // the script was used up while the program waited

// Player 2 holds 1, 7, 8, ...; player 1 holds 2, 4, 5 and 12; region 1 is
// linked to 2, 4 and 35. Two digits end a region's number by themselves.

// Ten computer players: the setup form's defaults with human player 0.
const std::string NEW_SIMULATION =
    "wait\ntype 1\nwait\n"
    "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
    "type 0\nkey Enter\n"
    "key Enter\nkey Enter\nkey Enter\n"
    "type n\n"
    "key Enter\n"
    "type y\n";

class Comfort : public PROGRAM_RUN {
protected:
    // Plays the script with seed 7, a trace and a final PNG; returns the final text.
    std::string RUN(const std::string& script, const std::string& options, const std::string& name) {
        EXPECT_EQ(PLAY(script, "--seed 7 --trace '" + PATH(name + ".trace") + "' --final-png '" + PATH(name + ".png") +
                                   "' " + options),
                  SCRIPT_DONE)
            << OUTPUT();
        return FINAL_TEXT();
    }
    static std::string ROW(const std::string& text, int row) {
        const std::vector<std::string> lines = LINES(text);
        return row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
    }
    static bool STARTS(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
};

}  // namespace

// The layer never reaches the rules: a game of computer players, and a human's
// game given the same answers, play the same turns with it and without.
TEST_F(Comfort, ASeededGamePlaysTheSameTurnsWithTheLayerAndWithout) {
    RUN(NEW_SIMULATION, "--comfort", "comfort");
    RUN(NEW_SIMULATION, "", "vanilla");
    const std::string comfort = READ(PATH("comfort.trace"));
    EXPECT_GT(LINES(comfort).size(), 100u);
    EXPECT_TRUE(comfort == READ(PATH("vanilla.trace")));

    // Three turns of automove, the reinforcements put one at a time on region
    // 1: a count of 1 is never refused, and the keys left over when the
    // placement is done do nothing at the action line.
    std::string turns = HUMAN_PLAYER_2_PLACED();
    for (int turn = 0; turn < 3; ++turn) {
        turns += "key Space\nwait\n";
        for (int army = 0; army < 12; ++army) turns += "type 1\nkey Enter\nwait\n";
    }
    RUN(turns, "--comfort", "human-comfort");
    RUN(turns, "--vanilla", "human-vanilla");
    EXPECT_GE(LINES(READ(PATH("human-comfort.trace"))).size(), 4u);
    EXPECT_TRUE(READ(PATH("human-comfort.trace")) == READ(PATH("human-vanilla.trace")));
}

// Vanilla is the screen of 1990: the strip above the map and the cells beside
// the status fields stay empty, and the map shows region numbers alone at a
// region prompt. Comfort says whose turn it is and which field is yours, and
// shows each region's armies beside its number.
TEST_F(Comfort, SaysWhoseTurnItIsMarksYourFieldAndKeepsTheArmiesInSightAtRegionPrompts) {
    const std::string asked = HUMAN_PLAYER_2_PLACED() + "key a\nwait\n";
    const std::string vanilla = RUN(asked, "", "vanilla");
    const std::string comfort = RUN(asked, "--comfort", "comfort");

    EXPECT_EQ(ROW(vanilla, 2), std::string(80, ' '));
    EXPECT_EQ(ROW(vanilla, 23).substr(0, 17), " r21 a  75       ");
    EXPECT_EQ(ROW(comfort, 2), "  Turn 1: player 2 (green) to move; you are player 2 (green)" + std::string(20, ' '));
    EXPECT_EQ(ROW(comfort, 23).substr(0, 22), " r21 a  75      \u263br21");
    for (const std::string& text : {vanilla, comfort}) EXPECT_TRUE(STARTS(ROW(text, 25), "Attack from region number :"));

    // At the first placement, before any turn: your number and colour.
    const std::string placing = HUMAN_PLAYER_2_PLACED();
    const std::string confirmed = "type y\nwait\n";
    const std::string first =
        RUN(placing.substr(0, placing.find(confirmed) + confirmed.size()), "--comfort", "first");
    EXPECT_TRUE(STARTS(ROW(first, 2), "  Placing the armies; you are player 2 (green)")) << first;
    EXPECT_TRUE(STARTS(ROW(first, 25), "Initial player setup")) << first;

    // Apart from the line above it, only the map's figures differ: "1:55" where
    // vanilla shows "1".
    const IMAGE plain = READ_PNG(PATH("vanilla.png")), more = READ_PNG(PATH("comfort.png"));
    ASSERT_EQ(plain.WIDTH, 640);
    ASSERT_EQ(more.WIDTH, 640);
    EXPECT_GT(more.DIFFERENT_IN_ROWS(plain, 31, 295), 500);
    EXPECT_EQ(more.DIFFERENT_IN_ROWS(plain, 28, 30), 0);
    EXPECT_EQ(more.DIFFERENT_IN_ROWS(plain, 336, 349), 0);

    // The prompt over, the figures are the army counts again, as in vanilla.
    RUN(asked + "type 0\nkey Enter\nwait\n", "", "vanilla-after");
    RUN(asked + "type 0\nkey Enter\nwait\n", "--comfort", "comfort-after");
    EXPECT_EQ(READ_PNG(PATH("comfort-after.png")).DIFFERENT_IN_ROWS(READ_PNG(PATH("vanilla-after.png")), 31, 295), 0);
}

// With the mouse too: a click on another player's region where one of yours
// is asked for says why it is not taken, until the next key or click.
TEST_F(Comfort, AClickOnARegionNotYoursSaysSo) {
    std::string turn = HUMAN_PLAYER_2_PLACED();
    const std::string keyboard = "type n\nkey Enter\nwait\ntype y";
    ASSERT_NE(turn.find(keyboard), std::string::npos);
    turn.replace(turn.find(keyboard), keyboard.size(), "type y\nkey Enter\nwait\ntype y");
    const std::string click = "key a\nwait\nclick left 110 100\nwait\n";  // Ontario, region 5, player 1's
    const std::string comfort = RUN(turn + click, "--comfort", "comfort");
    EXPECT_TRUE(STARTS(ROW(comfort, 25), "Region 5 is not yours - press a key")) << comfort;
    // The icon bar leaves the five cells right of it for whose turn it is.
    EXPECT_EQ(ROW(comfort, 2).substr(ROW(comfort, 2).size() - 8), "\u25baP2   ") << comfort;
    const std::string again = RUN(turn + click + "click left 110 100\nwait\n", "--comfort", "again");
    EXPECT_TRUE(STARTS(ROW(again, 25), "Select region to attack from")) << again;
    EXPECT_TRUE(STARTS(ROW(RUN(turn + click, "", "vanilla"), 25), "Select region to attack from"));
}

// Each refused answer says why, on the message line, until a key; vanilla
// asks again without a word. The attack's size prompt names the most.
TEST_F(Comfort, EveryRefusedAnswerSaysWhyAndTheSizePromptNamesTheMost) {
    const std::string turn = HUMAN_PLAYER_2_PLACED();
    struct CASE {
        std::string KEYS, COMFORT_LINE, VANILLA_LINE;
    };
    const std::vector<CASE> cases = {
        {"key a\nwait\ntype 5\nkey Enter\nwait\n", "Region 5 is not yours - press a key", "Attack from region number :"},
        {"key a\nwait\ntype 50\nwait\n", "The regions are 1 to 42 - press a key", "Attack from region number :"},
        {"key a\nwait\ntype 1\nkey Enter\nwait\ntype 7\nkey Enter\nwait\n", "Region 7 is yours - press a key",
         "Attack region number :"},
        {"key a\nwait\ntype 1\nkey Enter\nwait\ntype 12\nwait\n",
         "Region 12 is not linked to region 1 - press a key", "Enter size of attacking force :"},
        {"key c\nwait\n", "No set of cards to trade: three alike or one of each - press a key",
         "(A)ttack  trade (C)ards"},
        {"key a\nwait\ntype 8\nkey Enter\nwait\n", "Region 8 has no army to spare - press a key",
         "Attack from region number :"},
    };
    for (const CASE& c : cases) {
        EXPECT_TRUE(STARTS(ROW(RUN(turn + c.KEYS, "--comfort", "comfort"), 25), c.COMFORT_LINE))
            << c.KEYS << FINAL_TEXT();
        EXPECT_TRUE(STARTS(ROW(RUN(turn + c.KEYS, "", "vanilla"), 25), c.VANILLA_LINE)) << c.KEYS << FINAL_TEXT();
    }
    // Player 1's region 4 is linked to region 1.
    const std::string sized = RUN(turn + "key a\nwait\ntype 1\nkey Enter\nwait\ntype 4\nkey Enter\nwait\n", "--comfort",
                                  "sized");
    EXPECT_TRUE(STARTS(ROW(sized, 25), "Enter size of attacking force (1 - 54) :")) << sized;
    const std::string too_many = RUN(turn + "key a\nwait\ntype 1\nkey Enter\nwait\ntype 4\nkey Enter\nwait\ntype 55\n"
                                             "key Enter\nwait\n",
                                     "--comfort", "too-many");
    EXPECT_TRUE(STARTS(ROW(too_many, 25), "The force is 1 to 54 armies - press a key")) << too_many;
}

// An attack out of reach is refused before it is fought: the turn goes on as
// if it had not been asked for, with its reinforcements, and the history has
// no lost attack.
TEST_F(Comfort, AnUnlinkedAttackIsNeitherFoughtNorLogged) {
    const std::string turn = HUMAN_PLAYER_2_PLACED();
    // Automove after it: the turn had no attack, so its reinforcements are
    // placed first, as after an automove alone.
    const std::string refused = RUN(
        turn + "key a\nwait\ntype 1\nkey Enter\nwait\ntype 12\nwait\nkey Space\nwait\nkey Space\nwait\n", "--comfort",
        "refused");
    EXPECT_TRUE(STARTS(ROW(refused, 25), "7 Army(s) to allocate. Enter Region :")) << refused;
    EXPECT_TRUE(STARTS(ROW(RUN(turn + "key Space\nwait\n", "--comfort", "plain"), 25), "7 Army(s) to allocate."));
    const std::string history = RUN(turn + "key a\nwait\ntype 1\nkey Enter\nwait\ntype 12\nwait\nkey Space\n"
                                           "wait\nkey h\nwait\n",
                                    "--comfort", "history");
    EXPECT_EQ(history.find("lost"), std::string::npos) << history;
    // Vanilla fights it nowhere and logs it as lost.
    const std::string logged = RUN(turn + "key a\nwait\ntype 1\nkey Enter\nwait\ntype 12\nwait\ntype 3\n"
                                          "key Enter\nwait\nkey h\nwait\n",
                                   "", "logged");
    EXPECT_NE(logged.find("and lost."), std::string::npos) << logged;
}

// A headless run is vanilla unless its script or the command line says
// otherwise; a journal names the mode, and its replay plays in it.
TEST_F(Comfort, HeadlessRunsAreVanillaAndAJournalReplaysInItsMode) {
    const std::string asked = HUMAN_PLAYER_2_PLACED() + "key a\nwait\ntype 5\nkey Enter\nwait\n";
    const std::string by_line = RUN("comfort yes\n" + asked, "", "by-line");
    EXPECT_TRUE(STARTS(ROW(by_line, 25), "Region 5 is not yours")) << by_line;
    const std::string overridden = RUN("comfort yes\n" + asked, "--vanilla", "overridden");
    EXPECT_TRUE(STARTS(ROW(overridden, 25), "Attack from region number :")) << overridden;

    RUN(asked, "--comfort --record '" + PATH("session.journal") + "'", "recorded");
    const std::string recorded = FINAL_TEXT();
    const std::string journal = READ(PATH("session.journal"));
    EXPECT_NE(journal.find("\ncomfort yes\n"), std::string::npos) << journal;
    // The replay: the journal alone, with no option saying the mode.
    const std::string command = "cd '" VELMORIA_RUN_DIR "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                                PATH("session.journal") + "' --final-text '" + PATH("replayed.txt") + "' >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), SCRIPT_DONE);
    EXPECT_EQ(READ(PATH("replayed.txt")), recorded);
}

// Saved at the human's action line and loaded from the menu: comfort mode
// resumes at that line, the exact game hands the turn to the next player.
// Loaded with G in the middle of a later turn: comfort mode starts on the
// loaded game as the menu's load does, with nothing more of the interrupted turn.
TEST_F(Comfort, ALoadResumesAtTheSavedActionLineAndALoadDuringPlayStartsCleanly) {
    const std::string saved = HUMAN_PLAYER_2_PLACED() + "key f\nwait\ntype T1\nkey Enter\nwait\nkey Space\nwait\n";
    const std::string quit_and_load = "key q\nwait\nkey y\nwait\ntype 2\nwait\ntype T1\nkey Enter\nwait\nkey Space\nwait\n";
    const std::string comfort = RUN(saved + quit_and_load, "--comfort", "menu-comfort");
    EXPECT_TRUE(STARTS(ROW(comfort, 2), "  Turn 1: player 2 (green) to move")) << comfort;
    EXPECT_TRUE(STARTS(ROW(comfort, 25), "(A)ttack")) << comfort;
    // The quit ends the first game's pass (its line), and no turn is played
    // after the load before the human's.
    EXPECT_EQ(LINES(READ(PATH("menu-comfort.trace"))).size(), 1u);
    RUN(saved + quit_and_load, "", "menu-vanilla");
    const std::vector<std::string> vanilla = LINES(READ(PATH("menu-vanilla.trace")));
    ASSERT_EQ(vanilla.size(), 2u);
    EXPECT_TRUE(STARTS(vanilla[1], "1 1 ")) << "player 1's turn came first";

    // Loaded with G at the action line: the loaded game's turn begins afresh at
    // its action line, the interrupted one writes no line, and play goes on.
    const std::string load = "key g\nwait\ntype T1\nkey Enter\nwait\nkey Space\nwait\n";
    const std::string loaded = RUN(saved + load, "--comfort", "during-play");
    EXPECT_TRUE(STARTS(ROW(loaded, 2), "  Turn 1: player 2 (green) to move")) << loaded;
    EXPECT_TRUE(STARTS(ROW(loaded, 25), "(A)ttack")) << loaded;
    EXPECT_TRUE(READ(PATH("during-play.trace")).empty());
    const std::string on = RUN(saved + load + "key Space\nwait\n", "--comfort", "played-on");
    EXPECT_TRUE(STARTS(ROW(on, 25), "7 Army(s) to allocate")) << on;
}

// Comfort mode: Esc leaves every prompt of an attack (the target's too, which
// vanilla cannot leave), and the history says how to go back to the map.
TEST_F(Comfort, EscCallsAnAttackOffAndTheHistorySaysHowToGoBack) {
    const std::string turn = HUMAN_PLAYER_2_PLACED();
    const std::vector<std::string> escapes = {
        "key a\nwait\nkey Esc\nwait\n",
        "key a\nwait\ntype 1\nkey Enter\nwait\nkey Esc\nwait\n",
        "key a\nwait\ntype 1\nkey Enter\nwait\ntype 4\nkey Enter\nwait\nkey Esc\nwait\n",
    };
    for (const std::string& keys : escapes) {
        const std::string comfort = RUN(turn + keys, "--comfort", "comfort");
        EXPECT_TRUE(STARTS(ROW(comfort, 25), "(A)ttack")) << keys << comfort;
        EXPECT_TRUE(READ(PATH("comfort.trace")).empty()) << "no attack, the turn goes on";
        EXPECT_FALSE(STARTS(ROW(RUN(turn + keys, "", "vanilla"), 25), "(A)ttack")) << keys;
    }
    const std::string history = RUN(turn + "key h\nwait\n", "--comfort", "history");
    EXPECT_NE(ROW(history, 23).find("press any key to return to the map"), std::string::npos) << history;
    EXPECT_EQ(RUN(turn + "key h\nwait\n", "", "plain").find("press any key"), std::string::npos);
}

// High contrast: the status panel on black instead of dark blue, and figures
// in other colours; without the comfort layer it changes nothing.
TEST_F(Comfort, HighContrastPutsThePanelOnBlackAndRecoloursTheFigures) {
    const std::string asked = HUMAN_PLAYER_2_PLACED();
    RUN(asked, "--comfort", "normal");
    RUN(asked, "--comfort --high-contrast", "high");
    RUN(asked, "--high-contrast", "vanilla-high");
    RUN(asked, "", "vanilla");
    const IMAGE normal = READ_PNG(PATH("normal.png")), high = READ_PNG(PATH("high.png"));
    ASSERT_EQ(normal.WIDTH, 640);
    ASSERT_EQ(high.WIDTH, 640);
    // Column 13 of row 23: the blank end of player 1's field.
    EXPECT_EQ(normal.AT(12 * 8 + 3, 22 * 14 + 3), 0x0000AAu);
    EXPECT_EQ(high.AT(12 * 8 + 3, 22 * 14 + 3), 0x000000u);
    EXPECT_GT(high.DIFFERENT_IN_ROWS(normal, 31, 295), 100);
    EXPECT_TRUE(READ_PNG(PATH("vanilla-high.png")) == READ_PNG(PATH("vanilla.png")));
}
