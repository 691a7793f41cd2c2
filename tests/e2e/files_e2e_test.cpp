// The real program, run headless in a copy of its data folder, given files
// and scripts that anyone could have sent.
#include <array>
#include <string>

#include "game/game_file.h"
#include "game/world_file.h"
#include "tests/support/program_run.h"

namespace {

// Each test works in `run`, a copy of the run directory's files below `dir`, so worlds and saves
// written by a test or by the program stay out of the build.
class FilesEndToEnd : public PROGRAM_RUN {
protected:
    std::filesystem::path run;

    void SetUp() override {
        // The base class goes first: `create_directory` makes only the last folder of a path, so
        // `dir` has to exist by then.
        PROGRAM_RUN::SetUp();
        run = dir / "run";
        std::filesystem::create_directory(run);
        // Subdirectories are skipped, and so is the program itself, which RUN_WITH starts by its
        // own path.
        for (const auto& entry : std::filesystem::directory_iterator(VELMORIA_RUN_DIR))
            if (entry.is_regular_file() && entry.path().filename() != "velmoria")
                std::filesystem::copy_file(entry.path(), run / entry.path().filename());
    }

    // Runs the program in the copy with the given script file and options.
    int RUN_WITH(const std::string& script_path, const std::string& options = "") const {
        // The `cd` makes `run` the place where relative names are looked up. Single quotes carry
        // control characters in a path through the shell unchanged, but a path must not hold a
        // single quote itself.
        const std::string command = "cd '" + run.string() + "' && '" VELMORIA_PROGRAM "' --headless --script '" +
                                    script_path + "' " + options + " >'" + PATH("out.txt") + "' 2>&1";
        const int raw = std::system(command.c_str());
        // -1 means that the shell did not exit normally. It matches none of the codes the tests
        // expect.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    int PLAY_HERE(const std::string& script) const {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the program reads it. The two lines put in front shift the caller's line
        // numbers by two.
        std::ofstream(PATH("script.txt")) << "wait\nkey Space\n" << script;
        return RUN_WITH(PATH("script.txt"));
    }

