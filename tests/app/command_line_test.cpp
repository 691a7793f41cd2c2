// The program's command line: every option listed by --help, the version, and a
// bad argument refused in one line with a pointer to --help; the real program too.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/help_options.h"

namespace {

// Puts the program name in slot 0, as a real argv has it, so the tests list only the arguments
// that follow. The result, options and texts come back exactly as PARSE_COMMAND_LINE leaves them.
PARSE_RESULT PARSE(std::vector<const char*> args, PROGRAM_OPTIONS& options, std::string& out, std::string& message) {
    args.insert(args.begin(), "velmoria");
    return PARSE_COMMAND_LINE(static_cast<int>(args.size()), args.data(), options, out, message);
}

// STATUS is the exit code, or -1 when the program could not be started or did not exit normally.
struct RUN_RESULT {
    int STATUS;
    std::string OUTPUT;
};
// Runs the built program through the shell and reads its output to the end before collecting the
// status. The inner quotes let the program's path contain spaces; arguments go to the shell
// unquoted. With 2>&1, OUTPUT holds error messages as well as normal output.
RUN_RESULT RUN_PROGRAM(const std::string& arguments) {
    const std::string command = "'" VELMORIA_PROGRAM "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose returns a wait status, not an exit code, hence the unpacking below. A failed popen
    // gives -1, which does not count as a normal exit, so STATUS becomes -1 too.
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
                               "--data", "--config", "--record", "--replay", "--round-limit"})
        EXPECT_NE(out.find(option), std::string::npos) << option << " missing from\n" << out;
    ASSERT_EQ(PARSE({"--version"}, options, out, message), PARSE_RESULT::DONE);
    // rfind with position 0 can match only at the very start, so this is a "begins with" test; the
    // later message checks use the same form.
    EXPECT_EQ(out.rfind("velmoria ", 0), 0u) << out;
}

TEST(CommandLine, OptionsAreTakenAndOnlyThoseGivenOverrideTheSettings) {
    PROGRAM_OPTIONS options;
    std::string out, message;
    // 4294967295 is the largest 32-bit unsigned value, and speed 0 is a real choice that must stay
    // distinct from no speed given. --headless and --script go together: either one alone is
    // refused.
    ASSERT_EQ(PARSE({"--headless", "--script", "s.txt", "--seed", "4294967295", "--speed", "0", "--keyboard"}, options,
                    out, message),
              PARSE_RESULT::RUN)
        << message;
    EXPECT_TRUE(options.HEADLESS);
    EXPECT_EQ(options.SCRIPT_PATH, "s.txt");
    EXPECT_EQ(options.SEED, 4294967295u);
    EXPECT_EQ(options.SPEED, 0);
    EXPECT_EQ(options.MOUSE, false);
    EXPECT_FALSE(options.FULLSCREEN.has_value());

    // Only speed and mouse were given on the command line, so the run takes speed 0 and no mouse
    // from the options while the remembered full screen passes through.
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
    // Speed ended at 0, just as the option set it, so the remembered 4 returns; the mouse
    // likewise. Full screen had no override and went from true to false, so the change is kept.
    const SETTINGS kept = SETTINGS_TO_KEEP(remembered, final_state, options);
    EXPECT_EQ(kept.SPEED, 4);
    EXPECT_TRUE(kept.MOUSE);
    EXPECT_FALSE(kept.FULLSCREEN);
    // Speed 2 differs from the override of 0, so it counts as the player's own change and replaces
    // the remembered 4.
    final_state.SPEED = 2;
    EXPECT_EQ(SETTINGS_TO_KEEP(remembered, final_state, options).SPEED, 2);
}

