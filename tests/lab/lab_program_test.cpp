// velmoria-lab run as a program: its games are the program's games, its results
// do not depend on how the games are shared out, a stopped run is completed by
// --resume, and the report merges shards, refuses disagreeing results and draws
// its charts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "lab/lab_design.h"
#include "lab/lab_results.h"
#include "tests/support/help_options.h"
#include "tests/support/program_run.h"


namespace {

// Small games keep the suite quick: few players and a low mark to win.
const std::string SMALL = "--players 4 --win 14 ";

// Runs the lab as a child process and hands its two output streams back as files. Each call of LAB
// writes out.txt and err.txt anew, so a test that compares two runs copies the first output into a
// string before it starts the second, and ERRORS() speaks of the latest LAB call.
class LAB_PROGRAM : public PROGRAM_RUN {
protected:
    // Runs velmoria-lab with `args` in the run directory; stdout to out.txt,
    // stderr to err.txt. Returns the exit status.
    int LAB(const std::string& args) const {
        // The shell moves to the run directory first, so bare names such as world90.wld are looked
        // up there. The arguments go in unquoted and the shell splits them: paths come through
        // Q(), and a value with a space in it, or an empty one, carries its own quotes.
        const std::string command = "cd '" VELMORIA_RUN_DIR "' && '" VELMORIA_LAB_PROGRAM "' " + args + " >'" +
                                    PATH("out.txt") + "' 2>'" + PATH("err.txt") + "'";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code. A shell that was killed or could
        // not be started gives -1, which equals none of the statuses the tests expect (0, 1 or 2).
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string ERRORS() const { return READ(PATH("err.txt")); }
    // The path of a file of the run, quoted for the shell.
    std::string Q(const std::string& name) const {
        // Single quotes keep the shell from reading anything in the path, including the control
        // characters one of the report tests puts in a file name. A name with an apostrophe would
        // end the quoting early, so the tests use none.
        std::string quoted(1, '\'');
        quoted += PATH(name);
        quoted += '\'';
        return quoted;
    }
};

// The setup form's answers for a simulation: world, players, default
// characteristics or not, regions to win, armies to move, human player 0, delay,
// waits, retreats, no mouse, level; then the game to its end and out.
struct SETUP {
    // Goes to the lab as --first-seed. With consecutive seeds the first game uses it as it is;
    // with mixed seeds the first game runs on MIX_SEED of it, and the program has to be started
    // with that value to play the same game.
    uint32_t SEED;
    int PLAYERS;
    int WIN;      // 0: the default
    int MOVE;     // 0: the default
    bool RETREAT;
    bool RANDOM_STYLES;
    bool WORLD_FILE;  // the lab plays the same world read from its file
};

// A number typed into a two-place field: a field filled to its width moves on by itself.
std::string FIELD(int value) {
    // 4 gives "type 4" and an Enter; 20 gives "type 20" alone, because an Enter after a full field
    // would be taken as the answer to the next question and shift all those that follow.
    const std::string digits = std::to_string(value);
    return "type " + digits + "\n" + (digits.size() < 2 ? "key Enter\n" : "");
}

// The script has no names for the questions, only their order, so each line must match the form's
// next question. A value of 0 for WIN or MOVE is answered with Enter, which accepts the default,
// just as LAB_OPTIONS_FOR leaves the option out.
std::string SETUP_SCRIPT(const SETUP& s) {
    std::string script = "wait\ntype 1\nwait\nkey Enter\n";
    script += FIELD(s.PLAYERS);
    script += s.RANDOM_STYLES ? "key n\n" : "key Enter\n";
    script += s.WIN != 0 ? FIELD(s.WIN) : "key Enter\n";
    script += s.MOVE != 0 ? FIELD(s.MOVE) : "key Enter\n";
    // The first Enter closes the one-digit field of the human player; the other two accept the
    // offered delay and waits.
    script += "type 0\nkey Enter\nkey Enter\nkey Enter\n";
    script += s.RETREAT ? "key y\n" : "key n\n";
    script += "key n\nkey Enter\nwait\nkey y\n";
    script += "wait\nkey Space\nwait\ntype 0\n";
    return script;
}

// The same settings as SETUP_SCRIPT, as options. The two must stay in step: a setting passed on by
// one alone would make the traces differ. SETUP{31, 3, 25, 4, true, true, false} gives "--players
// 3 --first-seed 31 --win 25 --move 4 --retreat --random-styles".
std::string LAB_OPTIONS_FOR(const SETUP& s) {
    std::string o = "--players " + std::to_string(s.PLAYERS) + " --first-seed " + std::to_string(s.SEED);
    if (s.WIN != 0) o += " --win " + std::to_string(s.WIN);
    if (s.MOVE != 0) o += " --move " + std::to_string(s.MOVE);
    if (s.RETREAT) o += " --retreat";
    if (s.RANDOM_STYLES) o += " --random-styles";
    if (s.WORLD_FILE) o += " --world world90.wld";
    return o;
}

// The seed a result line records.
uint32_t SEED_OF(const std::string& line) {
    // The closing quote and colon in the search text keep it from matching the key "seeds". The
    // key is 7 characters long, and stoul stops at the comma after the number. A line without the
    // key gives 0.
    const size_t at = line.find("\"seed\":");
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(line.substr(at + 7)));
}

TEST_F(LAB_PROGRAM, EachGameIsTheProgramsGameTraceForTrace) {
    // Mixed seeds and consecutive ones: the seed in the line is the program's --seed.
    for (const auto& [s, seeds] :
         {std::pair{SETUP{7, 4, 20, 0, false, false, false}, "mixed"}, std::pair{SETUP{31, 3, 25, 4, true, true, false}, "mixed"},
          std::pair{SETUP{2024, 5, 16, 0, false, true, true}, "consecutive"},
          std::pair{SETUP{99, 2, 30, 0, true, false, false}, "consecutive"}}) {
        SCOPED_TRACE(LAB_OPTIONS_FOR(s));
        // One game only, since --trace is refused for a run of more than one.
        ASSERT_EQ(LAB("play --games 1 --jobs 1 --seeds " + std::string(seeds) + " " + LAB_OPTIONS_FOR(s) + " --trace " +
                      Q("lab.trace")),
                  0)
            << ERRORS();
        const std::string out = READ(PATH("out.txt"));
        const uint32_t seed = SEED_OF(out);
        EXPECT_EQ(seed, std::string(seeds) == "mixed" ? MIX_SEED(s.SEED) : s.SEED) << out;
        // The program is started with the seed read from the result line, not with s.SEED, so this
        // also shows that a recorded seed is enough to replay a mixed game.
        ASSERT_EQ(PLAY(SETUP_SCRIPT(s), "--seed " + std::to_string(seed) + " --trace " + Q("program.trace")), 0)
            << OUTPUT();
        const std::string program = READ(PATH("program.trace"));
        // Two empty traces would be equal as well; the least length rules that out before the
        // comparison. The comparison is a plain == inside EXPECT_TRUE, so a failure does not print
        // both traces in full.
        ASSERT_GT(LINES(program).size(), 10u);
        EXPECT_TRUE(program == READ(PATH("lab.trace"))) << "the lab played another game";
        // The result's winner and length are those of the traced game.
        const std::vector<std::string> last = LINES(program);
        EXPECT_NE(out.find("\"end\":\"won\""), std::string::npos) << out;
        // The trace holds one line a turn, so its number of lines must be the number of turns in
        // the result.
        EXPECT_NE(out.find("\"turns\":" + std::to_string(last.size()) + ","), std::string::npos) << out;
    }
}

// The challenger's game in the lab is the program's game with --challenger,
// whatever the number of jobs; the results say which players it played.
TEST_F(LAB_PROGRAM, AChallengersGameIsTheProgramsGameWhateverTheJobs) {
    // WIN and MOVE are 0, so both sides use their own defaults, which must agree. The program gets
    // the seats as 2,4 and the lab as 4 and then 2: the order in which they are named must not
    // change the game.
    const SETUP s{17, 5, 0, 0, true, true, false};
    ASSERT_EQ(PLAY(SETUP_SCRIPT(s), "--seed 17 --challenger 2,4 --trace " + Q("program.trace")), 0) << OUTPUT();
    ASSERT_EQ(LAB("play --games 1 --jobs 1 --seeds consecutive " + LAB_OPTIONS_FOR(s) +
                  " --style 4=challenger --style 2=challenger --trace " +
                  Q("lab.trace")),
              0)
        << ERRORS();
    const std::string program = READ(PATH("program.trace"));
    ASSERT_GT(LINES(program).size(), 10u);
    EXPECT_TRUE(program == READ(PATH("lab.trace"))) << "the lab played another game";
    // The control run: the same seed and setup without a challenger. If both programs ignored the
    // option, the traces above would still be equal, and this comparison would show it.
    ASSERT_EQ(PLAY(SETUP_SCRIPT(s), "--seed 17 --trace " + Q("plain.trace")), 0) << OUTPUT();
    EXPECT_FALSE(program == READ(PATH("plain.trace"))) << "the challenger played as the styles do";

    // The first 5 characters are "play ", so the calls below can put SMALL between the command and
    // its other options. The text ends in "--out ", and the file name has to follow it directly.
    const std::string play = "play --random-styles --games 12 --first-seed 40 --style 3=challenger --out ";
    ASSERT_EQ(LAB(play.substr(0, 5) + SMALL + play.substr(5) + Q("one.jsonl") + " --jobs 1"), 0) << ERRORS();
    ASSERT_EQ(LAB(play.substr(0, 5) + SMALL + play.substr(5) + Q("four.jsonl") + " --jobs 4"), 0) << ERRORS();
    const std::string one = READ(PATH("one.jsonl"));
    ASSERT_EQ(LINES(one).size(), 12u);
    // Equal byte for byte, so four jobs write the lines in game order although their games may
    // finish in another.
    EXPECT_TRUE(one == READ(PATH("four.jsonl")));
    // Two shards merge into the report of the whole run.
    for (const char* shard : {"1/2", "2/2"})
        ASSERT_EQ(LAB(play.substr(0, 5) + SMALL + play.substr(5) + Q(std::string("shard") + shard[0] + ".jsonl") +
                      " --jobs 2 --shard " + shard),
                  0)
            << ERRORS();
    // The report of the single file is kept before the report of the two shards replaces out.txt.
    // The two can be equal only if the shards together hold each of the 12 games once and the
    // order of reading does not matter.
    ASSERT_EQ(LAB("report --csv " + Q("one.jsonl")), 0) << ERRORS();
    const std::string whole = READ(PATH("out.txt"));
    ASSERT_EQ(LAB("report --csv " + Q("shard1.jsonl") + " " + Q("shard2.jsonl")), 0) << ERRORS();
    EXPECT_EQ(READ(PATH("out.txt")), whole);
    // The challengers stand in a line twice: among the options, as the seats asked for, and after
    // the styles, as the seats played. In the single design the two are equal; the rotated design
    // moves the second and keeps the first.
    EXPECT_NE(LINES(one)[0].find("\"design\":\"single\",\"challengers\":[3]},"), std::string::npos) << LINES(one)[0];
    EXPECT_NE(LINES(one)[0].find("]],\"challengers\":[3],\"winner\":"), std::string::npos) << LINES(one)[0];
    ASSERT_EQ(LAB("report " + Q("one.jsonl")), 0) << ERRORS();
    EXPECT_NE(READ(PATH("out.txt")).find("\nchallenger       12 "), std::string::npos) << READ(PATH("out.txt"));

    // Each of these is refused as a bad argument: a seat above ten, a seat above the number of
    // players, a weight of unknown name and a weight whose value is no number.
    EXPECT_EQ(LAB("play --style 11=challenger"), 2);
    EXPECT_EQ(LAB("play --players 4 --style 5=challenger"), 2);
    EXPECT_EQ(LAB("play --tune nonsense=1"), 2);
    EXPECT_EQ(LAB("play --tune card=x"), 2);
}

// A short seeded tournament: ten players on World 1990, the challenger in
// seat 4 against nine players of drawn characteristics, where a fair share is
// one game in ten. A challenger that plays no better than the styles, or one
// that never attacks, stays far below the bound.
TEST_F(LAB_PROGRAM, TheChallengerWinsFarMoreThanItsShare) {
    ASSERT_EQ(LAB("play --random-styles --games 100 --first-seed 7000 --style 4=challenger --jobs 4 --out " +
                  Q("t.jsonl")),
              0)
        << ERRORS();
    ASSERT_EQ(LAB("report --csv " + Q("t.jsonl")), 0) << ERRORS();
    const std::string csv = READ(PATH("out.txt"));
    // These are the CSV columns measure, view, item and n, for the challenger's share of wins over
    // all 100 games. The column after them is k, the number of wins; stoi reads it and stops at
    // the next comma.
    const std::string cells = ",win_share,all,style=challenger,100,";
    const size_t row = csv.find(cells);
    ASSERT_NE(row, std::string::npos) << csv;
    const int wins = std::stoi(csv.substr(row + cells.size()));
    // With a fair share of 10 wins in 100 the standard deviation is 3, so 30 lies more than six of
    // them above it. The seeds are fixed, so the count is the same on every run and changes only
    // when the play changes.
    EXPECT_GE(wins, 30) << csv;
}

TEST_F(LAB_PROGRAM, ResultsDoNotDependOnTheNumberOfJobs) {
    ASSERT_EQ(LAB("play " + SMALL + "--random-styles --games 12 --first-seed 40 --jobs 1 --out " + Q("one.jsonl")), 0)
        << ERRORS();
    ASSERT_EQ(LAB("play " + SMALL + "--random-styles --games 12 --first-seed 40 --jobs 4 --out " + Q("four.jsonl")), 0)
        << ERRORS();
    const std::string one = READ(PATH("one.jsonl"));
    ASSERT_EQ(LINES(one).size(), 12u);
    EXPECT_TRUE(one == READ(PATH("four.jsonl")));
    // Game g plays the mix of S+g, in game order.
    EXPECT_EQ(LINES(one)[0].rfind("{\"game\":0,\"seed\":" + std::to_string(MIX_SEED(40)) + ",", 0), 0u) << LINES(one)[0];
    // rfind from position 0 can match only at the start of the line, so this tests a prefix. Game
    // 11 of a run from seed 40 plays MIX_SEED(51).
    EXPECT_EQ(LINES(one)[11].rfind("{\"game\":11,\"seed\":" + std::to_string(MIX_SEED(51)) + ",", 0), 0u)
        << LINES(one)[11];
    EXPECT_TRUE(ERRORS().empty()) << "no progress line when stderr is not a terminal: " << ERRORS();
}

TEST_F(LAB_PROGRAM, FourShardsThroughGnuParallelReportAsOneRun) {
    // 14 games do not divide by four, so the shards are uneven: games 0, 4, 8, 12 and 1, 5, 9, 13
    // for the first two, and 2, 6, 10 and 3, 7, 11 for the others.
    const std::string play = SMALL + "--games 14 --first-seed 300 --round-limit 40";
    ASSERT_EQ(LAB("play " + play + " --jobs 2 --out " + Q("whole.jsonl")), 0) << ERRORS();
    ASSERT_EQ(LAB("report " + Q("whole.jsonl")), 0) << ERRORS();
    const std::string whole = READ(PATH("out.txt"));
    ASSERT_NE(whole.find("games 14,"), std::string::npos) << whole;

    // The script takes the lab to run from the variable LAB, then the directory for the shards,
    // their number and the options of play. The options are the ones of the whole run above, or
    // the reports could not be equal.
    const std::string command = "cd '" VELMORIA_RUN_DIR "' && LAB='" VELMORIA_LAB_PROGRAM "' bash '" VELMORIA_SOURCE_DIR
                                "/scripts/lab-parallel.sh' " + Q("shards") + " 4 " + play + " >" +
                                Q("parallel.txt") + " 2>" + Q("parallel-err.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << READ(PATH("parallel-err.txt"));
    for (int k = 1; k <= 4; ++k) {
        const auto lines = LINES(READ(PATH("shards/shard-" + std::to_string(k) + ".jsonl")));
        EXPECT_EQ(lines.size(), k <= 2 ? 4u : 3u) << "shard " << k;
        // The text {"game": is 8 characters long, so the number starts at position 8. Shard k
        // holds the games whose number leaves k - 1 when divided by 4.
        for (const std::string& line : lines)
            EXPECT_EQ(std::stoi(line.substr(8)) % 4, k - 1) << line;  // {"game":N
    }
    // The merged report goes both to the script's output and to report.txt, and each must equal
    // the report of the undivided run.
    EXPECT_TRUE(READ(PATH("parallel.txt")) == whole) << READ(PATH("parallel.txt"));
    EXPECT_TRUE(READ(PATH("shards/report.txt")) == whole);
}

TEST_F(LAB_PROGRAM, ResumePlaysOnlyTheMissingGames) {
    const std::string play = "play " + SMALL + "--games 10 --first-seed 70 --round-limit 60 --jobs 2 --out ";
    ASSERT_EQ(LAB(play + Q("full.jsonl")), 0) << ERRORS();
    const std::vector<std::string> full = LINES(READ(PATH("full.jsonl")));
    ASSERT_EQ(full.size(), 10u);

    // What a stop leaves: some games done, not all in order, and the last line
    // cut short. One kept game is marked so that replaying it would show.
    std::string marked = full[4];
    // Turns the number of turns into 1 and leaves the line otherwise whole: "turns":57, first
    // becomes "turns":157, and then the old digits up to the comma are erased. The line still
    // belongs to this run, but a replay of game 4 would write its real number back.
    const size_t turns = marked.find("\"turns\":");
    ASSERT_NE(turns, std::string::npos);
    marked.replace(turns, 8, "\"turns\":1");
    marked.erase(turns + 9, marked.find(',', turns) - (turns + 9));
    {
        // The block closes the file, so that all of it is on disk before the lab opens it. The
        // fourth line is cut after 40 characters and has no line end, as after a stop in the
        // middle of a write.
        std::ofstream out(PATH("part.jsonl"));
        out << full[0] << '\n' << marked << '\n' << full[2] << '\n' << full[7].substr(0, 40);
    }
    ASSERT_EQ(LAB(play + Q("part.jsonl") + " --resume"), 0) << ERRORS();
    EXPECT_NE(ERRORS().find("part.jsonl line 4: damaged result"), std::string::npos) << ERRORS();
    std::vector<std::string> expected = full;
    expected[4] = marked;
    // The resumed file holds all ten games in game order, though it began with games 0, 4 and 2.
    // The cut line is gone and game 7 played afresh, while the marked line shows that finished
    // games are kept as they are.
    EXPECT_EQ(LINES(READ(PATH("part.jsonl"))), expected);

    // A run without --resume does not overwrite results; other options are refused.
    EXPECT_EQ(LAB(play + Q("part.jsonl")), 2);
    EXPECT_NE(ERRORS().find("--resume"), std::string::npos) << ERRORS();
    // Only the first seed differs, 71 for 70, and that is enough to refuse the file: its first
    // line does not hold the game this run would play as game 0.
    EXPECT_EQ(LAB("play " + SMALL + "--games 10 --first-seed 71 --round-limit 60 --resume --out " + Q("part.jsonl")),
              2);
    EXPECT_NE(ERRORS().find("part.jsonl line 1: a game played with other options or seeds"), std::string::npos)
        << ERRORS();
}

TEST_F(LAB_PROGRAM, InterruptStopsAfterTheGamesInProgress) {
    // These options repeat the ones in args below and must remain equal to them, since --resume
    // refuses a file that was played with other options.
    const std::string play = SMALL + "--games 400 --first-seed 1000 --round-limit 30 --jobs 2 --out ";
    // Started directly, so that the interrupt goes to the lab and not to a shell.
    std::vector<std::string> args = {VELMORIA_LAB_PROGRAM, "play",         "--players",  "4",     "--win",
                                     "14",                 "--games",      "400",        "--first-seed",
                                     "1000",               "--round-limit", "30",        "--jobs", "2",
                                     "--out",              PATH("stopped.jsonl")};
    // The pointers lead into the strings of args, which therefore must not change or go away
    // before the program is started. posix_spawn finds the end of the list by its null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The interrupt waits for the first result, so that the run is stopped while it plays and not
    // while it starts. After 60 seconds it is sent anyway, and a lab that hangs cannot hold the
    // test here.
    while (READ(PATH("stopped.jsonl")).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const std::vector<std::string> stopped = LINES(READ(PATH("stopped.jsonl")));
    // On a fast machine all 400 games may be done before the signal arrives. There is then nothing
    // to resume, and the test is skipped rather than failed.
    if (WEXITSTATUS(status) == 0) GTEST_SKIP() << "the run ended before the interrupt reached it";
    // 130 is 128 plus 2, the number of SIGINT, as a shell reports it. WIFEXITED above shows that
    // the lab caught the signal and left by itself, after writing its last lines.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    ASSERT_LT(stopped.size(), 400u);
    EXPECT_EQ(READ(PATH("stopped.jsonl")).back(), '\n') << "complete lines only";

    ASSERT_EQ(LAB("play " + play + Q("stopped.jsonl") + " --resume"), 0) << ERRORS();
    ASSERT_EQ(LAB("play " + play + Q("straight.jsonl")), 0) << ERRORS();
    EXPECT_TRUE(READ(PATH("stopped.jsonl")) == READ(PATH("straight.jsonl")));
}

TEST_F(LAB_PROGRAM, ReportRefusesDisagreeingResultsAndSkipsDamagedLines) {
    // Consecutive seeds make the three games those of seeds 5, 6 and 7, which the message about
    // seed 7 further down relies on.
    ASSERT_EQ(LAB("play " + SMALL + "--games 3 --first-seed 5 --seeds consecutive --jobs 1 --out " + Q("a.jsonl")), 0)
        << ERRORS();
    const std::vector<std::string> a = LINES(READ(PATH("a.jsonl")));
    ASSERT_EQ(a.size(), 3u);

    // The same game twice, identical, counts once; a damaged line is named and skipped.
    std::ofstream(PATH("b.jsonl")) << a[1] << "\n{\"game\":7,\"seed\"\n" << a[2] << '\n';
    ASSERT_EQ(LAB("report " + Q("a.jsonl") + " " + Q("b.jsonl")), 0) << ERRORS();
    EXPECT_NE(READ(PATH("out.txt")).find("games 3,"), std::string::npos) << READ(PATH("out.txt"));
    EXPECT_NE(ERRORS().find("b.jsonl line 2: damaged result"), std::string::npos) << ERRORS();

    // The same game with another winner.
    std::string other = a[2];
    const size_t at = other.find("\"turns\":");
    other.insert(at + 8, "1");
    // The stream is a temporary and closes at the end of this statement, before the report reads
    // the file.
    std::ofstream(PATH("c.jsonl")) << other << '\n';
    EXPECT_EQ(LAB("report " + Q("a.jsonl") + " " + Q("c.jsonl")), 1);
    EXPECT_NE(ERRORS().find("c.jsonl line 1: the game of seed 7 has another result in"), std::string::npos)
        << ERRORS();
    EXPECT_NE(ERRORS().find("a.jsonl line 3"), std::string::npos) << ERRORS();

    // A file that cannot be read ends with status 1, as disagreeing results do; status 2 is kept
    // for the command line itself.
    EXPECT_EQ(LAB("report " + Q("missing.jsonl")), 1);
    EXPECT_NE(ERRORS().find("cannot read"), std::string::npos) << ERRORS();

    // A file named with a terminal's codes is named with them escaped.
    EXPECT_EQ(LAB("report " + Q("gone\x1b[2J\x07.jsonl")), 1);
    EXPECT_NE(ERRORS().find("cannot read " + PATH("gone\\x1B[2J\\x07.jsonl")), std::string::npos) << ERRORS();
    // The escape and bell bytes themselves must not reach stderr, where a terminal would act on
    // them; the escaped text is checked above.
    EXPECT_EQ(ERRORS().find_first_of("\x1b\x07"), std::string::npos) << ERRORS();

    ASSERT_EQ(LAB("report --csv " + Q("a.jsonl")), 0) << ERRORS();
    const std::vector<std::string> csv = LINES(READ(PATH("out.txt")));
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv[0], "group,program,build,world,world_sha256,options,measure,view,item,n,k,estimate,low95,high95");
    ASSERT_GT(csv.size(), 40u);
}

TEST_F(LAB_PROGRAM, ReportTakesAnyLinesWithoutCrashing) {
    ASSERT_EQ(LAB("play " + SMALL + "--games 2 --first-seed 5 --jobs 1 --out " + Q("a.jsonl")), 0) << ERRORS();
    const std::vector<std::string> a = LINES(READ(PATH("a.jsonl")));
    ASSERT_EQ(a.size(), 2u);
    // A game with a member nested 200,000 deep, and a line that never ends (the
    // rest of the file, as a sender can make it).
    std::string nested = a[1];
    // Inserted before the closing brace, so the line is still well-formed JSON and is refused for
    // its depth alone. A parser that calls itself for each level could run out of stack on it.
    nested.insert(nested.size() - 1, ",\"note\":" + std::string(200000, '[') + std::string(200000, ']'));
    // 3 << 20 is 3,145,728 spaces, three times the longest line the report takes, and no line end
    // follows.
    std::ofstream(PATH("f.jsonl")) << a[0] << '\n' << nested << '\n' << std::string(3 << 20, ' ') << "{}";
    // Each file twice: every game in it is met twice and its two lines compared.
    ASSERT_EQ(LAB("report " + Q("f.jsonl") + " " + Q("f.jsonl")), 0) << ERRORS();
    // One game remains: the file holds a[0] and the nested form of a[1], which is skipped, and the
    // second reading of a[0] counts as the same game.
    EXPECT_NE(READ(PATH("out.txt")).find("games 1,"), std::string::npos) << READ(PATH("out.txt"));
    EXPECT_NE(ERRORS().find("f.jsonl line 2: damaged result (nested more than 64 deep), skipped"), std::string::npos)
        << ERRORS();
    EXPECT_NE(ERRORS().find("f.jsonl line 3: damaged result (longer than 1048576 bytes), skipped"), std::string::npos)
        << ERRORS();
}

// A PNG's width and height, from its header chunk.
std::pair<uint32_t, uint32_t> PNG_SIZE(const std::string& bytes) {
    // A PNG starts with 8 signature bytes, then the 4-byte length and the 4-byte type of its
    // header chunk, so the width is at 16 and the height at 20. Fewer than 24 bytes, or no "PNG"
    // after the first byte, give 0 by 0, which no chart has.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t at) {
        uint32_t v = 0;
        // The most significant byte comes first: 00 00 03 C0 is 3 * 256 + 192 = 960. Without the
        // cast to unsigned char, a byte from 0x80 up could be sign-extended and would set all the
        // bits above it.
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be(16), be(20)};
}

TEST_F(LAB_PROGRAM, PlotsAreWrittenAsImagesOfTheStatedSize) {
    // Consecutive seeds from 9 make the games those of seeds 9 to 14, so that 11 names one of them
    // and 99 none.
    ASSERT_EQ(LAB("play " + SMALL + "--random-styles --games 6 --first-seed 9 --seeds consecutive --jobs 2 --out " +
                  Q("r.jsonl")),
              0)
        << ERRORS();
    ASSERT_EQ(LAB("report --plots " + Q("charts") + " --plot-seed 11 " + Q("r.jsonl")), 0) << ERRORS();
    EXPECT_TRUE(ERRORS().empty()) << ERRORS();
    for (const char* name : {"win-rates", "ratings", "game-length", "region-share"}) {
        const std::string png = READ(PATH(std::string("charts/") + name + ".png"));
        EXPECT_EQ(PNG_SIZE(png), (std::pair<uint32_t, uint32_t>{960, 600})) << name;
        EXPECT_GT(png.size(), 5000u) << name;
        const std::string svg = READ(PATH(std::string("charts/") + name + ".svg"));
        EXPECT_NE(svg.find("<svg"), std::string::npos) << name;
        EXPECT_GT(svg.size(), 5000u) << name;
    }
    EXPECT_EQ(LAB("report --plots " + Q("charts") + " --plot-seed 99 " + Q("r.jsonl")), 1);
    EXPECT_NE(ERRORS().find("no game with seed 99"), std::string::npos) << ERRORS();
}

TEST_F(LAB_PROGRAM, ProgressIsOneUpdatingLineOnATerminal) {
    // script(1) gives the lab a terminal for its stdout and stderr.
    const std::string command = "cd '" VELMORIA_RUN_DIR "' && script -q -e -c \"'" VELMORIA_LAB_PROGRAM "' play " +
                                SMALL + "--games 8 --jobs 2 --out " + Q("p.jsonl") + "\" /dev/null >" +
                                Q("terminal.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << READ(PATH("terminal.txt"));
    const std::string shown = READ(PATH("terminal.txt"));
    EXPECT_NE(shown.find("\r8/8 games  "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" games/s  0:00 left"), std::string::npos) << shown;
    EXPECT_EQ(LINES(READ(PATH("p.jsonl"))).size(), 8u);
}

TEST_F(LAB_PROGRAM, InstalledItPlaysAndFindsItsChartScript) {
    const std::string prefix = PATH("prefix");
    ASSERT_EQ(std::system(("cmake --install '" VELMORIA_BUILD_DIR "' --prefix '" + prefix + "' >" + Q("install.txt") +
                           " 2>&1")
                              .c_str()),
              0)
        << READ(PATH("install.txt"));
    const std::string lab = "'" + prefix + "/bin/velmoria-lab'";
    // The installed program is run from the test's own directory, so the relative names i.jsonl
    // and charts end up there, and the chart script has to be found without help from the current
    // directory.
    const std::string run = "cd '" + dir.string() + "' && " + lab;
    ASSERT_EQ(std::system((run + " play " + SMALL + "--games 2 --jobs 1 --out i.jsonl 2>" + Q("err.txt")).c_str()), 0)
        << ERRORS();
    ASSERT_EQ(std::system((run + " report --plots charts i.jsonl >/dev/null 2>" + Q("err.txt")).c_str()), 0)
        << ERRORS();
    EXPECT_GT(READ(PATH("charts/win-rates.png")).size(), 0u);
}

// Every number on the lab's command line is read in decimal: a leading zero
// means nothing, and a C prefix, a sign, a space or an exponent are refused.
TEST_F(LAB_PROGRAM, EveryNumberIsDecimalWhateverItsLeadingZeros) {
    // A full set of options, to which each case adds one more. Where an option is given twice the
    // later value counts: "--players 10 ... --players 09" plays nine.
    const std::string play = "play --players 10 --win 20 --round-limit 3 --games 1 --jobs 1 --seeds consecutive ";
    ASSERT_EQ(LAB(play + "--first-seed 4 --games 2 --out " + Q("r.jsonl")), 0) << ERRORS();
    struct TAKEN {
        std::string ARGS, SHOWN, NOT_SHOWN;  // what the output shows, and what it does not
    };
    // Each option is tried with 010 and 09, because a reader that takes a leading zero for octal
    // would make 8 of the first and stop at the 9 of the second. Where the number cannot be read
    // from one member, the game numbers show it: 010 games end with game 9, and there is no game
    // 10.
    const std::vector<TAKEN> taken = {
        {play + "--players 010", "\"players\":10,", ""},
        {play + "--players 09", "\"players\":9,", ""},
        {play + "--win 010", "\"win\":10,", ""},
        {play + "--win 09", "\"win\":9,", ""},
        {play + "--move 010", "\"move\":10,", ""},
        {play + "--move 09", "\"move\":9,", ""},
        {play + "--games 010", "{\"game\":9,", "{\"game\":10,"},
        {play + "--games 09", "{\"game\":8,", "{\"game\":9,"},
        {play + "--first-seed 010", "\"seed\":10,", ""},
        {play + "--first-seed 09", "\"seed\":9,", ""},
        {play + "--round-limit 010", "\"round_limit\":10,", ""},
        {play + "--round-limit 09", "\"round_limit\":9,", ""},
        {play + "--jobs 010", "{\"game\":0,", ""},
        {play + "--jobs 09", "{\"game\":0,", ""},
        {play + "--style 010=04,01,02,03", "\"styles\":{\"10\":[4,1,2,3]}", ""},
        {play + "--style 09=1,1,1,1", "\"styles\":{\"9\":[1,1,1,1]}", ""},
        {play + "--games 2 --shard 02/02", "{\"game\":1,", "{\"game\":0,"},
        {play + "--games 9 --shard 09/09", "{\"game\":8,", "{\"game\":0,"},
    };
    for (const TAKEN& t : taken) {
        SCOPED_TRACE(t.ARGS);
        ASSERT_EQ(LAB(t.ARGS), 0) << ERRORS();
        const std::string out = READ(PATH("out.txt"));
        EXPECT_NE(out.find(t.SHOWN), std::string::npos) << out;
        if (!t.NOT_SHOWN.empty()) {
            EXPECT_EQ(out.find(t.NOT_SHOWN), std::string::npos) << out;
        }
    }
    for (const std::string seed : {"010", "09"}) {
        // Status 1 and not 2: the number was read, and the seed it names is not in the results,
        // which hold seeds 4 and 5. The message shows the number without its leading zero.
        EXPECT_EQ(LAB("report --plots " + Q("charts") + " --plot-seed " + seed + " " + Q("r.jsonl")), 1);
        EXPECT_NE(ERRORS().find("no game with seed " + seed.substr(1) + " in the results"), std::string::npos)
            << ERRORS();
    }

    // The options with a number, each refused every way a number can be wrong.
    const std::vector<std::string> numeric = {"--players", "--win",  "--move", "--games",
                                              "--first-seed", "--round-limit", "--jobs", "--plot-seed"};
    // The help of both commands is searched for options that take a number, and the list above
    // must equal what is found. An option added to the lab and not to this test fails here.
    ASSERT_EQ(LAB("play --help"), 0);
    std::string help = READ(PATH("out.txt"));
    ASSERT_EQ(LAB("report --help"), 0);
    help += READ(PATH("out.txt"));
    EXPECT_EQ(NUMERIC_OPTIONS_IN_HELP(help), std::set<std::string>(numeric.begin(), numeric.end()))
        << "a numeric option is missing from this test";
    std::vector<std::pair<std::string, std::string>> refused;  // the option, the arguments
    // --plot-seed belongs to the report and the other options to play, so the command is chosen by
    // the option. Values with a space and the empty value carry quotes, or the shell would drop
    // the space or the whole argument.
    for (const std::string& option : numeric)
        for (const std::string value : {"0x10", "+5", "-0", "1e3", "' 5'", "''", "99999999999999999999"})
            refused.push_back({option, (option == "--plot-seed" ? "report " + Q("r.jsonl") + " " : play) + option +
                                           " " + value});
    for (const std::string value : {"0x3=1,1,1,1", "+3=1,1,1,1", "' 3=1,1,1,1'", "3=1,+1,1,1", "3=1,1,1,0x1",
                                    "99999999999999999999=1,1,1,1"})
        refused.push_back({"--style", play + "--style " + value});
    for (const std::string value : {"0x1/2", "+1/2", "1/+2", "' 1/2'", "1e0/2", "1/99999999999999999999"})
        refused.push_back({"--shard", play + "--games 2 --shard " + value});
    for (const auto& [option, args] : refused) {
        SCOPED_TRACE(args);
        EXPECT_EQ(LAB(args), 2);
        const std::vector<std::string> lines = LINES(ERRORS());
        ASSERT_EQ(lines.size(), 1u) << ERRORS();
        // The one line must begin with the name of the option, which also shows that this option
        // was refused and not another one in the command.
        EXPECT_EQ(lines[0].rfind("velmoria-lab: " + option, 0), 0u) << lines[0];
    }
}

TEST_F(LAB_PROGRAM, BadArgumentsGetOneLineAndStatusTwo) {
    // Each is well-formed for a shell but asks for something that cannot be played or reported.
    // For example, --first-seed 4294967295 with two games would need seed 4294967296, one more
    // than 32 bits hold.
    for (const std::string& args :
         {std::string("play --players 1"), std::string("play --players 4 --win 5"), std::string("play --move 0"),
          std::string("play --style 3=1,2,3"), std::string("play --players 3 --style 4=1,1,1,1"),
          std::string("play --shard 5/4"), std::string("play --games 0"), std::string("play --resume"),
          std::string("play --games 2 --trace x.trace"), std::string("play --first-seed 4294967295 --games 2"),
          std::string("play --world no-such.wld"), std::string("play --games many"), std::string("report"),
          std::string("frobnicate")}) {
        EXPECT_EQ(LAB(args), 2) << args;
        const std::vector<std::string> lines = LINES(ERRORS());
        ASSERT_EQ(lines.size(), 1u) << args << ": " << ERRORS();
        EXPECT_EQ(lines[0].rfind("velmoria-lab: ", 0), 0u) << lines[0];
    }
    EXPECT_EQ(LAB("play --help"), 0);
    EXPECT_NE(READ(PATH("out.txt")).find("--round-limit"), std::string::npos);
}

TEST_F(LAB_PROGRAM, ResultsNameTheirProgramAndWorldAndTheReportPoolsNoGroupsThatDiffer) {
    const std::string play = "play " + SMALL + "--games 3 --jobs 1 --round-limit 50 --out ";
    ASSERT_EQ(LAB(play + Q("built-in.jsonl")), 0) << ERRORS();
    ASSERT_EQ(LAB(play + Q("file.jsonl") + " --world world90.wld"), 0) << ERRORS();
    ASSERT_EQ(LAB(play + Q("shards.jsonl") + " --world shards.wld"), 0) << ERRORS();
    // sha256sum prints 64 hexadecimal digits and then the file name, one line a file in the order
    // given, hence the substr(0, 64) below.
    ASSERT_EQ(std::system(("cd '" VELMORIA_RUN_DIR "' && sha256sum world90.wld shards.wld >" + Q("sums.txt")).c_str()), 0);
    const std::vector<std::string> sums = LINES(READ(PATH("sums.txt")));
    ASSERT_EQ(sums.size(), 2u);
    const std::string line = LINES(READ(PATH("built-in.jsonl")))[0];
    EXPECT_NE(line.find("\"version\":{\"program\":\"2.0\",\"build\":\""), std::string::npos) << line;
    // The built-in world is the world of world90.wld, byte for byte.
    EXPECT_NE(line.find("\"world\":{\"name\":\"World 1990\",\"file\":\"world90.wld\",\"sha256\":\"" + sums[0].substr(0, 64)),
              std::string::npos)
        << line;
    EXPECT_NE(READ(PATH("shards.jsonl")).find("\"file\":\"shards.wld\",\"sha256\":\"" + sums[1].substr(0, 64)),
              std::string::npos);

    // The same bytes are the same world, whatever file they were read from.
    ASSERT_EQ(LAB("report " + Q("built-in.jsonl") + " " + Q("file.jsonl")), 0) << ERRORS();
    // Three games and not six: the two files hold the same games of the same world, so each pair
    // counts once, even though one world was built in and the other read from a file.
    EXPECT_NE(READ(PATH("out.txt")).find("games 3,"), std::string::npos) << READ(PATH("out.txt"));
    // Another world is another group: refused, the differing field named.
    EXPECT_EQ(LAB("report " + Q("built-in.jsonl") + " " + Q("shards.jsonl")), 1);
    EXPECT_NE(ERRORS().find("the results hold 2 groups that differ in world: report each with --groups, or pool them "
                            "with --pool"),
              std::string::npos)
        << ERRORS();
    ASSERT_EQ(LAB("play " + SMALL + "--games 2 --jobs 1 --round-limit 60 --out " + Q("other.jsonl")), 0) << ERRORS();
    EXPECT_EQ(LAB("report " + Q("built-in.jsonl") + " " + Q("shards.jsonl") + " " + Q("other.jsonl")), 1);
    // Both fields that differ are named, even though no single pair of files need differ in both.
    // A nested field is given with its path.
    EXPECT_NE(ERRORS().find("3 groups that differ in world, options.round_limit:"), std::string::npos) << ERRORS();

    ASSERT_EQ(LAB("report --pool " + Q("built-in.jsonl") + " " + Q("shards.jsonl")), 0) << ERRORS();
    const std::string pooled = READ(PATH("out.txt"));
    EXPECT_EQ(pooled.rfind("pooled from 2 groups (--pool):\nprogram 2.0", 0), 0u) << pooled;
    EXPECT_NE(pooled.find("world World 1990"), std::string::npos) << pooled;
    EXPECT_NE(pooled.find("world The Shattered"), std::string::npos) << pooled;
    // Pooling adds up the three games of each world. Their seeds are the same, but games of
    // different worlds are not taken for repeats of each other.
    EXPECT_NE(pooled.find("\ngames 6,"), std::string::npos) << pooled;
    ASSERT_EQ(LAB("report --groups " + Q("built-in.jsonl") + " " + Q("shards.jsonl")), 0) << ERRORS();
    const std::string both = READ(PATH("out.txt"));
    EXPECT_NE(both.find("group 1 of 2\nprogram 2.0"), std::string::npos) << both;
    EXPECT_NE(both.find("group 2 of 2\nprogram 2.0"), std::string::npos) << both;
    EXPECT_NE(both.find("world The Shattered"), std::string::npos) << both;

    // A line from before the lab named its program reads as of an unknown one.
    ASSERT_EQ(LAB("play " + SMALL + "--games 1 --jobs 1 --seeds consecutive --first-seed 9 --out " + Q("new.jsonl")), 0);
    std::string old = LINES(READ(PATH("new.jsonl")))[0];
    // Cuts out all the members from "rotation" up to "options", and then those from "seeds" to the
    // end of the options. Both ends are found by name, so the cuts depend on the order in which
    // the lab writes its members.
    old.erase(old.find(",\"rotation\""), old.find(",\"options\"") - old.find(",\"rotation\""));
    old.erase(old.find(",\"seeds\""), old.find("},\"styles\":[") - old.find(",\"seeds\""));
    std::ofstream(PATH("old.jsonl")) << old << '\n';
    ASSERT_EQ(LAB("report " + Q("old.jsonl")), 0) << ERRORS() << old;
    EXPECT_NE(READ(PATH("out.txt")).find("program unknown (build unknown), world unknown"), std::string::npos)
        << READ(PATH("out.txt"));
    // Options that an older line does not have are filled in with what they stood for: consecutive
    // seeds and the single design.
    EXPECT_NE(READ(PATH("out.txt")).find("\"seeds\":\"consecutive\",\"design\":\"single\""), std::string::npos);
}

TEST_F(LAB_PROGRAM, JsonReportKeepsItsSchema) {
    ASSERT_EQ(LAB("play " + SMALL + "--games 12 --jobs 2 --round-limit 40 --out " + Q("r.jsonl")), 0)
        << ERRORS();
    ASSERT_EQ(LAB("report --json " + Q("r.jsonl")), 0) << ERRORS();
    const nlohmann::json j = nlohmann::json::parse(READ(PATH("out.txt")));
    EXPECT_EQ(j["schema"], "velmoria-lab-report/1");
    ASSERT_EQ(j["groups"].size(), 1u);
    const nlohmann::json& g = j["groups"][0];
    for (const char* key : {"version", "world", "options", "games", "won", "stalled", "seats", "characteristics",
                            "styles", "head_to_head", "length"})
        EXPECT_TRUE(g.contains(key)) << key;
    EXPECT_EQ(g["games"], 12);
    // Tests one share: k of n games with its 95% interval. With n = 0 there is no share and the
    // three numbers must be null, not 0. Otherwise the value must be exactly k / n, which asks
    // that the report write its numbers with all their digits, and must lie within its interval.
    auto share = [](const nlohmann::json& s) {
        if (!s.is_object() || !s["n"].is_number_integer() || !s["k"].is_number_integer()) return false;
        if (s["n"] == 0) return s["share"].is_null() && s["low95"].is_null() && s["high95"].is_null();
        const double v = s["share"], low = s["low95"], high = s["high95"];
        return low <= v && v <= high && v == static_cast<double>(s["k"]) / static_cast<double>(s["n"]);
    };
    EXPECT_TRUE(share(g["stalled"])) << g["stalled"];
    EXPECT_EQ(g["stalled"]["n"], 12);
    int64_t wins = 0;
    ASSERT_EQ(g["seats"].size(), 4u);
    for (const auto& seat : g["seats"]) {
        EXPECT_TRUE(share(seat["all"]) && share(seat["decided"])) << seat;
        EXPECT_EQ(seat["all"]["n"], 12);
        EXPECT_EQ(seat["decided"]["n"], g["won"]);
        wins += seat["all"]["k"].get<int64_t>();
    }
    // A won game has one winner, so the wins of all seats add up to the won games; stalled games
    // add none.
    EXPECT_EQ(wins, g["won"]);
    ASSERT_EQ(g["characteristics"].size(), 4u);
    for (const auto& c : g["characteristics"]) {
        ASSERT_EQ(c["values"].size(), 4u);
        int64_t players = 0;
        for (const auto& v : c["values"]) {
            EXPECT_TRUE(share(v["all"]) && share(v["decided"]) && share(v["stalled"])) << v;
            players += v["all"]["n"].get<int64_t>();
            if (!v["rating"].is_null()) {
                for (const char* key : {"log_strength", "se", "low95", "high95", "pairs"})
                    EXPECT_TRUE(v["rating"][key].is_number()) << key;
            }
        }
        // 12 games of 4 players are 48 seats, and each has one value from 1 to 4 of every
        // characteristic. A player counted twice or left out would change the sum.
        EXPECT_EQ(players, 48);
    }
    for (const auto& s : g["styles"]) EXPECT_EQ(s["style"].size(), 4u);
    for (const char* name : {"rounds", "turns"})
        for (const char* key : {"games", "quartile1", "median", "quartile3"})
            EXPECT_TRUE(g["length"][name].contains(key)) << name << " " << key;

    // The CSV: one measure a row, every row of the header's fourteen columns.
    ASSERT_EQ(LAB("report --csv " + Q("r.jsonl")), 0) << ERRORS();
    const std::vector<std::string> rows = LINES(READ(PATH("out.txt")));
    // Splits a CSV row at the commas outside quotes. Inside quotes a doubled quote stands for one,
    // so the field "{""a"":1,""b"":2}" becomes {"a":1,"b":2} and stays one field. The list starts
    // with one empty field, so a row with 13 such commas gives 14.
    auto fields = [](const std::string& row) {
        std::vector<std::string> out(1);
        bool quoted = false;
        for (size_t i = 0; i < row.size(); ++i) {
            if (row[i] == '"' && quoted && i + 1 < row.size() && row[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (row[i] == '"') {
                quoted = !quoted;
            } else if (row[i] == ',' && !quoted) {
                out.emplace_back();
            } else {
                out.back() += row[i];
            }
        }
        return out;
    };
    std::set<std::string> measures;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields(rows[i]);
        ASSERT_EQ(f.size(), 14u) << rows[i];
        // Column 5 holds the options as JSON, full of commas and quotes, so it parses back only if
        // the row was quoted properly.
        EXPECT_EQ(nlohmann::json::parse(f[5]), g["options"]);
        measures.insert(f[6]);
    }
    // The sets must be equal, so a measure that disappears fails as well as a new one.
    EXPECT_EQ(measures, (std::set<std::string>{"stall_share", "win_share", "rating", "ahead_share", "rounds_quartile1",
                                               "rounds_median", "rounds_quartile3", "turns_quartile1", "turns_median",
                                               "turns_quartile3"}))
        << "a new measure belongs in docs/lab.md";
}

// The most memory the report took for a file of `games` games, in KiB.
long REPORT_MEMORY(const std::string& file) {
    // wait4 reports the use of this one child. The total that getrusage keeps for all children
    // holds the greatest of them, so an earlier and larger one would hide the child measured here.
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(VELMORIA_LAB_PROGRAM, VELMORIA_LAB_PROGRAM, "report", file.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without flushing the buffers copied from the
        // test process or running its exit handlers; 127 then makes the caller get -1.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
// Asked in a branch of its own, because a compiler without __has_feature could not parse the call.
constexpr bool ADDRESS_SANITIZER = __has_feature(address_sanitizer);
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

TEST_F(LAB_PROGRAM, ReportMemoryDoesNotGrowWithTheGamesBeyondASmallEntryEach) {
    // The sanitizer keeps what is freed for a while, and so grows with the work done.
    if (ADDRESS_SANITIZER) GTEST_SKIP() << "memory is measured without the address sanitizer";
    ASSERT_EQ(LAB("play " + SMALL + "--random-styles --games 20 --jobs 2 --round-limit 40 --out " + Q("r.jsonl")), 0)
        << ERRORS();
    const std::vector<std::string> lines = LINES(READ(PATH("r.jsonl")));
    // Games of their own: the lines of the run again and again under other numbers and seeds.
    auto write = [&](const std::string& name, int games) {
        std::ofstream out(PATH(name));
        for (int g = 0; g < games; ++g) {
            std::string line = lines[static_cast<size_t>(g) % lines.size()];
            const size_t seed = line.find("\"seed\":") + 7;
            line.replace(seed, line.find(',', seed) - seed, std::to_string(g));
            out << line << '\n';
        }
    };
    write("small.jsonl", 2000);
    write("large.jsonl", 20000);
    const long small = REPORT_MEMORY(PATH("small.jsonl")), large = REPORT_MEMORY(PATH("large.jsonl"));
    ASSERT_GT(small, 0);
    ASSERT_GT(large, 0);
    // 18,000 games more: a few hundred KiB for the entries that find repeated
    // games. Holding the games took some 1.7 KiB each, 30 MiB in all.
    EXPECT_LT(large - small, 3 * 1024) << small << " KiB for 2,000 games, " << large << " KiB for 20,000";
}

TEST_F(LAB_PROGRAM, RotatedDesignPlaysEverySeedInEverySeating) {
    const std::string play = "play --players 3 --win 20 --round-limit 60 --jobs 2 --design rotate --style 1=1,1,1,1 "
                             "--style 2=2,2,2,2 --style 3=3,3,3,3 ";
    // Four games would leave the second seed with one of its three seatings, so the run is refused
    // before it starts.
    EXPECT_EQ(LAB(play + "--games 4"), 2);
    EXPECT_NE(ERRORS().find("--design rotate plays each seed 3 times: --games takes a multiple of 3"), std::string::npos)
        << ERRORS();
    ASSERT_EQ(LAB(play + "--games 6 --out " + Q("rot.jsonl")), 0) << ERRORS();
    const std::vector<std::string> lines = LINES(READ(PATH("rot.jsonl")));
    ASSERT_EQ(lines.size(), 6u);
    for (size_t g = 0; g < 6; ++g) {
        EXPECT_EQ(SEED_OF(lines[g]), MIX_SEED(static_cast<uint32_t>(1 + g / 3))) << lines[g];
        EXPECT_NE(lines[g].find("\"rotation\":" + std::to_string(g % 3) + ","), std::string::npos) << lines[g];
        const int first = static_cast<int>(g % 3) + 1;
        // Builds the first seat's style from one digit: "2222" becomes "2,222", then "2,2,22",
        // then "2,2,2,2". Rotation r brings the style of seat r + 1 to seat 1, so game 1 must
        // start with style 2.
        EXPECT_NE(lines[g].find("\"styles\":[[" + std::string(4, static_cast<char>('0' + first)).insert(1, ",").insert(3, ",").insert(5, ",")),
                  std::string::npos)
            << lines[g];
    }
    // Every style played every seat once a seed: six times each; all meet in every game.
    ASSERT_EQ(LAB("report --json " + Q("rot.jsonl")), 0) << ERRORS();
    const nlohmann::json g = nlohmann::json::parse(READ(PATH("out.txt")))["groups"][0];
    ASSERT_EQ(g["styles"].size(), 3u);
    for (const auto& s : g["styles"]) EXPECT_EQ(s["all"]["n"], 6) << s;
    // Three styles give 3 * 2 = 6 ordered pairs. A pair meets once in each of the 6 games, and a
    // game in which the two are tied is not counted, so n may be less than 6.
    ASSERT_EQ(g["head_to_head"].size(), 6u);
    for (const auto& h : g["head_to_head"]) EXPECT_LE(h["ahead"]["n"], 6) << h;
}

// The challenger is a style that the designs seat as they seat the others:
// rotated, it plays the seat its characteristics would have taken, and the
// game is the one a single game with it in that seat plays. The report counts
// it as a style of its own and leaves its unused characteristics out.
TEST_F(LAB_PROGRAM, RotatedAndPairedDesignsMoveTheChallengerWithItsSeat) {
    ASSERT_EQ(LAB("play --players 3 --win 20 --round-limit 300 --jobs 3 --design rotate --random-styles "
                  "--style 1=challenger --style 2=2,2,2,2 --games 6 --out " + Q("rot.jsonl")),
              0)
        << ERRORS();
    const std::vector<std::string> lines = LINES(READ(PATH("rot.jsonl")));
    ASSERT_EQ(lines.size(), 6u);
    for (size_t g = 0; g < 6; ++g) {
        const nlohmann::json j = nlohmann::json::parse(lines[g]);
        EXPECT_EQ(j["options"]["challengers"], nlohmann::json::array({1})) << lines[g];
        // Rotation 0 leaves the challenger in seat 1, rotation 1 takes it to seat 3 and rotation 2
        // to seat 2. The options above keep naming seat 1, so all the lines still belong to one
        // group.
        EXPECT_EQ(j["challengers"], nlohmann::json::array({(3 - g % 3) % 3 + 1})) << lines[g];
    }
    // Rotation 1 of the first seed: the challenger in seat 3, 2,2,2,2 in seat 1.
    const nlohmann::json rotated = nlohmann::json::parse(lines[1]);
    ASSERT_EQ(LAB("play --players 3 --win 20 --round-limit 300 --jobs 1 --random-styles --seeds consecutive "
                  "--first-seed " + std::to_string(SEED_OF(lines[1])) + " --style 3=challenger --style 1=2,2,2,2 "
                  "--style 2=" + STYLE_TEXT(rotated["styles"][1].get<LAB_STYLE>())),
              0)
        << ERRORS();
    const nlohmann::json single = nlohmann::json::parse(READ(PATH("out.txt")));
    // Only what happened in the game is compared; the options of the two lines differ by design.
    for (const char* key : {"winner", "turns", "eliminated", "regions", "armies", "challengers"})
        EXPECT_EQ(single[key], rotated[key]) << key;

    ASSERT_EQ(LAB("report --json " + Q("rot.jsonl")), 0) << ERRORS();
    const nlohmann::json g = nlohmann::json::parse(READ(PATH("out.txt")))["groups"][0];
    ASSERT_TRUE(g.contains("challenger")) << g;
    EXPECT_EQ(g["challenger"]["style"], "challenger");
    EXPECT_EQ(g["challenger"]["all"]["n"], 6);
    EXPECT_FALSE(g["challenger"]["rating"].is_null());
    EXPECT_EQ(std::count_if(g["styles"].begin(), g["styles"].end(),
                            [](const nlohmann::json& s) { return s["style"] == "challenger"; }),
              1);
    for (const auto& c : g["characteristics"]) {
        int64_t players = 0;
        for (const auto& v : c["values"]) players += v["all"]["n"].get<int64_t>();
        EXPECT_EQ(players, 12) << "two players of the four styles in each of six games: " << c;
    }

    // Head to head, the challenger takes seat 1 and then seat 2 of each seed.
    ASSERT_EQ(LAB("versus challenger 2,1,1,1 --round-limit 300 --max-games 40 --jobs 2 --out " + Q("v.jsonl")), 0)
        << ERRORS();
    EXPECT_EQ(READ(PATH("out.txt")).rfind("A challenger against B 2,1,1,1, 2 players", 0), 0u) << READ(PATH("out.txt"));
    const std::vector<std::string> paired = LINES(READ(PATH("v.jsonl")));
    ASSERT_GE(paired.size(), 2u);
    // Games come in pairs on one seed: in the even ones the challenger has seat 1, in the odd ones
    // seat 2.
    for (size_t i = 0; i < paired.size(); ++i)
        EXPECT_NE(paired[i].find(i % 2 == 0 ? "]],\"challengers\":[1]," : "]],\"challengers\":[2],"),
                  std::string::npos)
            << paired[i];
    EXPECT_EQ(LAB("versus challenger 2,1,1,1 --tune nonsense=1"), 2);
    EXPECT_NE(ERRORS().find("--tune knows no weight nonsense"), std::string::npos) << ERRORS();
}

TEST_F(LAB_PROGRAM, VersusPairsTheSeedsAndStopsWhereItsTestDecides) {
    const std::string versus = "versus 2,1,1,1 3,1,1,1 --round-limit 300 --max-games 400 ";
    ASSERT_EQ(LAB(versus + "--jobs 3 --out " + Q("v.jsonl")), 0) << ERRORS();
    const std::string out = READ(PATH("out.txt"));
    const size_t at = out.find("verdict: ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string verdict = out.substr(at);
    // With alpha and beta at 5% the bounds are the logarithms of 0.95 / 0.05 = 19 and of its
    // inverse, 2.944 and -2.944.
    EXPECT_NE(out.find("alpha 5%, beta 5%; stops at a log-likelihood ratio of -2.944 or 2.944"), std::string::npos) << out;
    // The search starts at the verdict, so an " after " earlier in the output is not taken; the
    // word and its two spaces are 7 characters.
    const long games = std::stol(verdict.substr(verdict.find(" after ") + 7));
    const std::vector<std::string> lines = LINES(READ(PATH("v.jsonl")));
    // Three jobs may have games under way when the test reaches its decision; those must not
    // appear in the file, or its length would depend on the number of jobs.
    ASSERT_EQ(static_cast<long>(lines.size()), games) << "the lines of the games weighed, no more";
    ASSERT_EQ(games % 2, 0);
    for (size_t g = 0; g + 1 < lines.size(); g += 2) {
        EXPECT_EQ(SEED_OF(lines[g]), SEED_OF(lines[g + 1]));
        EXPECT_NE(lines[g].find("\"styles\":[[2,1,1,1],[3,1,1,1]]"), std::string::npos) << lines[g];
        EXPECT_NE(lines[g + 1].find("\"styles\":[[3,1,1,1],[2,1,1,1]]"), std::string::npos) << lines[g + 1];
    }
    // The verdict, and the games it took, do not depend on the jobs.
    ASSERT_EQ(LAB(versus + "--jobs 1"), 0) << ERRORS();
    // The whole output is compared, so the verdict, its numbers and the count of games are all the
    // same with one job as with three.
    EXPECT_EQ(READ(PATH("out.txt")), out);
    EXPECT_EQ(LAB("versus 2,1,1,1 5,1,1,1"), 2);
    EXPECT_NE(ERRORS().find("velmoria-lab: versus B: --style values run from 1 to 4"), std::string::npos) << ERRORS();
    // Its numbers are read as every number of the command line is, within their bounds.
    for (const std::string option : {"--delta", "--alpha", "--beta", "--max-games", "--first-seed"})
        for (const std::string value : {"0x10", "+5", "1e3", "''", "99999999999999999999"}) {
            SCOPED_TRACE(option + " " + value);
            EXPECT_EQ(LAB("versus 1,1,1,1 2,2,2,2 " + option + " " + value), 2);
            EXPECT_EQ(ERRORS().rfind("velmoria-lab: " + option, 0), 0u) << ERRORS();
        }
    // These are proper numbers outside what each option allows, unlike the ones above, which
    // cannot be read as numbers.
    for (const std::string args : {"--delta 50", "--alpha 0", "--beta 50", "--max-games 3", "--players 11"}) {
        EXPECT_EQ(LAB("versus 1,1,1,1 2,2,2,2 " + args), 2) << args;
        EXPECT_EQ(LINES(ERRORS()).size(), 1u) << args << ": " << ERRORS();
    }
}

TEST_F(LAB_PROGRAM, ParallelScriptShowsProgressOnATerminal) {
    const std::string command = "cd '" VELMORIA_RUN_DIR "' && LAB='" VELMORIA_LAB_PROGRAM "' script -q -e -c \"bash '"
                                VELMORIA_SOURCE_DIR "/scripts/lab-parallel.sh' " + Q("shards") + " 2 " + SMALL +
                                "--games 6 --round-limit 200\" /dev/null >" + Q("terminal.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << READ(PATH("terminal.txt"));
    // One count for both shards together: it runs to 6 of 6, not to 3 of 3 for each.
    EXPECT_NE(READ(PATH("terminal.txt")).find("\r6/6 games  "), std::string::npos) << READ(PATH("terminal.txt"));
}

}  // namespace