    // `regions` regions in a chain on one continent.
    static void WRITE_CHAIN_WORLD(const std::filesystem::path& file, int regions) {
        MAP_DEFINITION_RECORD w;
        w.M_WORLD_NAME = "Chain";
        w.M_MAP_FILE_NAME = "world90.map";
        w.M_MAX_REG = static_cast<int16_t>(regions);
        w.M_MAX_CONT = 1;
        // The sizes and links are single bytes, so `regions` has to stay below 256.
        w.M_CONT_SIZES[1] = static_cast<uint8_t>(regions);
        w.M_CONT_VALUE[1] = 2;
        for (int r = 1; r <= regions; ++r) {
            w.M_REG_CONTS[r] = 1;
            w.M_REG_NAMES[r] = "Land " + std::to_string(r);
            w.M_POS[r] = {0, static_cast<uint16_t>(10 * r), 100, 0, 0};
            // The neighbours are r - 1 and r + 1, cut off at the ends: of five regions, 1 links to
            // 2 alone and 3 links to 2 and 4. Raising the count before using it puts the first
            // link at index 1. A single region gets no link.
            for (int other : {r - 1, r + 1})
                if (other >= 1 && other <= regions) w.M_LINKS[r][++w.M_NUM_LINKS[r]] = static_cast<uint8_t>(other);
        }
        std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
        ENCODE_WORLD_RECORD(w, bytes);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
};

// A plain substring search over the whole snapshot, so a text that runs over a row's end is not
// found.
bool SHOWS(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

}  // namespace

TEST_F(FilesEndToEnd, ASmallWorldTakesNoMorePlayersThanItHasRegions) {
    WRITE_CHAIN_WORLD(run / "five.wld", 5);
    const int status = PLAY_HERE("wait\ntype 1\nwait\ntype five\nkey Enter\nwait\nsnap-text " + PATH("asked.txt") +
                                 "\ntype 6\nkey Enter\nwait\nsnap-text " + PATH("six.txt") + "\nkey Enter\nwait\nsnap-text " +
                                 PATH("five.txt") + "\n");
    // Status 3 means here that the script was used up while the program still waited for input.
    EXPECT_EQ(status, 3) << OUTPUT();
    EXPECT_TRUE(SHOWS(READ(PATH("asked.txt")), "Enter number of players (2-5) :")) << READ(PATH("asked.txt"));
    // Six is one more than the five regions, so the form must not have moved on to its next
    // question.
    EXPECT_FALSE(SHOWS(READ(PATH("six.txt")), "Use default player characteristics")) << "6 is asked again";
    // Enter takes the default, the most the world allows.
    EXPECT_TRUE(SHOWS(READ(PATH("five.txt")), "Use default player characteristics")) << READ(PATH("five.txt"));
}

TEST_F(FilesEndToEnd, AWorldOfOneRegionIsAskedAgain) {
    // With one region there is no valid count of players, as the range starts at 2. The form must
    // therefore not reach that question.
    WRITE_CHAIN_WORLD(run / "one.wld", 1);
    const int status = PLAY_HERE("wait\ntype 1\nwait\ntype one\nkey Enter\nwait\nsnap-text " + PATH("after.txt") + "\n");
    EXPECT_EQ(status, 3) << OUTPUT();
    EXPECT_FALSE(SHOWS(READ(PATH("after.txt")), "Enter number of players")) << READ(PATH("after.txt"));
}

TEST_F(FilesEndToEnd, AWorldNameWithAPathIsAskedAgain) {
    WRITE_CHAIN_WORLD(dir / "w.wld", 5);  // there to be found, were the path taken
    // Seen from `run`, ../w leads to the w.wld written above, so a missing file cannot be the
    // reason for the refusal.
    const int status = PLAY_HERE("wait\ntype 1\nwait\ntype ../w\nkey Enter\nwait\nsnap-text " + PATH("after.txt") + "\n");
    EXPECT_EQ(status, 3) << OUTPUT();
    const std::string screen = READ(PATH("after.txt"));
    EXPECT_TRUE(SHOWS(screen, "Enter name of world to play :")) << screen;
    EXPECT_FALSE(SHOWS(screen, "Enter number of players")) << screen;
}

TEST_F(FilesEndToEnd, ADirectoryIsNoScript) {
    // On Linux a directory can be opened for reading and only the read fails, so a successful open
    // does not prove that there is a script.
    EXPECT_EQ(RUN_WITH(dir.string()), 2) << OUTPUT();
    EXPECT_TRUE(SHOWS(OUTPUT(), "velmoria: cannot read the script " + dir.string())) << OUTPUT();
}

TEST_F(FilesEndToEnd, ABadScriptLineOrANameIsShownWithItsControlCharactersEscaped) {
    struct CASE {
        std::string SCRIPT_NAME, SCRIPT;  // no script: none is written
        int STATUS;
        std::string SHOWN;
    };
    // The raw ESC and BEL bytes come in through a key name, the script's own path and a snapshot's
    // path. Status 2 is a script that cannot be read or understood, 3 a failure while it runs. A
    // hex escape takes in every hex digit after it, so the character following one here must not
    // be such a digit.
    const CASE cases[] = {
        {"script.txt", "wait\nkey \x1b[2J\x07\n", 2, "line 2: unknown key name \"\\x1B[2J\\x07\""},
        {"gone\x1b[2J\x07.txt", "", 2, "cannot read the script " + PATH("gone\\x1B[2J\\x07.txt")},
        {"snap.txt", "snap-text " + PATH("no-folder/\x1b]0;x\x07") + "\nwait\n", 3,
         "script line 1: cannot write " + PATH("no-folder/\\x1B]0;x\\x07")},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.SHOWN);
        if (!c.SCRIPT.empty()) std::ofstream(PATH(c.SCRIPT_NAME)) << c.SCRIPT;
        EXPECT_EQ(RUN_WITH(PATH(c.SCRIPT_NAME)), c.STATUS) << OUTPUT();
        const std::string out = OUTPUT();
        EXPECT_TRUE(SHOWS(out, c.SHOWN)) << out;
        // Finding the escaped form is not enough: a raw byte elsewhere in the output would still
        // reach the terminal.
        EXPECT_EQ(out.find_first_of("\x1b\x07"), std::string::npos) << out;
    }
}

// A simulation of three players on the built-in world near its 32767th round:
// the counter goes on from -32768, the game is saved there and loads again.
TEST_F(FilesEndToEnd, AGamePastRound32767IsSavedAndLoadsAgain) {
    SAVE_DATA_REC s{};
    s.WORLD_FILE_NAME = "world90.wld";
    s.GAME.NUM_PLAYERS = 3;
    s.GAME.SIMULATION_MODE = 1;
    // A win takes all 42 regions and each player starts with 14, which leaves the game room to
    // pass the change of sign.
    s.GAME.END_CONDITION = 42;
    s.GAME.LEVEL = 1;
    // The largest value of a signed 16-bit counter; one more round wraps it to -32768.
    s.GAME.TURN = 32767;
    s.GAME.NUM_MOVE_ARMIES = 5;
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        for (int a = 1; a <= MAX_ATTRIB; ++a) s.GAME.PLAYER_ATTRIBS[p][a] = 2;
    for (int16_t r = 1; r <= 42; ++r) {
        // Regions 1, 2 and 3 go to players 2, 3 and 1, and so on. Each player ends with 14 regions
        // and 42 armies, and the totals below are kept in step with the regions.
        const int16_t p = static_cast<int16_t>(r % 3 + 1);
        s.REGIONS[r] = {3, p};
        s.PLAYERS[p].REGS++;
        s.PLAYERS[p].ARMIES += 3;
    }
    // Player 3 is the last of a round, so the counter soon steps on.
    s.CURR_PLAYER = 3;
    SAVE_BYTES bytes;
    ENCODE_SAVE_RECORD(s, bytes);
    std::ofstream(run / "LATE.SAV", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    // The script loads LATE, lets the simulation run, saves it as PAST, lets it run on and then
    // loads PAST.
    const int status = PLAY_HERE("wait\ntype 2\nwait\ntype late\nkey Enter\nwait\nsnap-text " + PATH("loaded.txt") +
                                 "\nkey Space\npause 3000\nsnap-text " + PATH("turn.txt") + "\ntype f\nwait\ntype past\nkey Enter\nwait\nsnap-text " +
                                 PATH("saved.txt") + "\nkey Space\npause 1000\ntype g\nwait\ntype past\nkey Enter\nwait\n"
                                 "snap-text " + PATH("reloaded.txt") + "\n");
    EXPECT_EQ(status, 3) << OUTPUT();
    EXPECT_TRUE(SHOWS(READ(PATH("loaded.txt")), "Game loaded OK. In simulation.")) << READ(PATH("loaded.txt"));
    // How many rounds fit into the pause is not fixed, so only the start of the number is
    // compared: -32768 and -32750 both pass.
    EXPECT_TRUE(SHOWS(READ(PATH("turn.txt")), "Turn : -32")) << READ(PATH("turn.txt"));
    const std::string saved = READ(PATH("saved.txt"));
    EXPECT_TRUE(SHOWS(saved, "Game saved OK.")) << saved;
    const std::string past = READ((run / "PAST.SAV").string());
    // An assertion that stops the test, because bytes 25 and 26 are read next.
    ASSERT_GE(past.size(), 992u);
    // The round is stored low byte first: 00 80 gives 0x8000, which is -32768 as a signed 16-bit
    // number. Without the unsigned casts a byte of 0x80 or more could be sign-extended and spoil
    // the other half.
    EXPECT_LT(static_cast<int16_t>(static_cast<uint8_t>(past[25]) | static_cast<uint8_t>(past[26]) << 8), 0);
    EXPECT_TRUE(SHOWS(READ(PATH("reloaded.txt")), "Game loaded OK. In simulation.")) << READ(PATH("reloaded.txt"));
}
