// The program's command line: every option listed by --help, the version, and a
// bad argument refused in one line with a pointer to --help; the real program too.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// The program name goes in as args[0] because parsing is handed an argv-style array, so callers
// list just the arguments under test. The vector is taken by value, which keeps the insertion
// local. Help and version text come back in out, a refusal in message.
PARSE_RESULT PARSE(std::vector<const char*> args, PROGRAM_OPTIONS& options, std::string& out, std::string& message) {
    args.insert(args.begin(), "velmoria");
    return PARSE_COMMAND_LINE(static_cast<int>(args.size()), args.data(), options, out, message);
}

// STATUS is the exit code, or -1 when none could be had; OUTPUT holds standard output and standard
// error together.
struct RUN_RESULT {
    int STATUS;
    std::string OUTPUT;
};
// Runs the built program through the shell. The single quotes keep a path with spaces in one
// piece, while arguments is left for the shell to split into words. A pipe from popen carries just
// standard output, so 2>&1 is needed to catch refusals written to standard error.
RUN_RESULT RUN_PROGRAM(const std::string& arguments) {
    const std::string command = "'" VELMORIA_PROGRAM "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the command and gives a wait status, not an exit code: on Linux, exit code
    // 2 arrives as 512 and WEXITSTATUS turns it back into 2. A raw value of -1 fails WIFEXITED, so
    // a pipe that never opened also ends as STATUS -1.
    const int raw = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

}  // namespace

TEST(CommandLine, HelpListsEveryOptionOnALineOfItsOwn) {
    PROGRAM_OPTIONS options;
    std::string out, message;
    ASSERT_EQ(PARSE({"--help"}, options, out, message), PARSE_RESULT::DONE);
    for (const char* option : {"--help", "--version", "--headless", "--script", "--final-text", "--final-png", "--seed",
                               "--trace", "--speed", "--fullscreen", "--windowed", "--mouse", "--keyboard", "--dir",
                               "--data", "--config"})
        EXPECT_NE(out.find(option), std::string::npos) << option << " missing from\n" << out;
    // The same out is passed again while it still holds the help. With start position 0, rfind can
    // match nowhere but at the beginning, which makes the next check a prefix test.
    ASSERT_EQ(PARSE({"--version"}, options, out, message), PARSE_RESULT::DONE);
    EXPECT_EQ(out.rfind("velmoria ", 0), 0u) << out;
}

TEST(CommandLine, OptionsAreTakenAndOnlyThoseGivenOverrideTheSettings) {
    PROGRAM_OPTIONS options;
    std::string out, message;
    // The values sit on edges: 4294967295 is the largest 32-bit unsigned number, and speed 0 must
    // count as given, not as absent. --headless and --script come together because either one
    // alone is refused.
    ASSERT_EQ(PARSE({"--headless", "--script", "s.txt", "--seed", "4294967295", "--speed", "0", "--keyboard"}, options,
                    out, message),
              PARSE_RESULT::RUN)
        << message;
    EXPECT_TRUE(options.HEADLESS);
    EXPECT_EQ(options.SCRIPT_PATH, "s.txt");
    EXPECT_EQ(options.SEED, 4294967295u);
    EXPECT_EQ(options.SPEED, 0);
    EXPECT_EQ(options.MOUSE, false);
    // Neither --fullscreen nor --windowed was given, so the field stays empty. That is how
    // WITH_OVERRIDES can tell "not mentioned" from "switched off".
    EXPECT_FALSE(options.FULLSCREEN.has_value());

    SETTINGS remembered;
    remembered.SPEED = 4;
    remembered.FULLSCREEN = true;
    const SETTINGS run = WITH_OVERRIDES(remembered, options);
    EXPECT_EQ(run.SPEED, 0);
    EXPECT_TRUE(run.FULLSCREEN);
    EXPECT_FALSE(run.MOUSE);

    // A setting overridden for the run and left as given is not remembered; one
    // the player changed while playing is.
    SETTINGS final_state = run;
    final_state.FULLSCREEN = false;
    // Three values decide each setting. Speed ends at 0, the same as its override, so the
    // remembered 4 is kept; the mouse goes back to its default of true in the same way. Full
    // screen had no override, so its final value false is taken.
    const SETTINGS kept = SETTINGS_TO_KEEP(remembered, final_state, options);
    EXPECT_EQ(kept.SPEED, 4);
    EXPECT_TRUE(kept.MOUSE);
    EXPECT_FALSE(kept.FULLSCREEN);
    // Speed 2 now differs from the 0 given on the command line, so it counts as the player's own
    // choice and replaces the remembered 4.
    final_state.SPEED = 2;
    EXPECT_EQ(SETTINGS_TO_KEEP(remembered, final_state, options).SPEED, 2);
}

