// velmoria-world as its users run it: dump and build give world files back
// byte for byte, and a world text with faults gets every fault named with its
// line, and nothing written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_calls.h"
#include "tests/support/help_options.h"
#include "tests/support/scratch_dir.h"

namespace {

// What one run of the tool left behind. STATUS is the exit code the shell handed back, or -1 when
// the shell itself did not end by exiting; OUT and ERR are all that went to the two streams, kept
// apart so that a test can ask for an empty ERR.
struct TOOL_RUN {
    int STATUS;
    std::string OUT, ERR;
};

// Copies by the byte count, not up to a terminator, so control bytes and zero bytes in a file stay
// in the string.
std::string READ_TEXT(const std::string& name) {
    const std::vector<uint8_t> bytes = READ_BYTES(name);
    return std::string(bytes.begin(), bytes.end());
}

// The string's length decides what is written, so a text with a zero byte inside, as in the
// "Ga\0mma" case, reaches the disk whole.
void WRITE_TEXT(const std::string& name, const std::string& text) {
    WRITE_BYTES(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Runs the tool in the current (scratch) directory; `shell` goes before it.
TOOL_RUN RUN_TOOL(const std::string& arguments, const std::string& shell = "") {
    // The tool's path is a string literal joined in by the preprocessor and put in single quotes.
    // The arguments go to the shell unquoted, so callers quote paths and empty values themselves.
    // The redirections bind to the tool's command alone, so a `shell` prefix has to end its own
    // command, as "ulimit ...; " does. Each run overwrites tool.out and tool.err of the run
    // before.
    const std::string command = shell + "'" VELMORIA_WORLD_TOOL "' " + arguments + " >tool.out 2>tool.err";
    const int raw = std::system(command.c_str());
    // system() gives a wait status, not an exit code, so it is unpacked first. The two files are
    // read only after the shell has ended, when they are complete.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, READ_TEXT("tool.out"), READ_TEXT("tool.err")};
}

// Splits at newlines and drops them. A newline at the end starts no further line: "a\nb\n" and
// "a\nb" both give two lines, and an empty text gives none, so the size of the result is the
// number of lines printed.
std::vector<std::string> LINES_OF(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Steps over the newline. After an unended last line this is size + 1, which ends the loop
        // as well.
        start = end + 1;
    }
    return lines;
}

class WorldTool : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so each test gets its own scratch directory
    // and can use short relative names without meeting another test's files.
    SCRATCH_DIR scratch;
};

// Goes the full way round for each world: file to text by dump, text to file by build, then a
// comparison of the bytes. A field that dump leaves out or build writes differently shows up as a
// difference, even where both programs would agree on the meaning.
TEST_F(WorldTool, ShippedWorldsRoundTripThroughTheirTextByteForByte) {
    for (const std::string name : {"world90", "shards", "isles"}) {
        SCOPED_TRACE(name);
        const std::string original = std::string(VELMORIA_RUN_DIR) + "/" + name + ".wld";
        const TOOL_RUN dump = RUN_TOOL("dump '" + original + "'");
        ASSERT_EQ(dump.STATUS, 0) << dump.ERR;
        EXPECT_EQ(dump.ERR, "") << "the text carries the whole file";
        WRITE_TEXT("dumped.txt", dump.OUT);
        std::filesystem::create_directory("out");
        // --force is needed because the text bears the name and map file name of a world that
        // ships with the game, which a plain build refuses.
        const TOOL_RUN build = RUN_TOOL("build --world-only --force dumped.txt --out out");
        ASSERT_EQ(build.STATUS, 0) << build.ERR;
        // The built file takes its name from the text's "map:" line, not from dumped.txt: "map:
        // world90.map" gives world90.wld.
        EXPECT_EQ(READ_BYTES("out/" + name + ".wld"), READ_BYTES(original));
        EXPECT_FALSE(std::filesystem::exists("out/" + name + ".map")) << "--world-only draws no picture";
        // Clears the folder so that create_directory makes it anew for the next world and no
        // earlier file can satisfy the checks.
        std::filesystem::remove_all("out");
    }
    const std::string text = RUN_TOOL("dump '" VELMORIA_RUN_DIR "/world90.wld'").OUT;
    EXPECT_NE(text.find("world: World 1990\nmap: world90.map\n"), std::string::npos) << text;
    // Pins the order of the keys in a region and the joining of its links by comma and space,
    // which a round trip alone would not notice if dump and build changed together.
    EXPECT_NE(text.find("region: Greenland\nin: North America\nat: 152 85\nsecond: 158 49\n"
                        "links: NW Territory, Ontario, Quebec, Iceland\n"),
              std::string::npos);
}

// Bytes that have no place in the text are reported, not refused: the dump still succeeds and
// prints its text, and the note on the error stream names what would be lost in building it again.
TEST_F(WorldTool, DumpSaysWhatItsTextCannotCarry) {
    std::vector<uint8_t> world = READ_BYTES(VELMORIA_RUN_DIR "/world90.wld");
    // Region names start at 1504 with a length byte: 1 steps over that byte and 6 over the letters
    // of "Alaska", so offset 1511 lies in the name's field but past its end.
    world[1504 + 1 + 6] = 'x';  // filler after "Alaska"
    world.push_back(0);         // a byte after the record
    WRITE_BYTES("odd.wld", world);
    const TOOL_RUN dump = RUN_TOOL("dump odd.wld");
    EXPECT_EQ(dump.STATUS, 0);
    EXPECT_NE(dump.ERR.find("note: odd.wld holds bytes its text does not carry"), std::string::npos) << dump.ERR;
    EXPECT_NE(dump.ERR.find("the 1 bytes after the world record"), std::string::npos) << dump.ERR;
    EXPECT_NE(dump.OUT.find("region: Alaska\n"), std::string::npos);
}

TEST_F(WorldTool, BadFilesAndArgumentsGetOneLineAndAFailure) {
    // Thirteen characters, the 13 bytes that the first message below counts.
    WRITE_TEXT("short.wld", "far too short");
    struct CASE {
        std::string ARGUMENTS, MESSAGE;
    };
    for (const CASE& c : std::vector<CASE>{
             {"dump short.wld", "velmoria-world: short.wld is no world file: it holds 13 bytes, a world takes 2528\n"},
             {"dump missing.wld", "velmoria-world: cannot read missing.wld: No such file or directory\n"},
             {"build missing.txt", "velmoria-world: cannot read missing.txt: No such file or directory\n"},
             {"build .", "velmoria-world: cannot read .: it is a directory\n"},
         }) {
        SCOPED_TRACE(c.ARGUMENTS);
        const TOOL_RUN run = RUN_TOOL(c.ARGUMENTS);
        EXPECT_EQ(run.STATUS, 1);
        // Compares the whole error stream, so a second line or a missing newline fails too.
        EXPECT_EQ(run.ERR, c.MESSAGE);
    }
    EXPECT_FALSE(std::filesystem::exists("missing.wld")) << "a dump never creates the file it reads";
    // The file exists so that "build a.txt --frobnicate" can fail on its option only. It is no
    // complete world, having no map line and no regions, yet the --out cases below expect the
    // folder's message alone: the folder is looked at before the text's faults are told.
    WRITE_TEXT("a.txt", "world: A\n");
    for (const std::string bad : {"", "frobnicate", "build", "build a.txt --frobnicate", "dump"}) {
        SCOPED_TRACE(bad);
        const TOOL_RUN run = RUN_TOOL(bad);
        EXPECT_EQ(run.STATUS, 1);
        EXPECT_EQ(LINES_OF(run.ERR).size(), 1u) << run.ERR;
        // The hint marks a mistake in the command line. The file errors above, compared whole, do
        // not carry it.
        EXPECT_NE(run.ERR.find("(try --help)"), std::string::npos) << run.ERR;
    }
    for (const CASE& c : std::vector<CASE>{
             {"build a.txt --out nowhere", "velmoria-world: cannot write into nowhere: no such folder\n"},
             {"build a.txt --out a.txt", "velmoria-world: cannot write into a.txt: it is not a folder\n"},
         }) {
        SCOPED_TRACE(c.ARGUMENTS);
        const TOOL_RUN run = RUN_TOOL(c.ARGUMENTS);
        EXPECT_EQ(run.STATUS, 1);
        EXPECT_EQ(run.ERR, c.MESSAGE);
    }
    const TOOL_RUN help = RUN_TOOL("--help");
    EXPECT_EQ(help.STATUS, 0);
    EXPECT_NE(help.OUT.find("docs/making-worlds.md in Velmoria's source"), std::string::npos) << help.OUT;
    EXPECT_NE(help.OUT.find("build"), std::string::npos);
    EXPECT_NE(help.OUT.find("dump"), std::string::npos);
    // Only check takes numbers, read in decimal as the other programs' numbers
    // are (app/number_option.h).
    for (const std::string command : {"build", "dump"})
        EXPECT_EQ(NUMERIC_OPTIONS_IN_HELP(RUN_TOOL(command + " --help").OUT), std::set<std::string>{}) << command;
    // The set is compared whole, so a new numeric option of check fails here until it is listed,
    // and then belongs in the loop below too.
    EXPECT_EQ(NUMERIC_OPTIONS_IN_HELP(RUN_TOOL("check --help").OUT),
              (std::set<std::string>{"--games", "--round-limit"}));
    struct NUMBER {
        std::string TEXT;
        bool TAKEN;
    };
    // Tries each spelling with each option, twelve runs in all. Of the six only "02" is taken, as
    // a plain 2; hexadecimal, a sign, an exponent, zero and an empty value are refused.
    for (const std::string option : {"--games", "--round-limit"})
        for (const NUMBER& n : std::vector<NUMBER>{
                 {"02", true}, {"0x2", false}, {"+2", false}, {"2e0", false}, {"0", false}, {"", false}}) {
            SCOPED_TRACE(option + " '" + n.TEXT + "'");
            // The option not under test gets a sound value, so a refusal can come only from the
            // one that is.
            const std::string other = option == "--games" ? " --round-limit 20" : " --games 1";
            // The quotes around the number let the empty case reach the tool as an empty argument.
            // Without them the shell would drop it, and the option would take the next word for
            // its value.
            const TOOL_RUN run = RUN_TOOL("check shards.wld " + option + " '" + n.TEXT + "'" + other);
            EXPECT_EQ(run.STATUS, n.TAKEN ? 0 : 1) << run.ERR;
        }
    // The leading zeros must not switch to octal: "010" has to come back as round 10, not 8.
    EXPECT_NE(RUN_TOOL("check shards.wld --games 02 --round-limit 010").OUT.find(
                  "2 games at each number of players, characteristics drawn from each game's seed, a game still "
                  "going after round 10 stalled"),
              std::string::npos);
}

TEST_F(WorldTool, EndlessAndOversizedInputsGetOneLineAndAFailure) {
    // 4 << 20 is 4194304, the limit itself, and the newline makes the file one byte too long. As
    // it is all one comment line, nothing but its size can be at fault.
    WRITE_TEXT("huge.txt", std::string(4 << 20, '#') + "\n");
    // Where a sanitizer does not need the whole address space, a bound on it
    // turns a read that would go on until the memory runs out into a quick abort.
#ifdef __SANITIZE_ADDRESS__
    const std::string bounded;
#else
    // ulimit -v counts in KiB, so this is about 2 GB. It holds for the shell that system() starts
    // and for its children, so neither the test program nor later runs are bound by it.
    const std::string bounded = "ulimit -v 2000000; ";
#endif
    struct CASE {
        std::string ARGUMENTS, MESSAGE;
    };
    // The same device gets two answers. dump wants a regular file and refuses by kind, while build
    // reads what it is given and stops once the limit is passed.
    for (const CASE& c : std::vector<CASE>{
             {"dump /dev/zero", "velmoria-world: cannot read /dev/zero: it is not a regular file\n"},
             {"build /dev/zero", "velmoria-world: cannot read /dev/zero: it holds more than 4194304 bytes\n"},
             {"build huge.txt", "velmoria-world: cannot read huge.txt: it holds more than 4194304 bytes\n"},
         }) {
        SCOPED_TRACE(c.ARGUMENTS);
        const TOOL_RUN run = RUN_TOOL(c.ARGUMENTS, bounded);
        EXPECT_EQ(run.STATUS, 1);
        EXPECT_EQ(run.ERR, c.MESSAGE);
    }
}

// A sound little world: two continents, three regions, no coasts.
const std::string SMALL_WORLD =
    "world: Test World\n"       // 1
    "map: test.map\n"           // 2
    "continent: North\n"        // 3
    "bonus: 2\n"                // 4
    "continent: South\n"        // 5
    "bonus: 1\n"                // 6
    "region: Alpha\n"           // 7
    "in: North\n"               // 8
    "at: 100 100\n"             // 9
    "links: Beta\n"             // 10
    "region: Beta\n"            // 11
    "in: North\n"               // 12
    "at: 160 100\n"             // 13
    "links: Alpha, Gamma\n"     // 14
    "region: Gamma\n"           // 15
    "in: South\n"               // 16
    "at: 160 200\n"             // 17
    "links: Beta\n";            // 18

// Returns the text with the first occurrence of `from` replaced. "links: Beta" stands in
// SMALL_WORLD under both Alpha and Gamma, so a change to Gamma's needs a longer pattern such as
// "at: 160 200\nlinks: Beta".
std::string CHANGED(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // A pattern that no longer matches fails the calling test instead of letting it run on an
    // unchanged text. The check below is still needed, as EXPECT does not return and replace()
    // throws when given npos.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A plain name that is no file here is a shipped world's, as in the game's setup form.
TEST_F(WorldTool, DumpFindsAShippedWorldAsTheGameDoes) {
    // The scratch directory is still without a world90.wld, so only the search among the shipped
    // worlds can find it.
    const TOOL_RUN shipped = RUN_TOOL("dump world90.wld");
    ASSERT_EQ(shipped.STATUS, 0) << shipped.ERR;
    EXPECT_NE(shipped.OUT.find("world: World 1990\n"), std::string::npos);
    EXPECT_EQ(RUN_TOOL("dump SHARDS.WLD").STATUS, 0) << "any case, as the game takes it";
    // A file of that name here is the one dumped.
    WRITE_TEXT("small.txt", SMALL_WORLD);
    ASSERT_EQ(RUN_TOOL("build small.txt").STATUS, 0);
    // The build named its file test.wld after the map line. Renamed, it has a shipped world's file
    // name but its own world name inside, so the dump's first line tells which of the two was
    // read.
    std::filesystem::rename("test.wld", "world90.wld");
    EXPECT_NE(RUN_TOOL("dump world90.wld").OUT.find("world: Test World\n"), std::string::npos);
    EXPECT_EQ(RUN_TOOL("dump ./nowhere/world90.wld").STATUS, 1) << "a path is taken as it stands";
}

// Without --out the two files go into the folder of the text, here worlds/, while the --png path
// is taken from the current directory.
TEST_F(WorldTool, TheSmallWorldBuildsBesideItsText) {
    std::filesystem::create_directory("worlds");
    WRITE_TEXT("worlds/small.txt", SMALL_WORLD);
    const TOOL_RUN run = RUN_TOOL("build worlds/small.txt --png preview.png");
    ASSERT_EQ(run.STATUS, 0) << run.ERR;
    // A text without coasts is still a success: the note goes to the error stream, and the exit
    // code stays 0.
    EXPECT_EQ(run.ERR, "velmoria-world: note: worlds/small.txt has neither coasts nor a picture: the land is drawn "
                       "around the seed points\n");
    EXPECT_EQ(READ_BYTES("worlds/test.wld").size(), 2528u);
    EXPECT_FALSE(READ_BYTES("worlds/test.map").empty());
    const std::vector<uint8_t> png = READ_BYTES("preview.png");
    // Has to stop the test, as the next line reads bytes 1 to 3 without looking at the size.
    ASSERT_GT(png.size(), 8u);
    // A PNG file starts with the byte 0x89 and then these three letters.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

TEST_F(WorldTool, EveryFaultOfATextIsNamedWithItsLine) {
    // LINE counts from 1 in TEXT; 0 stands for a fault of the whole text, which is printed without
    // a line.
    struct CASE {
        std::string TEXT;
        int LINE;
        std::string MESSAGE;
    };
    // Alpha's own link to Beta and eight more make nine, one past what fits.
    const std::string eight_links = "links: Beta, B1, B2, B3, B4, B5, B6, B7, B8\n";
    // The pattern takes in "region: Beta" to make plain that it is Alpha's links line that
    // changes.
    std::string many = CHANGED(SMALL_WORLD, "links: Beta\nregion: Beta", eight_links + "region: Beta");
    // Each added region links back to Alpha and lies inside the map area (x from 60 to 480, y
    // 280), so the number of Alpha's links is wrong and not their direction or a seed point.
    for (int i = 1; i <= 8; ++i)
        many += "region: B" + std::to_string(i) + "\nin: South\nat: " + std::to_string(60 * i) + " 280\nlinks: Alpha\n";
    const std::vector<CASE> cases = {
        {CHANGED(SMALL_WORLD, "in: South", "in: Sout"), 16, "unknown continent \"Sout\""},
        {CHANGED(SMALL_WORLD, "links: Alpha, Gamma", "links: Alpha, Gamma, Delta"), 14,
         "a link to \"Delta\", which is no region"},
        {CHANGED(SMALL_WORLD, "links: Alpha, Gamma", "links: Gamma"), 10,
         "the link to \"Beta\" goes one way only: \"Beta\" (line 11) does not link back"},
        {CHANGED(SMALL_WORLD, "links: Alpha, Gamma", "links: Alpha, Gamma, Alpha"), 14,
         "the link to \"Alpha\" is listed twice"},
        {CHANGED(SMALL_WORLD, "links: Alpha, Gamma", "links: Alpha, Gamma, Beta"), 14,
         "the region \"Beta\" links to itself"},
        {many, 10, "the region \"Alpha\" has 9 links; at most 8 fit"},
        {SMALL_WORLD + "continent: Empty\nbonus: 1\n", 19, "the continent \"Empty\" has no region"},
        {CHANGED(SMALL_WORLD, "region: Gamma", "region: Gamma Ray Burster"), 15,
         "the region name \"Gamma Ray Burster\" has 17 characters; its field holds at most 15"},
        {CHANGED(SMALL_WORLD, "continent: South", "continent: The Deep Southlands"), 5,
         "the continent name \"The Deep Southlands\" has 19 characters; its field holds at most 13"},
        {CHANGED(SMALL_WORLD, "at: 160 200", "at: 160 301"), 17,
         "the seed point (160, 301) lies outside the map area (x 0..639, y 30..300)"},
        {CHANGED(SMALL_WORLD, "at: 160 200", "at: 640 200"), 17,
         "the seed point (640, 200) lies outside the map area (x 0..639, y 30..300)"},
        {CHANGED(SMALL_WORLD, "at: 160 200", "at: 160"), 17,
         "\"at:\" takes a point, two whole numbers x and y, as in \"at: 120 85\""},
        {CHANGED(SMALL_WORLD, "map: test.map", "map: ../../etc/test.map"), 2,
         "the map file name \"../../etc/test.map\" must be 1 to 8 letters or digits"},
        {CHANGED(SMALL_WORLD, "bonus: 1", "bonus: 300"), 6, "the bonus must be a whole number from 0 to 255"},
        {CHANGED(SMALL_WORLD, "in: North\nat: 100 100", "in: North\nlocation: 100 100"), 9,
         "unknown key \"location\""},
        {CHANGED(SMALL_WORLD, "region: Alpha\n", "region: Alpha\nAlpha is the first\n"), 8,
         "expected a key, a colon and a value"},
        {CHANGED(SMALL_WORLD, "region: Gamma", "region: Alpha"), 15, "a region called \"Alpha\" is already on line 7"},
        {CHANGED(SMALL_WORLD, "world: Test World\n", ""), 0, "no \"world:\" line gives the world's name"},
        {CHANGED(SMALL_WORLD, "region: Gamma", "region: Gamma ♪"), 15,
         "the name \"Gamma ♪\" holds ♪, which the game's screens cannot show"},
        {CHANGED(SMALL_WORLD, "region: Gamma", std::string("region: Ga\0mma", 14)), 15,
         "the name \"Ga\\x00mma\" holds the control byte 0x00, which no name may hold"},
        {CHANGED(SMALL_WORLD, "region: Gamma", "region: Ga\x1bmma"), 15,
         "the name \"Ga\\x1Bmma\" holds the control byte 0x1B, which no name may hold"},
        {CHANGED(SMALL_WORLD, "region: Gamma", "region: \"Ga\tmma\""), 15,
         "the name \"Ga\\x09mma\" holds the control byte 0x09, which no name may hold"},
        {CHANGED(SMALL_WORLD, "continent: South", "continent: Sou\x7Fth"), 5,
         "the name \"Sou\\x7Fth\" holds the control byte 0x7F, which no name may hold"},
        {CHANGED(SMALL_WORLD, "region: Gamma", "region: Gamma ✓"), 15,
         "the name \"Gamma ✓\" holds a character the game's character set (code page 437) lacks"},
        {SMALL_WORLD + "curve: 60 60, 200 60\n", 19, "a curve needs at least three points"},
        {SMALL_WORLD + "curve: 60 60, 200 60, 200 700\n", 19,
         "the curve point (200, 700) lies outside the map area (x 0..639, y 30..300)"},
        {SMALL_WORLD + "curve: 60 60, 200, 200 140\n", 19,
         "a curve is a list of points, each two whole numbers x and y, with commas between, as in \"curve: 10 40, "
         "90 35, 60 90\""},
        {"world: One\nmap: one.map\ncontinent: All\nbonus: 1\nregion: Only\nin: All\nat: 100 100\n", 0,
         "the world has one region; a game needs at least two"},
        // What the picture cannot hold names the regions.
        {CHANGED(SMALL_WORLD, "at: 160 100", "at: 120 104"), 7,
         "the map picture: no room for a figure of three digits (25 x 9 pixels) around the seed point (100, 100) of "
         "region 1 (Alpha)"},
        {CHANGED(CHANGED(SMALL_WORLD, "links: Beta\nregion: Beta", "links: Beta, Gamma\nregion: Beta"),
                 "at: 160 200\nlinks: Beta\n", "at: 260 100\nlinks: Beta, Alpha\n") +
             "coast: 60 60, 200 60, 200 140, 60 140\ncoast: 230 60, 300 60, 300 140, 230 140\n",
         7, "the map picture: the line across the sea between region 1 (Alpha) and region 3 (Gamma) runs into region 2 "
            "(Beta)"},
        {SMALL_WORLD + "coast: 60 60, 200 60, 200 140, 60 140\n", 15,
         "the map picture: the seed point (160, 200) of region 3 (Gamma) lies in the sea: no coast holds it"},
        {SMALL_WORLD + "coast: 60 60, 200 60, 200 140, 60 140\ncoast: 120 170, 200 170, 200 230, 120 230\n"
                       "coast: 400 100, 450 100, 450 150\n",
         21, "the map picture: the land of this coast holds no region's seed point"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.MESSAGE);
        WRITE_TEXT("case.txt", c.TEXT);
        // Neither --world-only nor --force is given, so the picture is drawn as well and its
        // faults can be reported.
        const TOOL_RUN run = RUN_TOOL("build case.txt");
        EXPECT_EQ(run.STATUS, 1);
        const std::string where = c.LINE > 0 ? "case.txt line " + std::to_string(c.LINE) + ": " : "case.txt: ";
        // Looks for the message anywhere in the output, as one change can bring more than one
        // fault; the tests after this one settle the order and the number.
        EXPECT_NE(run.ERR.find("velmoria-world: " + where + c.MESSAGE), std::string::npos) << run.ERR;
        // SMALL_WORLD's map line names test.map, so a build of a text that keeps it would leave
        // this file and test.map here.
        EXPECT_FALSE(std::filesystem::exists("test.wld")) << "nothing is written";
        EXPECT_FALSE(std::filesystem::exists("test.map"));
    }
}

TEST_F(WorldTool, ATerminalsCodesInATextOrANameAreShownEscaped) {
    // The name now holds ESC, which starts a terminal's control sequences, and BEL. Printed raw,
    // this sequence would clear the screen of whoever reads the message.
    std::string text = CHANGED(SMALL_WORLD, "region: Gamma", "region: Ga\x1b[2Jm\x07");
    text = CHANGED(text, "at: 100 100", "at: 100 100\n\x1b]0;owned\x07: 1");
    WRITE_TEXT("case.txt", text);
    // The same text under a file name with an escape code in it, as the name is printed at the
    // head of each message.
    WRITE_TEXT("t\x1b[1m.txt", text);
    struct CASE {
        std::string ARGUMENTS, SHOWN;
    };
    for (const CASE& c : std::vector<CASE>{
             {"build case.txt", "case.txt line 16: the name \"Ga\\x1B[2Jm\\x07\" holds"},
             {"build case.txt", "case.txt line 10: unknown key \"\\x1B]0;owned\\x07\""},
             {"build 't\x1b[1m.txt'", "velmoria-world: t\\x1B[1m.txt line 10: unknown key"},
             {"dump 'gone\x1b[2J.wld'", "velmoria-world: cannot read gone\\x1B[2J.wld: No such file or directory\n"},
         }) {
        SCOPED_TRACE(c.ARGUMENTS);
        const TOOL_RUN run = RUN_TOOL(c.ARGUMENTS);
        EXPECT_EQ(run.STATUS, 1);
        EXPECT_NE(run.ERR.find(c.SHOWN), std::string::npos) << run.ERR;
        // The escaped form being there does not prove that the raw one is absent, so the whole
        // stream is searched for ESC and BEL.
        EXPECT_EQ(run.ERR.find_first_of("\x1b\x07"), std::string::npos) << run.ERR;
    }
}

TEST_F(WorldTool, AllFaultsAreNamedInOneRunInTheOrderOfTheLines) {
    std::string text = CHANGED(SMALL_WORLD, "in: South", "in: Sout");
    text = CHANGED(text, "links: Alpha, Gamma", "links: Alpha, Gamma, Nowhere");
    text = CHANGED(text, "at: 100 100", "at: 700 100");
    WRITE_TEXT("case.txt", text);
    const TOOL_RUN run = RUN_TOOL("build case.txt");
    EXPECT_EQ(run.STATUS, 1);
    // Each fault takes one line of the output, so the number of lines is the number of faults.
    const std::vector<std::string> lines = LINES_OF(run.ERR);
    // The unknown continent leaves South without a region, which follows from
    // it and is not said.
    ASSERT_EQ(lines.size(), 3u) << run.ERR;
    // A find() that gives 0 means that the line starts with this text.
    EXPECT_EQ(lines[0].find("velmoria-world: case.txt line 9: "), 0u);
    EXPECT_EQ(lines[1].find("velmoria-world: case.txt line 14: "), 0u);
    EXPECT_EQ(lines[2], "velmoria-world: case.txt line 16: unknown continent \"Sout\"");
}

// A fault that leaves later lines without what they name is the one fault
// said: what follows from it is not, nor is a line missing that is there.
TEST_F(WorldTool, TheCauseIsSaidAndNotWhatFollowsFromIt) {
    // ONLY is all the output there may be, less the program's name and the newline.
    struct CASE {
        std::string TEXT, ONLY;
    };
    // One character more than the 255 that the world's name may have; its length is kept in a
    // single byte, the first of the file.
    const std::string long_world(256, 'W');
    // Where an overlong name is used elsewhere in the text, the use is changed along with it. The
    // name is then consistent, and a complaint about an unknown continent or region could only
    // come from the tool having dropped the overlong one.
    const std::vector<CASE> cases = {
        {CHANGED(SMALL_WORLD, "world: Test World", "world: " + long_world),
         "case.txt line 1: the world name \"" + long_world + "\" has 256 characters; its field holds at most 255"},
        {CHANGED(SMALL_WORLD, "world: Test World", "world: Test\x01World"),
         "case.txt line 1: the name \"Test\\x01World\" holds the control byte 0x01, which no name may hold"},
        {CHANGED(CHANGED(SMALL_WORLD, "continent: South", "continent: The Deep Southlands"), "in: South",
                 "in: The Deep Southlands"),
         "case.txt line 5: the continent name \"The Deep Southlands\" has 19 characters; its field holds at most 13"},
        {CHANGED(CHANGED(SMALL_WORLD, "region: Gamma", "region: Gamma Ray Burster"), "links: Alpha, Gamma",
                 "links: Alpha, Gamma Ray Burster"),
         "case.txt line 15: the region name \"Gamma Ray Burster\" has 17 characters; its field holds at most 15"},
        {CHANGED(SMALL_WORLD, "in: South", "in: Sout"), "case.txt line 16: unknown continent \"Sout\""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.ONLY);
        WRITE_TEXT("case.txt", c.TEXT);
        const TOOL_RUN run = RUN_TOOL("build case.txt");
        EXPECT_EQ(run.STATUS, 1);
        // Equality is what proves the point: a line such as "no \"world:\" line" after a bad world
        // name would make the output longer and fail.
        EXPECT_EQ(run.ERR, "velmoria-world: " + c.ONLY + "\n");
    }
    // What is wrong with the whole file comes after what is wrong on a line.
    WRITE_TEXT("case.txt", CHANGED(SMALL_WORLD, "world: Test World", "wrold: Test World"));
    // Here both faults are said. A misspelt key is not a world line with something wrong in it, so
    // the world's name is truly absent, unlike in the cases above.
    const TOOL_RUN run = RUN_TOOL("build case.txt");
    EXPECT_EQ(run.ERR, "velmoria-world: case.txt line 1: unknown key \"wrold\" (the keys are world, map, picture, "
                       "continent, bonus, region, in, at, second, links, colour, coast, curve)\n"
                       "velmoria-world: case.txt: no \"world:\" line gives the world's name\n");
}

// Four islands whose links cross: A to B and C to D. Where the lines meet, no
// one could tell which leads where, in mid-sea as at the map's edge.
std::string CROSSING(int ax, int bx, int cx, int dx) {
    std::string text = "world: Crossing\nmap: cross.map\ncontinent: Isles\nbonus: 1\n";
    // Appends a region whose seed point is the middle of its island: the coasts below are 40 wide
    // and 30 high, so the middle is 20 right of and 15 below the corner.
    const auto island = [&](const char* name, const char* link, int x, int y) {
        text += std::string("region: ") + name + "\nin: Isles\nat: " + std::to_string(x + 20) + " " +
                std::to_string(y + 15) + "\nlinks: " + link + "\n";
    };
    // The order of these calls numbers the regions 1 to 4, which the expected messages rely on. A
    // and C lie in the upper row, B and D in the lower.
    island("A", "B", ax, 60);
    island("B", "A", bx, 200);
    island("C", "D", cx, 60);
    island("D", "C", dx, 200);
    // The coasts of the upper row, each a rectangle given by its four corners; for x = 100 they
    // run from (100, 60) to (140, 90).
    for (int x : {ax, cx})
        text += "coast: " + std::to_string(x) + " 60, " + std::to_string(x + 40) + " 60, " + std::to_string(x + 40) +
                " 90, " + std::to_string(x) + " 90\n";
    // The same for the lower row, from y 200 to 230.
    for (int x : {bx, dx})
        text += "coast: " + std::to_string(x) + " 200, " + std::to_string(x + 40) + " 200, " +
                std::to_string(x + 40) + " 230, " + std::to_string(x) + " 230\n";
    return text;
}

TEST_F(WorldTool, LinesAcrossTheSeaThatMeetAreRefused) {
    struct CASE {
        std::string NAME, TEXT, MEET;
    };
    // In the first case the seed points join as (120, 75) to (320, 215) and (320, 75) to (120,
    // 215), which meet at (220, 145). In the second the islands span x 4 to 44 and 594 to 634,
    // just inside the map's width of 0 to 639.
    for (const CASE& c : std::vector<CASE>{
             {"in mid-sea", CROSSING(100, 300, 300, 100), "meets the line between region 1 (A) and region 2 (B)"},
             {"at the map's edge", CROSSING(4, 594, 594, 4),
              "meets the line between region 1 (A) and region 2 (B)"},
         }) {
        SCOPED_TRACE(c.NAME);
        WRITE_TEXT("cross.txt", c.TEXT);
        // A and B are joined to each other but not to C and D, which a plain build refuses.
        // --allow-unlinked takes that reason away, so only the meeting lines can make the build
        // fail.
        const TOOL_RUN run = RUN_TOOL("build cross.txt --allow-unlinked");
        EXPECT_EQ(run.STATUS, 1);
        EXPECT_NE(run.ERR.find(c.MEET), std::string::npos) << run.ERR;
        EXPECT_FALSE(std::filesystem::exists("cross.wld"));
    }
    // Apart, the same lines are sound.
    WRITE_TEXT("cross.txt", CROSSING(100, 300, 400, 590));
    // Now A to B runs from x 120 to 320 and C to D from 420 to 610, so the second line stays to
    // the right of the first at every height.
    const TOOL_RUN apart = RUN_TOOL("build cross.txt --allow-unlinked");
    EXPECT_EQ(apart.STATUS, 0) << apart.ERR;
}

// check plays the world beside World 1990 and warns where it plays worse.
TEST_F(WorldTool, CheckReportsStallsAndSeatsAndWarnsOfAWorldThatNeverEnds) {
    const TOOL_RUN shards = RUN_TOOL("check shards.wld --games 10 --round-limit 500");
    ASSERT_EQ(shards.STATUS, 0) << shards.ERR;
    const std::vector<std::string> lines = LINES_OF(shards.OUT);
    // Guards the fixed indexes below, which would otherwise read past the end of a short report.
    ASSERT_GE(lines.size(), 26u) << shards.OUT;
    EXPECT_EQ(lines[0].find("\"The Shattered Reaches\" ("), 0u) << lines[0];
    EXPECT_EQ(lines[2].find("players  stalled  95% interval   World 1990"), 0u) << lines[2];
    // The row for two players follows the heading at index 2, so a row's index is its number of
    // players plus one, from 3 up to 11.
    for (int players = 2; players <= 10; ++players)
        EXPECT_EQ(lines[1 + players].find(std::to_string(players) + " "), 0u) << lines[1 + players];
    EXPECT_EQ(lines[14].find("seat  won games  wins  rate    95% interval   fair share"), 0u) << lines[14];
    EXPECT_EQ(shards.OUT.find("warning: at"), std::string::npos) << shards.OUT;

    // Two lands that no link joins: no game can end.
    WRITE_TEXT("apart.txt", CHANGED(CHANGED(SMALL_WORLD, "links: Alpha, Gamma", "links: Alpha"),
                                    "at: 160 200\nlinks: Beta", "at: 160 200\nlinks:"));
    // Both ends of the link between Beta and Gamma are gone, so the build has to be told to accept
    // a world in two parts.
    ASSERT_EQ(RUN_TOOL("build apart.txt --allow-unlinked").STATUS, 0);
    // Only the round limit can stop these games, so they run to round 150 and count as stalled.
    const TOOL_RUN apart = RUN_TOOL("check test.wld --games 10 --round-limit 150");
    ASSERT_EQ(apart.STATUS, 0) << apart.ERR;
    // With ten games a share moves in steps of 10 percent: 100.0% is all ten and 10.0% a single
    // one. The exact figures hold only as long as a game's seed fixes its course, so a change in
    // play or in seeding can move them.
    EXPECT_NE(apart.OUT.find("warning: at 3 players 100.0% of the games stall, more than World 1990's 10.0%"),
              std::string::npos)
        << apart.OUT;
    const TOOL_RUN missing = RUN_TOOL("check nowhere.wld");
    EXPECT_EQ(missing.STATUS, 1);
    EXPECT_EQ(missing.ERR, "velmoria-world: cannot read the world file nowhere.wld\n");
}

TEST_F(WorldTool, ATextStartingWithAByteOrderMarkBuilds) {
    // The three bytes are the UTF-8 form of the mark. Left in place they would become part of the
    // first key, and "world" would not be recognised.
    WRITE_TEXT("bom.txt", "\xEF\xBB\xBF" + SMALL_WORLD);
    const TOOL_RUN run = RUN_TOOL("build bom.txt");
    ASSERT_EQ(run.STATUS, 0) << run.ERR;
    const std::vector<uint8_t> world = READ_BYTES("test.wld");
    ASSERT_EQ(world.size(), 2528u);
    // The name starts after its length byte, so the comparison takes world[0] characters from
    // offset 1 and leaves out the filler behind them.
    EXPECT_EQ(std::string(world.begin() + 1, world.begin() + 1 + world[0]), "Test World");
}

// A world file the game would refuse is not dumped, and the dump says which
// rule it breaks and where.
TEST_F(WorldTool, ARefusedDumpNamesTheRuleAndTheRegion) {
    // One byte to overwrite in a sound world, and the rule that this breaks.
    struct CASE {
        std::size_t OFFSET;
        uint8_t VALUE;
        std::string FAULT;
    };
    // Links are held as rows of eight bytes, one row to a region, from 1088 on: 3 * 8 steps over
    // three rows to region 4, whose first link becomes 2 instead of 1, so region 1's link to it is
    // no longer returned. Offset 932 is region 1's continent; the fault is told of region 2, the
    // first region that is then out of order.
    for (const CASE& c : std::vector<CASE>{
             {1036, 0, "region 1's edge flag says it has no link to another continent, and its links say otherwise"},
             {2516, 10, "continent 1 gives its size as 10 but has 9 regions"},
             {1088, 60, "region 1 links to region 60, which does not exist"},
             {1088 + 3 * 8, 2, "region 1 links to region 4, which does not link back"},
             {932, 2, "region 2 is in continent 1 but follows a region of continent 2: regions are numbered "
                      "continent by continent"},
         }) {
        SCOPED_TRACE(c.FAULT);
        // Read afresh for each case, so exactly one byte is wrong at a time.
        std::vector<uint8_t> world = READ_BYTES(VELMORIA_RUN_DIR "/world90.wld");
        world[c.OFFSET] = c.VALUE;
        WRITE_BYTES("bad.wld", world);
        const TOOL_RUN run = RUN_TOOL("dump bad.wld");
        EXPECT_EQ(run.STATUS, 1);
        EXPECT_EQ(run.ERR, "velmoria-world: bad.wld cannot be written as a world text: it breaks a rule the game's "
                           "worlds keep: " + c.FAULT + "\n");
    }
}

// A world is built beside the others; it may replace its own earlier build,
// but not another world's files, nor share a map file or name with another
// world there or with a shipped world, which the game finds as well.
TEST_F(WorldTool, AWorldThatWouldReplaceOrHideAnotherIsRefusedUnlessForced) {
    WRITE_TEXT("small.txt", SMALL_WORLD);
    ASSERT_EQ(RUN_TOOL("build small.txt").STATUS, 0);
    ASSERT_EQ(RUN_TOOL("build small.txt").STATUS, 0) << "a world replaces its own earlier build";
    // The ending that each refusal below shares.
    const std::string forced = ": give this world another name, or build with --force to replace it\n";
    struct CASE {
        std::string FROM, TO, MESSAGE;
    };
    // Covers the map file name and the world name, each against the shipped worlds and against the
    // world already in the folder. "SHARDS.map" shows that letter case does not make a file name
    // different. In the last two cases only one of the two lines changes, so either match alone is
    // enough for a refusal.
    for (const CASE& c : std::vector<CASE>{
             {"world: Test World\nmap: test.map", "world: Other\nmap: world90.map",
              "line 2: the map file name \"world90.map\" is that of \"World 1990\", which ships with the game"},
             {"world: Test World\nmap: test.map", "world: Other\nmap: SHARDS.map",
              "line 2: the map file name \"SHARDS.map\" is that of \"The Shattered Reaches\", which ships with the "
              "game"},
             {"world: Test World\nmap: test.map", "world: World 1990\nmap: other.map",
              "line 1: the name \"World 1990\" is that of \"World 1990\", which ships with the game"},
             {"world: Test World", "world: Another World",
              "line 2: the map file name \"test.map\" would replace the world \"Test World\" (./test.wld)"},
             {"map: test.map", "map: other.map", "line 1: the name \"Test World\" is already the name of the world in "
                                                 "./test.wld"},
         }) {
        SCOPED_TRACE(c.TO);
        WRITE_TEXT("case.txt", CHANGED(SMALL_WORLD, c.FROM, c.TO));
        // Taken before each run and compared after it, so a refusal that came only after writing
        // would be caught.
        const std::vector<uint8_t> before = READ_BYTES("test.wld");
        const TOOL_RUN run = RUN_TOOL("build case.txt");
        EXPECT_EQ(run.STATUS, 1);
        // MESSAGE starts with "line N:", so no colon follows the file name here.
        EXPECT_EQ(run.ERR, "velmoria-world: case.txt " + c.MESSAGE + forced);
        EXPECT_EQ(READ_BYTES("test.wld"), before);
        EXPECT_FALSE(std::filesystem::exists("world90.wld"));
        EXPECT_FALSE(std::filesystem::exists("other.wld"));
    }
    WRITE_TEXT("case.txt", CHANGED(SMALL_WORLD, "world: Test World\nmap: test.map", "world: Other\nmap: world90.map"));
    // The same text that was refused in the first case, now with --force.
    EXPECT_EQ(RUN_TOOL("build case.txt --force").STATUS, 0);
    EXPECT_TRUE(std::filesystem::exists("world90.map"));
}

TEST_F(WorldTool, AWorldInPartsThatNoLinkJoinsIsRefusedWithThePartsNamed) {
    // Cuts the link at both ends, as a link left on one side would be a one-way fault instead. The
    // second pattern begins at Gamma's seed point to get past Alpha's equal "links: Beta". An
    // empty "links:" is a region without links.
    const std::string apart = CHANGED(CHANGED(SMALL_WORLD, "links: Alpha, Gamma", "links: Alpha"),
                                      "at: 160 200\nlinks: Beta", "at: 160 200\nlinks:");
    WRITE_TEXT("apart.txt", apart);
    const TOOL_RUN run = RUN_TOOL("build apart.txt");
    EXPECT_EQ(run.STATUS, 1);
    EXPECT_EQ(run.ERR, "velmoria-world: apart.txt line 15: the world falls into 2 parts that no link joins, so no one "
                       "could conquer it (part 1: Alpha, Beta; part 2: Gamma): link them, or build with "
                       "--allow-unlinked\n");
    EXPECT_FALSE(std::filesystem::exists("test.wld"));
    EXPECT_EQ(RUN_TOOL("build apart.txt --allow-unlinked").STATUS, 0);
    EXPECT_TRUE(std::filesystem::exists("test.wld"));
}

TEST_F(WorldTool, QuotedNamesCommentsAndListsOverSeveralLinesReadBack) {
    // Puts the rules of the text side by side: a # inside quotes belongs to the name and one
    // outside starts a comment, keys may be in capitals, quotes keep spaces at the ends and
    // commas, and a list that ends in a comma goes on over an empty line.
    const std::string text =
        "# a comment line\n"
        "world: \"Odd, \\\"Names\\\" # here\"   # and a comment\n"
        "MAP: odd.map\n"
        "continent: Ünterland\n"
        "bonus: 0\n"
        "region: \" Spaced \"\n"
        "in: Ünterland\n"
        "at: 100 100\n"
        "links: \"One, Two\",\n"
        "\n"
        "       Three\n"
        "region: \"One, Two\"\n"
        "in: Ünterland\n"
        "at: 150 100\n"
        "links: \" Spaced \", Three\n"
        "region: Three\n"
        "in: Ünterland\n"
        "at: 125 140\n"
        "links: \" Spaced \", \"One, Two\"\n";
    WRITE_TEXT("odd.txt", text);
    ASSERT_EQ(RUN_TOOL("build odd.txt").STATUS, 0) << READ_TEXT("tool.err");
    const std::vector<uint8_t> world = READ_BYTES("odd.wld");
    ASSERT_EQ(world.size(), 2528u);
    // The escaped quotes come back as plain ones and the # inside them stays, while the comment
    // after the closing quote is gone.
    EXPECT_EQ(std::string(world.begin() + 1, world.begin() + 1 + world[0]), "Odd, \"Names\" # here");
    // Offset 2336 holds the length of the first continent's name and the next byte its first
    // character. 0x9A is Ü in that code page, one byte where the UTF-8 text has two.
    EXPECT_EQ(world[2336 + 1], 0x9A) << "the continent's name is in code page 437";
    EXPECT_EQ(std::string(world.begin() + 1505, world.begin() + 1505 + world[1504]), " Spaced ");
    // The dump quotes what needs it, and its text builds the same file again.
    const TOOL_RUN dump = RUN_TOOL("dump odd.wld");
    ASSERT_EQ(dump.STATUS, 0);
    EXPECT_EQ(dump.ERR, "");
    // The list that was spread over three lines comes back on one. "One, Two" has to keep its
    // quotes, or it would read as two regions.
    EXPECT_NE(dump.OUT.find("links: \"One, Two\", Three\n"), std::string::npos) << dump.OUT;
    // A folder of its own keeps the first odd.wld out of the second build's way, so the comparison
    // below is between two separately written files.
    std::filesystem::create_directory("again");
    WRITE_TEXT("again/odd.txt", dump.OUT);
    ASSERT_EQ(RUN_TOOL("build again/odd.txt").STATUS, 0);
    EXPECT_EQ(READ_BYTES("again/odd.wld"), world);
}

// The names in a folder, sorted.
std::vector<std::string> NAMES_IN(const std::string& folder) {
    std::vector<std::string> names;
    // Lists entries of any kind by their own names, links and fifos included, without following
    // them.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // A directory is read in no set order, so the names are sorted to be compared with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Each case puts old files in a folder, lets PREPARE change what stands at one or more names, and
// builds over it. Either both new files are in place afterwards, or the build fails and what was
// there is still there. The folder's listing and the kinds of its entries are compared as well,
// since a stray temporary file or a replaced link would not show in the contents.
TEST_F(WorldTool, ABuildReplacesBothFilesOrNeitherAndWritesThroughNoLinkItDidNotMake) {
    namespace fs = std::filesystem;
    // PREPARE runs after the old files are written. WRITTEN says whether the build is to succeed.
    struct CASE {
        std::string NAME;
        std::function<void()> PREPARE;
        bool WRITTEN;
        std::vector<std::string> NAMES;  // what the out folder holds after the build
    };
    // In the order NAMES_IN sorts them.
    const std::vector<std::string> both = {"test.map", "test.wld"};
    const std::vector<CASE> cases = {
        {"the map's name is a directory",
         [] {
             fs::remove("out/test.map");
             fs::create_directory("out/test.map");
         },
         false, both},
        {"the world's name is a fifo",
         [] {
             fs::remove("out/test.wld");
             // A fifo opened for writing waits until somebody reads from it, so a build that
             // simply opened this name would hang. The ASSERT leaves only the lambda, not the
             // test.
             ASSERT_EQ(mkfifo("out/test.wld", 0600), 0);
         },
         false, both},
        {"the world's name is a link to a directory",
         [] {
             fs::remove("out/test.wld");
             fs::create_directory("elsewhere");
             // A link's target is read from the folder the link lies in, so "../elsewhere" is the
             // directory just made beside out.
             fs::create_symlink("../elsewhere", "out/test.wld");
         },
         false, both},
        {"the world's name is a link that leads nowhere",
         [] {
             fs::remove("out/test.wld");
             // There is no such target, and the build is expected to refuse the name instead of
             // creating one through the link.
             fs::create_symlink("../nothing.wld", "out/test.wld");
         },
         false, both},
        {"the world's name is a link to a file kept elsewhere",
         [] {
             fs::create_directory("kept");
             // The old world moves to kept/ and a link takes its place. The build has to reach the
             // file behind the link and leave the link itself as it is.
             fs::rename("out/test.wld", "kept/test.wld");
             fs::create_symlink("../kept/test.wld", "out/test.wld");
         },
         true, both},
        {"links planted at the names of temporary files",
         [] {
             // Links at names that a temporary file could have. A build that opened such a name
             // and wrote to it would overwrite victim, and one that removed it would change the
             // listing; both are checked below.
             fs::create_symlink("../victim", "out/test.wld.part");
             fs::create_symlink("../victim", "out/test.map.part");
             fs::create_symlink("../victim", "out/test.wld.new");
         },
         true, {"test.map", "test.map.part", "test.wld", "test.wld.new", "test.wld.part"}},
    };
    WRITE_TEXT("small.txt", SMALL_WORLD);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        // remove_all takes away links without touching what they point to and does nothing when
        // the name is absent, so each case starts from the same state.
        fs::remove_all("out");
        fs::remove_all("kept");
        fs::remove_all("elsewhere");
        fs::create_directory("out");
        WRITE_TEXT("out/test.wld", "the old world");
        WRITE_TEXT("out/test.map", "the old map");
        WRITE_TEXT("victim", "somebody's file");
        c.PREPARE();
        // symlink_status looks at the name itself. status() would follow a link and hide that it
        // had been replaced by a plain file.
        const auto kind = [](const char* name) { return fs::symlink_status(name).type(); };
        // Taken after PREPARE and before the build, as these are the kinds that have to survive
        // it.
        const fs::file_type wld_kind = kind("out/test.wld"), map_kind = kind("out/test.map");

        const TOOL_RUN run = RUN_TOOL("build small.txt --out out");
        EXPECT_EQ(NAMES_IN("out"), c.NAMES) << "no temporary file is left behind";
        EXPECT_EQ(READ_TEXT("victim"), "somebody's file");
        EXPECT_EQ(kind("out/test.wld"), wld_kind) << "a link stays a link, and what is no file is left alone";
        EXPECT_EQ(kind("out/test.map"), map_kind);
        if (c.WRITTEN) {
            EXPECT_EQ(run.STATUS, 0) << run.ERR;
            // Reading goes through the link in the case with the kept file, so this proves that
            // the new world arrived at the link's target.
            EXPECT_EQ(READ_BYTES("out/test.wld").size(), 2528u);
            EXPECT_NE(READ_TEXT("out/test.map"), "the old map");
        } else {
            EXPECT_EQ(run.STATUS, 1);
            EXPECT_EQ(LINES_OF(run.ERR).size(), 1u) << run.ERR;
            // Stops before the extension, since the file that cannot be written is the map in one
            // case and the world in the others.
            EXPECT_EQ(run.ERR.find("velmoria-world: cannot write out/test."), 0u) << run.ERR;
            // The file that was not blocked has to keep its old contents too, which is the
            // "neither" of the test's name. The kind is asked first because the name may be a
            // directory, or a fifo, where a read would wait for a writer.
            if (map_kind == fs::file_type::regular) {
                EXPECT_EQ(READ_TEXT("out/test.map"), "the old map");
            }
            if (wld_kind == fs::file_type::regular) {
                EXPECT_EQ(READ_TEXT("out/test.wld"), "the old world");
            }
        }
        if (fs::exists("kept")) {
            // No temporary file may stay beside the link's target either, and the listing of out
            // would not show one.
            EXPECT_EQ(NAMES_IN("kept"), std::vector<std::string>{"test.wld"});
        }
        if (fs::exists("elsewhere")) {
            // A link to a directory must not lead the build to put files into that directory.
            EXPECT_TRUE(fs::is_empty("elsewhere"));
        }
    }
}

// A rename can reach the disk before the data of the file it renames. Synced the other way round,
// or not at all, a crash could leave the new name on an empty or partial file, and without the
// folder's sync the rename itself could be lost. The contents after a normal run look the same
// either way, so the order of the system calls is traced instead.
TEST_F(WorldTool, ABuildSyncsEachFileBeforeItsRenameAndTheFolderAfter) {
    WRITE_TEXT("small.txt", SMALL_WORLD);
    std::filesystem::create_directory("out");
    const auto calls = TRACE_FILE_CALLS("'" VELMORIA_WORLD_TOOL "' build small.txt --out out >/dev/null", "trace.txt");
    // Tracing may be forbidden where the tests run, as in some containers; the test is then
    // skipped, not failed.
    if (!calls) GTEST_SKIP() << "strace cannot trace here";
    ASSERT_EQ(calls->STATUS, 0);
    // Each of the two files is checked on its own, as each has its own rename into the folder.
    EXPECT_SYNCED_AROUND_RENAME(*calls, "out/test.wld", "out");
    EXPECT_SYNCED_AROUND_RENAME(*calls, "out/test.map", "out");
}

}  // namespace
