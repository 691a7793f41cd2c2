// velmoria-lab: the tournament lab. Plays seeded computer-only games with no
// drawing on every core and writes their results; merges results and reports
// on them. Each game is the game the program plays with the same seed and the
// same answers on its setup form.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/number_option.h"
#include "lab/lab_play.h"
#include "lab/lab_report.h"
#include "lab/lab_versus.h"
#include "platform/host/terminal_text.h"

namespace {

// The first interrupt lets the games in progress end and be written; a second
// one ends the lab at once.
void STOP_AFTER_GAMES_IN_PROGRESS(int signal_number) {
    // A flag and a signal reset are all this does, since little else is allowed inside a handler.
    // The reset covers just the signal that arrived: SIGTERM after a first SIGINT still counts as
    // a first one.
    LAB_STOP = 1;
    std::signal(signal_number, SIG_DFL);
}

// `text` as N numbers with the given separators between them, in order ("=,,,"
// for "3=2,2,4,1"), each read as every number of the command line is.
template <typename T, std::size_t N>
bool READ_NUMBERS(std::string_view text, std::string_view separators, std::array<T, N>& numbers) {
    // N numbers have N-1 separators between them, so one number takes an empty separator list.
    static_assert(N > 0);
    if (separators.size() != N - 1) return false;
    for (std::size_t i = 0; i < N; ++i) {
        // For "3=2,2,4,1" the first pass finds '=' at 1, reads 3 and drops two characters, leaving
        // "2,2,4,1". The last number takes all the text that is left, so a surplus ",5" lands in
        // it and makes it no number.
        const std::size_t end = i + 1 < N ? text.find(separators[i]) : text.size();
        // The array may already hold the earlier numbers when this fails; callers use it only
        // after true.
        if (end == std::string_view::npos || !READ_DECIMAL(text.substr(0, end), numbers[i])) return false;
        // After the last number end + 1 lies one past the text, and remove_prefix may not go
        // beyond its size.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return true;
}

// "P=a,b,c,d": player P's attack, placement, initial placement and retreat
// styles; "P=challenger": the challenger plays player P.
std::string ADD_STYLE(const std::string& text, LAB_OPTIONS& options) {
    constexpr std::string_view CHALLENGER = "=challenger";
    // The text must be longer than the suffix, so that something stands before it: "2=challenger"
    // has 12 characters and the suffix 11, which leaves "2". A bare "=challenger" goes on to the
    // number form below and is refused there for its empty player.
    if (text.size() > CHALLENGER.size() && text.ends_with(CHALLENGER)) {
        int player = 0;
        if (!READ_DECIMAL(std::string_view(text).substr(0, text.size() - CHALLENGER.size()), player) || player < 1 ||
            player > 10)
            return "--style names a player from 1 to 10";
        auto& c = options.CHALLENGERS;
        // The list stays sorted and free of duplicates, which lower_bound relies on at the next
        // call. With 2 and 5 in it, 3 goes in before the 5, and a second 5 changes nothing.
        const auto at = std::lower_bound(c.begin(), c.end(), static_cast<int16_t>(player));
        if (at == c.end() || *at != player) c.insert(at, static_cast<int16_t>(player));
        return {};
    }
    // v[0] is the player and v[1] to v[4] the four styles in the order typed. Everything is
    // checked before the options change, and the ranges make the narrowing casts below exact.
    std::array<int, 5> v{};
    if (!READ_NUMBERS(text, "=,,,", v)) return "--style takes PLAYER=A,B,C,D, for example 3=2,2,4,1";
    const int player = v[0];
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i] < 1 || v[i] > 4) return "--style values run from 1 to 4";
    if (player < 1 || player > 10) return "--style names a player from 1 to 10";
    // A later --style with numbers for the same player replaces these four.
    options.STYLES[static_cast<int16_t>(player)] = {static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
                                                    static_cast<uint8_t>(v[3]), static_cast<uint8_t>(v[4])};
    return {};
}

