/*
 * Turns the program's arguments into a PROGRAM_OPTIONS and merges the settings given there with
 * the remembered ones. PARSE_COMMAND_LINE declares the options to CLI11, lets it parse, then
 * checks the combinations that CLI11 has not been told about. Options with an std::optional field
 * are filled only when they were given, so an empty field means the command line said nothing. The
 * two settings functions rest on that: WITH_OVERRIDES applies the given values for a run, and
 * SETTINGS_TO_KEEP takes them out again afterwards unless play changed them.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <sstream>

#include "app/number_option.h"
#include "platform/headless/headless.h"

#ifndef VELMORIA_VERSION
// Takes effect only when the build defines no version, so that VERSION_TEXT still has a string to
// join.
#define VELMORIA_VERSION "0"
#endif

namespace {

constexpr const char* DESCRIPTION =
    "Velmoria, the world-conquest game of 1990. Without options it opens a window and keeps saved games and "
    "screenshots in ~/.local/share/velmoria ($XDG_DATA_HOME/velmoria) and the window's settings in "
    "~/.config/velmoria/velmoria.ini ($XDG_CONFIG_HOME/velmoria).";

// The option table. Every option has one line of help; --help lists them in this order.
void ADD_PROGRAM_OPTIONS(CLI::App& app, PROGRAM_OPTIONS& o, uint32_t& seed, int& speed, bool& fullscreen, bool& mouse,
                         bool& comfort, bool& contrast, std::string& challengers) {
    // CLI11 keeps references to the variables bound here and writes to them during app.parse, so
    // they must outlive the parse. The caller's locals do, as they share its scope with the app.
    app.add_flag("--headless", o.HEADLESS, "run without a window, input from --script (for tests and scripts)");
    app.add_option("--script", o.SCRIPT_PATH, "the input script of a headless run (docs/headless-scripts.md)")->type_name("FILE");
    app.add_option("--final-text", o.FINAL_TEXT, "headless: write the last screen as text to this file")->type_name("FILE");
    app.add_option("--final-png", o.FINAL_PNG, "headless: write the last screen as a PNG to this file")->type_name("FILE");
    // Built from the constants, so the help text follows when a limit changes.
    const std::string round_limit = "headless: end the run (status " + std::to_string(HEADLESS_ROUND_LIMIT) +
                                    ") when a game is still going after round N (1 to " +
                                    std::to_string(MAX_ROUND_LIMIT) + ", default " +
                                    std::to_string(DEFAULT_ROUND_LIMIT) + ")";
    ADD_NUMBER_OPTION(app, "--round-limit", o.ROUND_LIMIT, round_limit, 1, MAX_ROUND_LIMIT)->type_name("N");
    ADD_NUMBER_OPTION(app, "--seed", seed, "seed the random source with N (0 to 4294967295) for a repeatable game")
        ->type_name("N");
    app.add_option("--trace", o.TRACE_PATH, "write one line per turn to this file (docs/turn-trace.md)")->type_name("FILE");
    ADD_NUMBER_OPTION(app, "--speed", speed, "pace: 1 a machine of 1990, N times faster, 0 unthrottled (F11 while playing)",
                      0, MAX_SPEED)
        ->type_name("N");
    // The name after the exclamation mark is the same flag with the value false: --windowed stores
    // false in fullscreen and is counted under --fullscreen. The three pairs below work alike.
    app.add_flag("--fullscreen,!--windowed", fullscreen, "start fullscreen, or in a window (Alt+Enter while playing)");
    app.add_flag("--mouse,!--keyboard", mouse, "play with the mouse or with the keyboard (the setup screen can change it)");
    app.add_flag("--comfort,!--vanilla", comfort,
                 "play with the comfort layer (the window's default; F10 changes it), or the exact game of 1990 "
                 "(the default of headless runs)");
    app.add_flag("--high-contrast,!--normal-contrast", contrast,
                 "comfort: army figures and status panel in colours that stand out, or in the game's own");
    app.add_option("--dir", o.GAME_FOLDER, "play in this folder: saved games and screenshots go there (made if missing)")->type_name("DIR");
    app.add_option("--data", o.DATA_FOLDER, "the folder of the shipped world, map, icon and help files")
        ->check(CLI::ExistingDirectory)
        ->type_name("DIR");
    app.add_option("--config", o.SETTINGS_FILE, "read and write the settings in this file instead")->type_name("FILE");
    app.add_option("--record", o.RECORD_PATH, "write every input of the session to this journal, to replay it")
        ->type_name("FILE");
    app.add_option("--replay", o.REPLAY_PATH, "play a journal in the window (Enter takes over, Esc stops)")
        ->type_name("FILE");
    app.add_option("--challenger", challengers,
                   "the challenger, a stronger computer player, plays these players in a new game (docs/challenger.md)")
        ->type_name("P[,P...]");
    app.set_version_flag("--version", VERSION_TEXT(), "print the version and exit");
}

}  // namespace

std::string VERSION_TEXT() { return std::string("velmoria ") + VELMORIA_VERSION + " (V 2.00 : November 1990)"; }

PARSE_RESULT PARSE_COMMAND_LINE(int argc, const char* const* argv, PROGRAM_OPTIONS& options, std::string& out,
                                std::string& message) {
    CLI::App app(DESCRIPTION, "velmoria");
    app.get_formatter()->column_width(26);
    // These locals only receive what CLI11 reads. Their starting values do not reach options,
    // because each is copied at the end only if its option was counted.
    uint32_t seed = 0;
    int speed = 1;
    bool fullscreen = false, mouse = true, comfort = true, contrast = false;
    std::string challengers;
    ADD_PROGRAM_OPTIONS(app, options, seed, speed, fullscreen, mouse, comfort, contrast, challengers);
    try {
        // CLI11 answers --help and --version by throwing. Both exceptions derive from ParseError,
        // so their handlers must stand before the general one, or a request for help would be
        // reported as BAD.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out = app.help();
        return PARSE_RESULT::DONE;
    } catch (const CLI::CallForVersion&) {
        out = VERSION_TEXT() + "\n";
        return PARSE_RESULT::DONE;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // The message must stay on one line, and the library's text may hold line breaks.
        for (char& c : what)
            if (c == '\n') c = ' ';
        message = "velmoria: " + what + " (try --help)";
        return PARSE_RESULT::BAD;
    }
    auto bad = [&](const std::string& what) {
        message = "velmoria: " + what + " (try --help)";
        return PARSE_RESULT::BAD;
    };
    if (options.HEADLESS && options.SCRIPT_PATH.empty()) return bad("--headless needs --script FILE");
    if (!options.HEADLESS && !options.SCRIPT_PATH.empty()) return bad("--script goes with --headless");
    // The count is asked, not the value: ROUND_LIMIT already holds its default, so an explicit
    // 2000 would look like no option at all.
    if (!options.HEADLESS && app.get_option("--round-limit")->count() > 0)
        return bad("--round-limit goes with --headless: a game in the window plays for as long as it lasts");
    if (options.HEADLESS && !options.REPLAY_PATH.empty())
        return bad("--replay plays in the window; headless, give the journal to --script");
    if (app.get_option("--challenger")->count() > 0) {
        // Players 1 to 10, each read as every number of the command line is.
        std::string_view list = challengers;
        // Takes one entry per pass. For 2,5 the first comma is at 1, so 2 is read and bit 2 set
        // (4); the rest, 5, has no comma, so substr takes all of it, bit 5 is set (36 in all) and
        // the loop ends. A repeated player sets the same bit again.
        for (;;) {
            const std::size_t comma = list.find(',');
            int player = 0;
            if (!READ_DECIMAL(list.substr(0, comma), player) || player < 1 || player > 10)
                return bad("--challenger takes players from 1 to 10, commas between, for example 3 or 2,5");
            // The range check above must come first: it keeps the shift between 1 and 10, so the
            // highest bit, 1024, fits the 16-bit mask.
            options.CHALLENGERS = static_cast<uint16_t>(options.CHALLENGERS | (1U << player));
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    // Copied by count, so that --seed 0 is a seed of 0 and not the absence of one.
    if (app.get_option("--seed")->count() > 0) options.SEED = seed;
    if (app.get_option("--speed")->count() > 0) options.SPEED = speed;
    // The count includes the negative name, so --windowed leaves an optional that is present and
    // holds false.
    if (app.get_option("--fullscreen")->count() > 0) options.FULLSCREEN = fullscreen;
    if (app.get_option("--mouse")->count() > 0) options.MOUSE = mouse;
    if (app.get_option("--comfort")->count() > 0) options.COMFORT = comfort;
    if (app.get_option("--high-contrast")->count() > 0) options.HIGH_CONTRAST = contrast;
    return PARSE_RESULT::RUN;
}

SETTINGS WITH_OVERRIDES(SETTINGS settings, const PROGRAM_OPTIONS& options) {
    if (options.SPEED) settings.SPEED = *options.SPEED;
    // Tests whether a value is present, not whether it is true, so --windowed does override a
    // remembered fullscreen.
    if (options.FULLSCREEN) settings.FULLSCREEN = *options.FULLSCREEN;
    if (options.MOUSE) settings.MOUSE = *options.MOUSE;
    if (options.COMFORT) settings.COMFORT = *options.COMFORT;
    if (options.HIGH_CONTRAST) settings.HIGH_CONTRAST = *options.HIGH_CONTRAST;
    return settings;
}

SETTINGS SETTINGS_TO_KEEP(const SETTINGS& remembered, const SETTINGS& final_state, const PROGRAM_OPTIONS& options) {
    SETTINGS keep = final_state;
    // With 1 remembered and --speed 5, a run that ends at 5 keeps 1, while one that ends at 3
    // keeps 3. Only the final value is compared, so a speed changed and then set back to 5 also
    // counts as left alone.
    if (options.SPEED && final_state.SPEED == *options.SPEED) keep.SPEED = remembered.SPEED;
    if (options.FULLSCREEN && final_state.FULLSCREEN == *options.FULLSCREEN) keep.FULLSCREEN = remembered.FULLSCREEN;
    if (options.MOUSE && final_state.MOUSE == *options.MOUSE) keep.MOUSE = remembered.MOUSE;
    if (options.COMFORT && final_state.COMFORT == *options.COMFORT) keep.COMFORT = remembered.COMFORT;
    if (options.HIGH_CONTRAST && final_state.HIGH_CONTRAST == *options.HIGH_CONTRAST)
        keep.HIGH_CONTRAST = remembered.HIGH_CONTRAST;
    return keep;
}