TEST(CommandLine, ABadArgumentIsRefusedInOneLineThatPointsAtHelp) {
    // 4294967296 is one past the largest accepted seed, and the lone --seed lacks its value.
    // --headless and --script are each valid words but are refused without the other.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"}, {"--speed", "101"}, {"--seed", "-1"}, {"--seed", "4294967296"}, {"--seed"},
        {"--headless"}, {"--script", "s.txt"}, {"--data", "/no/such/folder"}, {"stray"}};
    for (const auto& args : bad) {
        PROGRAM_OPTIONS options;
        std::string out, message;
        EXPECT_EQ(PARSE(args, options, out, message), PARSE_RESULT::BAD) << args[0];
        EXPECT_EQ(message.rfind("velmoria: ", 0), 0u) << message;
        EXPECT_NE(message.find("(try --help)"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(CommandLine, TheProgramAnswersHelpAndVersionAndRefusesAnUnknownOptionWithStatus2) {
    RUN_RESULT help = RUN_PROGRAM("--help");
    EXPECT_EQ(help.STATUS, 0);
    EXPECT_NE(help.OUTPUT.find("--dir"), std::string::npos) << help.OUTPUT;
    RUN_RESULT version = RUN_PROGRAM("--version");
    EXPECT_EQ(version.STATUS, 0);
    EXPECT_EQ(version.OUTPUT, VERSION_TEXT() + "\n");
    RUN_RESULT unknown = RUN_PROGRAM("--frobnicate");
    EXPECT_EQ(unknown.STATUS, 2);
    // With both output streams merged, exactly one newline means the refusal is all the program
    // prints. PARSE's message has no newline of its own, so the line end is added when it is
    // printed.
    EXPECT_EQ(std::count(unknown.OUTPUT.begin(), unknown.OUTPUT.end(), '\n'), 1) << unknown.OUTPUT;
    EXPECT_NE(unknown.OUTPUT.find("--frobnicate"), std::string::npos) << unknown.OUTPUT;
    EXPECT_NE(unknown.OUTPUT.find("--help"), std::string::npos) << unknown.OUTPUT;
}

TEST(CommandLine, TheManualPageDescribesEveryOptionThatHelpLists) {
    PROGRAM_OPTIONS options;
    std::string help, message;
    ASSERT_EQ(PARSE({"--help"}, options, help, message), PARSE_RESULT::DONE);
    std::ifstream in(VELMORIA_SOURCE_DIR "/packaging/velmoria.6");
    // The stream iterators copy the page unchanged, blanks and newlines included. The extra
    // parentheses stop the line from being read as a function declaration. A page that can't be
    // opened gives an empty string, which the next check catches.
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(page.empty());
    // Each "--option" of the help, as roff writes it: "\-\-option".
    int seen = 0;
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        // For "--final-text" the name is "final-text" and the searched form "\-\-final\-text". If
        // the help ended right after a name, end would be npos and the count too long, which
        // substr cuts to what is left.
        std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        std::string name = help.substr(at + 2, end - at - 2);
        std::string roff = "\\-\\-";
        for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find(roff), std::string::npos) << "--" << name << " is not in the manual page";
        ++seen;
    }
    // Without this floor the loop would pass on a help text with no options at all. Sixteen is the
    // number of options the first test lists; an option mentioned twice is counted twice.
    EXPECT_GE(seen, 16);
}