// "NAME=VALUE": one of the challenger's weights, for tuning.
std::string ADD_TUNE(const std::string& text, LAB_OPTIONS& options) {
    const size_t equals = text.find('=');
    // The name must not be empty, but whether such a weight exists is not checked here. The value
    // is everything after the first '='.
    if (equals == std::string::npos || equals == 0) return "--tune takes NAME=VALUE, for example attack_odds=0.6";
    const std::string value = text.substr(equals + 1);
    size_t used = 0;
    double v = 0;
    // stod throws on text that starts with no number and on one out of a double's range. Setting
    // `used` to 0 sends both to the check below.
    try {
        v = std::stod(value, &used);
    } catch (...) {
        used = 0;
    }
    // stod stops quietly at the first character it cannot use: for "0.6x" it reports 3 used of 4,
    // so the value is refused. The empty value needs its own test, because there 0 used equals a
    // size of 0.
    if (value.empty() || used != value.size()) return "--tune takes NAME=VALUE with a decimal VALUE";
    // A name given twice keeps its last value.
    options.TUNE[text.substr(0, equals)] = v;
    return {};
}

// Every --tune of a command; false, with its one line said, at the first bad one.
bool ADD_TUNES(const std::vector<std::string>& tunes, LAB_OPTIONS& options) {
    for (const std::string& t : tunes) {
        const std::string error = ADD_TUNE(t, options);
        if (!error.empty()) {
            // ADD_TUNE's messages are fixed texts that quote nothing from the argument, so they
            // are printed without ESCAPED.
            std::fprintf(stderr, "velmoria-lab: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// Splits K/N and stores it only when both are in range. "2/8" gives SHARD 2 of SHARDS 8, which by
// the option's rule are the games with g mod 8 = 1, so the shards 1/8 to 8/8 share out the games
// without overlap.
std::string SET_SHARD(const std::string& text, PLAY_PLAN& plan) {
    std::array<int64_t, 2> v{};
    if (!READ_NUMBERS(text, "/", v) || v[1] < 1 || v[0] < 1 || v[0] > v[1])
        return "--shard takes K/N with 1 <= K <= N, for example 2/8";
    plan.SHARD = v[0];
    plan.SHARDS = v[1];
    return {};
}

// Declares the three subcommands, parses, then runs the one that was named and returns its exit
// status; a command line that is refused here returns 2. CLI11 writes into the bound variables
// during the parse, so the plans and strings must outlive it. Styles, tunes and the shard arrive
// as plain text and are read only after the parse.
int RUN(int argc, char** argv) {
    CLI::App app{"velmoria-lab: seeded computer-only games of Velmoria by the thousand, and reports on them"};
    app.require_subcommand(1);

    // The plan's initial values are the defaults: capture_default_str copies each into the help as
    // its option is declared.
    PLAY_PLAN plan;
    std::vector<std::string> styles;
    std::string shard;
    CLI::App* play = app.add_subcommand("play", "play computer-only games and write one JSON line per game");
    // A later value of an option overrides an earlier one, so that scripts can add to a command line.
    play->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    play->add_option("--world", plan.OPTIONS.WORLD, "world file to play on (default: the built-in world)");
    // Without bounds the parse checks only for digits that fit the variable's type; the range
    // named in the help text is not tested in this function.
    ADD_NUMBER_OPTION(*play, "--players", plan.OPTIONS.PLAYERS, "number of players, 2-10")->capture_default_str();
    // A default that is a rule and not a number is told in the help text, so no value is captured
    // for it.
    ADD_NUMBER_OPTION(*play, "--win", plan.OPTIONS.WIN, "regions to win (default: every region of the world)");
    ADD_NUMBER_OPTION(*play, "--move", plan.OPTIONS.MOVE, "armies to move at the end of a turn, 1-99")->capture_default_str();
    play->add_flag("--retreat", plan.OPTIONS.RETREAT, "allow defending armies to retreat");
    play->add_flag("--random-styles", plan.OPTIONS.RANDOM_STYLES,
                   "draw the players' characteristics from each game's seed, as the setup form does");
    // TakeAll sets this option apart from the take-last rule above: every --style is kept in its
    // order, for ADD_STYLE to apply one by one.
    play->add_option("--style", styles,
                     "player P's characteristics, P=attack,placement,initial,retreat (1-4 each), or P=challenger; "
                     "repeatable")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    std::vector<std::string> tunes;
    play->add_option("--tune", tunes, "set one of the challenger's weights, NAME=VALUE (docs/challenger.md); repeatable")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    ADD_NUMBER_OPTION(*play, "--games", plan.GAMES, "number of games")->capture_default_str();
    ADD_NUMBER_OPTION(*play, "--first-seed", plan.FIRST_SEED, "S: game g plays a mix of S+g (--seeds mixed) or S+g")->capture_default_str();
    ADD_NUMBER_OPTION(*play, "--round-limit", plan.OPTIONS.ROUND_LIMIT, "rounds after which a game counts as stalled")
        ->capture_default_str();
    ADD_NUMBER_OPTION(*play, "--jobs", plan.JOBS, "games played at once (default: every core)");
    play->add_option("--seeds", plan.OPTIONS.SEEDS,
                     "mixed: game g plays a mix of S+g; consecutive: seed S+g (as runs before the mix)")
        ->capture_default_str();
    play->add_option("--design", plan.OPTIONS.DESIGN,
                     "single: one game a seed; rotate: each seed once in every seating of the characteristics "
                     "and challengers")
        ->capture_default_str();
    play->add_option("--shard", shard, "play only game g with g mod N = K-1");
    play->add_option("--out", plan.OUT, "results file (default: standard output)");
    play->add_flag("--resume", plan.RESUME, "play only the games missing from the results file");
    play->add_option("--trace", plan.TRACE, "write the turn trace of the game (with --games 1)");

    // Head to head: the styles are read as --style reads a player's.
    VERSUS_PLAN versus;
    std::string style_a, style_b;
    CLI::App* vs = app.add_subcommand("versus", "play style A against style B on paired seeds until a sequential test decides");
    // Option defaults reach only the options added after them, so this has to come before the
    // first add_option.
    vs->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    vs->add_option("A", style_a, "style A: attack,placement,initial,retreat, or challenger")->required();
    vs->add_option("B", style_b, "style B")->required();
    // Set before --players is declared, so that the help shows 2 as the default.
    versus.OPTIONS.PLAYERS = 2;
    vs->add_option("--world", versus.OPTIONS.WORLD, "world file to play on (default: the built-in world)");
    ADD_NUMBER_OPTION(*vs, "--players", versus.OPTIONS.PLAYERS, "number of players, 2-10 (A and B in seats 1 and 2)")
        ->capture_default_str();
    ADD_NUMBER_OPTION(*vs, "--win", versus.OPTIONS.WIN, "regions to win (default: every region of the world)");
    ADD_NUMBER_OPTION(*vs, "--move", versus.OPTIONS.MOVE, "armies to move at the end of a turn, 1-99")->capture_default_str();
    vs->add_flag("--retreat", versus.OPTIONS.RETREAT, "allow defending armies to retreat");
    vs->add_flag("--random-styles", versus.OPTIONS.RANDOM_STYLES, "draw the other players' characteristics from each seed");
    ADD_NUMBER_OPTION(*vs, "--first-seed", versus.FIRST_SEED, "S: pair k plays a mix of S+k (--seeds mixed) or S+k")->capture_default_str();
    vs->add_option("--seeds", versus.OPTIONS.SEEDS, "mixed or consecutive, as for play")->capture_default_str();
    ADD_NUMBER_OPTION(*vs, "--round-limit", versus.OPTIONS.ROUND_LIMIT, "rounds after which a game counts as stalled")
        ->capture_default_str();
    ADD_NUMBER_OPTION(*vs, "--jobs", versus.JOBS, "games played at once (default: every core)");
    ADD_NUMBER_OPTION(*vs, "--max-games", versus.MAX_GAMES, "games after which the test gives up undecided")
        ->capture_default_str();
    // With 5 points, H0 gives A a 45 percent chance for a pair and H1 55. The bounds keep the two
    // apart and short of certainty: 0 would make both 50, and 50 would make them 0 and 100.
    ADD_NUMBER_OPTION(*vs, "--delta", versus.DELTA, "H0 and H1: A's chance for a pair 50 minus and plus this many points", 1, 49)
        ->capture_default_str();
    // With at most 49 each, alpha and beta add up to no more than 98, and neither can be 0.
    ADD_NUMBER_OPTION(*vs, "--alpha", versus.ALPHA, "chance in percent of deciding for A when H0 holds", 1, 49)
        ->capture_default_str();
    ADD_NUMBER_OPTION(*vs, "--beta", versus.BETA, "chance in percent of deciding for B when H1 holds", 1, 49)
        ->capture_default_str();
    std::vector<std::string> versus_tunes;
    vs->add_option("--tune", versus_tunes, "set one of the challenger's weights, NAME=VALUE (docs/challenger.md); repeatable")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    vs->add_option("--out", versus.OUT, "write the games' result lines to this file");

    REPORT_PLAN report;
    // No take-last rule is set for this subcommand, so by CLI11's default a single-valued option
    // given twice, such as --plots, is a parse error.
    CLI::App* rep = app.add_subcommand("report", "merge results files and print a table of win rates");
    rep->add_option("files", report.FILES, "results files (for example the shards of a run)")->required();
    rep->add_flag("--csv", report.CSV, "write the report as CSV, one measure a row");
    rep->add_flag("--json", report.JSON, "write the report as JSON (docs/lab.md gives its schema)");
    rep->add_flag("--pool", report.POOL, "pool results of different programs, worlds or options into one report");
    rep->add_flag("--groups", report.GROUPS, "report each program, world and set of options on its own");
    rep->add_option("--plots", report.PLOTS, "folder for PNG and SVG charts");
    ADD_NUMBER_OPTION(*rep, "--plot-seed", report.PLOT_SEED, "seed of the game whose region shares are charted (default: the first)");
    rep->add_option("--python", report.PYTHON, "the Python with matplotlib that draws the charts")->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // A request for help is itself a ParseError in CLI11, so it has to be caught first. exit
        // prints the help and returns 0.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // CLI11's messages can quote the command line, hence ESCAPED.
        std::fprintf(stderr, "velmoria-lab: %s (try --help)\n", ESCAPED(e.what()).c_str());
        return 2;
    }

    if (play->parsed()) {
        for (const std::string& s : styles) {
            const std::string error = ADD_STYLE(s, plan.OPTIONS);
            if (!error.empty()) {
                std::fprintf(stderr, "velmoria-lab: %s\n", error.c_str());
                return 2;
            }
        }
        if (!ADD_TUNES(tunes, plan.OPTIONS)) return 2;
        // An empty text means no --shard was given, and the plan keeps its own values.
        if (!shard.empty()) {
            const std::string error = SET_SHARD(shard, plan);
            if (!error.empty()) {
                std::fprintf(stderr, "velmoria-lab: %s\n", error.c_str());
                return 2;
            }
        }
        // Progress is shown only when stderr is a terminal, which keeps it out of a redirected
        // log.
        plan.PROGRESS = isatty(STDERR_FILENO) == 1;
        // The handlers go in only once the command line has been accepted; until then, and for a
        // report, an interrupt keeps its default action.
        std::signal(SIGINT, STOP_AFTER_GAMES_IN_PROGRESS);
        std::signal(SIGTERM, STOP_AFTER_GAMES_IN_PROGRESS);
        return RUN_PLAY(plan);
    }
    if (vs->parsed()) {
        // A and B are given without a player, so the seat is put in front and ADD_STYLE reads them
        // as it reads --style: "2,2,4,1" as A becomes "1=2,2,4,1", and "challenger" as B becomes
        // "2=challenger". A text that names its own player, such as "3=2,2,4,1", is refused. The
        // message says A or B, since the user typed no player number.
        for (const auto& [player, text] : {std::pair{1, &style_a}, std::pair{2, &style_b}}) {
            const std::string error = ADD_STYLE(std::to_string(player) + "=" + *text, versus.OPTIONS);
            if (!error.empty()) {
                std::fprintf(stderr, "velmoria-lab: versus %s: %s\n", player == 1 ? "A" : "B", error.c_str());
                return 2;
            }
        }
        if (!ADD_TUNES(versus_tunes, versus.OPTIONS)) return 2;
        std::signal(SIGINT, STOP_AFTER_GAMES_IN_PROGRESS);
        std::signal(SIGTERM, STOP_AFTER_GAMES_IN_PROGRESS);
        return RUN_VERSUS(versus);
    }
    // require_subcommand(1) lets a parse succeed only with exactly one subcommand, so with the
    // other two ruled out this is the report. A fourth subcommand would need its own test before
    // this line.
    return RUN_REPORT(report);
}

}  // namespace

// Whatever goes wrong ends with one line and status 1, never with an abort.
int main(int argc, char** argv) {
    try {
        // bad_alloc is also a std::exception, so its handler has to come first. It writes a fixed
        // text, because building an escaped message could need the memory that has just run out.
        return RUN(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("velmoria-lab: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmoria-lab: %s\n", ESCAPED(e.what()).c_str());
    }
    // Reached only from the handlers above; a run that ends normally has already returned its own
    // status.
    return 1;
}