// --vanilla for one run leaves the remembered comfort layer on, unless the
// settings page turned it off meanwhile; --high-contrast likewise.
TEST(CommandLine, VanillaAndHighContrastOverrideForTheRunOnly) {
    PROGRAM_OPTIONS options;
    std::string out, message;
    ASSERT_EQ(PARSE({"--vanilla", "--high-contrast"}, options, out, message), PARSE_RESULT::RUN) << message;
    // Comparing with false also proves the option was set: an empty optional is not equal to
    // false.
    EXPECT_EQ(options.COMFORT, false);
    EXPECT_EQ(options.HIGH_CONTRAST, true);
    const SETTINGS remembered;  // comfort on, normal contrast
    const SETTINGS run = WITH_OVERRIDES(remembered, options);
    EXPECT_FALSE(run.COMFORT);
    EXPECT_TRUE(run.HIGH_CONTRAST);
    // Passing the run's settings back as the final state stands for a session in which the player
    // changed nothing.
    const SETTINGS kept = SETTINGS_TO_KEEP(remembered, run, options);
    EXPECT_TRUE(kept.COMFORT);
    EXPECT_FALSE(kept.HIGH_CONTRAST);
    PROGRAM_OPTIONS none;
    ASSERT_EQ(PARSE({}, none, out, message), PARSE_RESULT::RUN) << message;
    EXPECT_FALSE(none.COMFORT.has_value());
    EXPECT_FALSE(none.HIGH_CONTRAST.has_value());
}

TEST(CommandLine, ABadArgumentIsRefusedInOneLineThatPointsAtHelp) {
    // The list mixes unknown names, values out of range, a missing value, options refused without
    // their companions, a folder that cannot be used and a stray word. Each entry needs at least
    // one argument, since args[0] labels a failure.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"}, {"--speed", "101"}, {"--seed", "-1"}, {"--seed", "4294967296"}, {"--seed"},
        {"--headless"}, {"--script", "s.txt"}, {"--round-limit", "50"}, {"--data", "/no/such/folder"}, {"stray"}};
    for (const auto& args : bad) {
        PROGRAM_OPTIONS options;
        std::string out, message;
        EXPECT_EQ(PARSE(args, options, out, message), PARSE_RESULT::BAD) << args[0];
        EXPECT_EQ(message.rfind("velmoria: ", 0), 0u) << message;
        EXPECT_NE(message.find("(try --help)"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// Every numeric option reads decimal digits only: a leading zero means nothing,
// and a C prefix, a sign, a space or an exponent make the value no number.
TEST(CommandLine, EveryNumberIsDecimalWhateverItsLeadingZeros) {
    // VALUE is the number the text must read as, whatever the option; whether it is also in range
    // is worked out for each option below.
    struct CASE {
        const char* TEXT;
        int64_t VALUE;  // -1: refused
    };
    const std::vector<CASE> cases = {{"010", 10}, {"09", 9}, {"0", 0},  {"000", 0}, {"0x10", -1}, {"+5", -1},
                                     {"-0", -1},  {"1e3", -1}, {"", -1}, {" 5", -1}, {"5 ", -1}};
    // The VALUE function returns -1 for a seed or speed that was not set, which no accepted number
    // can equal.
    struct OPTION {
        const char* NAME;
        int64_t LOW, HIGH;
        std::function<int64_t(const PROGRAM_OPTIONS&)> VALUE;
    };
    const std::vector<OPTION> numeric = {
        {"--seed", 0, 4294967295, [](const PROGRAM_OPTIONS& o) { return o.SEED ? int64_t{*o.SEED} : -1; }},
        {"--speed", 0, MAX_SPEED, [](const PROGRAM_OPTIONS& o) { return o.SPEED ? int64_t{*o.SPEED} : -1; }},
        {"--round-limit", 1, 30000, [](const PROGRAM_OPTIONS& o) { return int64_t{o.ROUND_LIMIT}; }},
    };
    PROGRAM_OPTIONS none;
    std::string help, message;
    ASSERT_EQ(PARSE({"--help"}, none, help, message), PARSE_RESULT::DONE);
    std::set<std::string> names;
    for (const OPTION& option : numeric) names.insert(option.NAME);
    // Equality works both ways: a numeric option added to the help without a row here fails, and
    // so does a row whose option the help no longer shows.
    EXPECT_EQ(NUMERIC_OPTIONS_IN_HELP(help), names) << "a numeric option is missing from this table";

    for (const OPTION& option : numeric) {
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(option.NAME) + " '" + c.TEXT + "'");
            // -1 lies below every LOW, so malformed text is never expected to be taken. A plain
            // "0" is taken by --seed and --speed but refused by --round-limit, which starts at 1.
            const bool taken = c.VALUE >= option.LOW && c.VALUE <= option.HIGH;
            PROGRAM_OPTIONS options;
            std::string out;
            // message is shared by all the cases, so it is emptied to keep an earlier refusal from
            // being mistaken for this one.
            message.clear();
            const PARSE_RESULT result =
                PARSE({"--headless", "--script", "s.txt", option.NAME, c.TEXT}, options, out, message);
            if (taken) {
                ASSERT_EQ(result, PARSE_RESULT::RUN) << message;
                EXPECT_EQ(option.VALUE(options), c.VALUE);
            } else {
                ASSERT_EQ(result, PARSE_RESULT::BAD);
                EXPECT_EQ(message.rfind(std::string("velmoria: ") + option.NAME + ": ", 0), 0u) << message;
                // Two refusals are told apart: "0x10" is no number at all, while "0" for
                // --round-limit is a number outside the range.
                EXPECT_NE(message.find(c.VALUE < 0 ? "is not a whole number in decimal digits" : "not in range"),
                          std::string::npos)
                    << message;
            }
        }
        // The ends of the range, written with leading zeros, and one past them.
        const std::string high = std::to_string(option.HIGH);
        // The bounds are 64-bit, so one past the highest seed, 4294967296, is still formed without
        // wrapping.
        const std::string above = std::to_string(option.HIGH + 1);
        const std::string below = option.LOW > 0 ? std::to_string(option.LOW - 1) : "-1";
        // Only the first text is accepted. The long run of nines exceeds 64 bits, so a reader that
        // wrapped around or stopped early could be caught here.
        for (const std::string& text : {"00" + high, above, "0" + above, std::string("99999999999999999999999"), below}) {
            SCOPED_TRACE(std::string(option.NAME) + " '" + text + "'");
            PROGRAM_OPTIONS options;
            std::string out;
            const bool taken = text == "00" + high;
            ASSERT_EQ(PARSE({"--headless", "--script", "s.txt", option.NAME, text.c_str()}, options, out, message),
                      taken ? PARSE_RESULT::RUN : PARSE_RESULT::BAD)
                << message;
            if (taken) {
                EXPECT_EQ(option.VALUE(options), option.HIGH);
            }
        }
    }
}

// Checks through the real executable what the tests above check on the parser alone: exit statuses
// and what is actually printed.
TEST(CommandLine, TheProgramAnswersHelpAndVersionAndRefusesAnUnknownOptionWithStatus2) {
    RUN_RESULT help = RUN_PROGRAM("--help");
    EXPECT_EQ(help.STATUS, 0);
    EXPECT_NE(help.OUTPUT.find("--dir"), std::string::npos) << help.OUTPUT;
    RUN_RESULT version = RUN_PROGRAM("--version");
    EXPECT_EQ(version.STATUS, 0);
    // The whole output is compared, error output included, so one extra line from the program
    // would fail this.
    EXPECT_EQ(version.OUTPUT, VERSION_TEXT() + "\n");
    RUN_RESULT unknown = RUN_PROGRAM("--frobnicate");
    EXPECT_EQ(unknown.STATUS, 2);
    EXPECT_EQ(std::count(unknown.OUTPUT.begin(), unknown.OUTPUT.end(), '\n'), 1) << unknown.OUTPUT;
    EXPECT_NE(unknown.OUTPUT.find("--frobnicate"), std::string::npos) << unknown.OUTPUT;
    EXPECT_NE(unknown.OUTPUT.find("--help"), std::string::npos) << unknown.OUTPUT;
}

// Takes the option names from the help text itself, so a new option must be described in the
// manual page without any list here being updated.
TEST(CommandLine, TheManualPageDescribesEveryOptionThatHelpLists) {
    PROGRAM_OPTIONS options;
    std::string help, message;
    ASSERT_EQ(PARSE({"--help"}, options, help, message), PARSE_RESULT::DONE);
    std::ifstream in(VELMORIA_SOURCE_DIR "/packaging/velmoria.6");
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(page.empty());
    // Each "--option" of the help, as roff writes it: "\-\-option".
    int seen = 0;
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        // The hyphen is among the allowed letters so that a name such as "final-text" is read
        // whole. If the help ended right after a name, end would be npos and substr would simply
        // stop at the end of the text.
        std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        std::string name = help.substr(at + 2, end - at - 2);
        std::string roff = "\\-\\-";
        // Hyphens inside the name are escaped too: "final-text" is looked for as
        // "\-\-final\-text".
        for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find(roff), std::string::npos) << "--" << name << " is not in the manual page";
        ++seen;
    }
    // Guards against a loop that found little or nothing and so passed without checking. Mentions
    // are counted, so an option named twice in the help counts twice.
    EXPECT_GE(seen, 16);
}
