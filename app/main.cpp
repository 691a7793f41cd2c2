// velmoria: reads the command line and the remembered settings, starts the
// machine with the backend chosen, moves into the game's folder and runs the
// game's program body. Options never change the game's rules.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/folders.h"
#include "app/settings.h"
#include "display/comfort.h"
#include "display/mouse.h"
#include "display/pointer.h"
#include "program/program.h"
#include "game/trace.h"
#include "game/turn_cycle.h"
#include "game/world_data.h"
#include "platform/frontend/caption.h"
#include "platform/libraries/dos.h"
#include "platform/headless/headless.h"
#include "platform/frontend/journal.h"
#include "platform/machine/machine.h"
#include "platform/sdl/sdl_backend.h"
#ifdef VELMORIA_BROWSER
#include "app/page_saves.h"
#include "platform/browser/browser_backend.h"
#endif
#include "platform/host/terminal_text.h"
#include "platform/libraries/system.h"

namespace {

// A message on stderr. Messages name files and quote them, and neither a
// file's name nor its bytes may reach the terminal as a command.
void SAY(const std::string& message) { std::fprintf(stderr, "velmoria: %s\n", ESCAPED(message).c_str()); }

// Paths given on the command line mean what they meant where the program was
// started, also once it has moved into the game's folder.
void make_absolute(std::string& path) {
    if (!path.empty()) path = std::filesystem::absolute(path).lexically_normal().string();
}

#ifndef VELMORIA_BROWSER
WINDOW_OPTIONS window_options_for(const SETTINGS& s) {
    WINDOW_OPTIONS w;
    w.SPEED = s.SPEED;
    w.FULLSCREEN = s.FULLSCREEN;
    w.WIDTH = s.WINDOW_WIDTH;
    w.HEIGHT = s.WINDOW_HEIGHT;
    w.X = s.WINDOW_X;
    w.Y = s.WINDOW_Y;
    w.COMFORT = s.COMFORT;
    w.HIGH_CONTRAST = s.HIGH_CONTRAST;
    w.SHARP_SCALING = s.SHARP_SCALING;
    return w;
}
#endif

// The run's options and settings, for the window's closing moment.
PROGRAM_OPTIONS options;
#ifndef VELMORIA_BROWSER
SETTINGS remembered;
std::string settings_file;

void remember_window(const WINDOW_STATE& state) {
    SETTINGS final_state = remembered;
    final_state.WINDOW_WIDTH = state.WIDTH;
    final_state.WINDOW_HEIGHT = state.HEIGHT;
    if (state.X && state.Y) {
        final_state.WINDOW_X = state.X;
        final_state.WINDOW_Y = state.Y;
    }
    final_state.FULLSCREEN = state.FULLSCREEN;
    final_state.SPEED = state.SPEED;
    // Only a game that had a mouse to choose from says anything about the choice.
    if (MOUSE_PRESENT) final_state.MOUSE = USING_MOUSE;
    // The settings page's choices, the comfort layer's for the next start.
    final_state.COMFORT = state.COMFORT;
    final_state.HIGH_CONTRAST = state.HIGH_CONTRAST;
    final_state.SHARP_SCALING = state.SHARP_SCALING;
    std::string error;
    if (!WRITE_SETTINGS(settings_file, SETTINGS_TO_KEEP(remembered, final_state, options), error))
        SAY(error);
}
#endif

// A headless run ends once a game is still going after the round limit: a game
// that cannot end (players with no link between them, or 999 armies on every
// border) would otherwise play, and write its trace, for ever. The window's
// player can always stop a game, so window runs have no limit.
// The rounds are counted from where the run's game began, a new one or a
// loaded one: a save from far into a game gets the whole limit, not one round.
void stop_at_round_limit(int16_t player) {
    if (player != GAME.NUM_PLAYERS) return;
    static int16_t last_turn = 0;
    static int32_t rounds = 0;
    // The counter is 16 bits and may wrap; any other jump is a new game or a load.
    rounds = GAME.TURN == static_cast<int16_t>(last_turn + 1) ? rounds + 1 : 1;
    last_turn = GAME.TURN;
    if (!ROUND_LIMIT_REACHED(player, options.ROUND_LIMIT + (GAME.TURN - rounds))) return;
    std::fprintf(stderr, "velmoria: the game was still going after round %d, so the run ends at its round limit "
                 "(--round-limit %d)\n",
                 GAME.TURN, static_cast<int>(options.ROUND_LIMIT));
    END_HEADLESS_RUN(HEADLESS_ROUND_LIMIT);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, message;
    switch (PARSE_COMMAND_LINE(argc, argv, options, out, message)) {
        case PARSE_RESULT::DONE:
            std::fputs(out.c_str(), stdout);
            return 0;
        case PARSE_RESULT::BAD:
            std::fprintf(stderr, "%s\n", ESCAPED(message).c_str());
            return 2;
        case PARSE_RESULT::RUN:
            break;
    }
    make_absolute(options.FINAL_TEXT);
    make_absolute(options.FINAL_PNG);
    make_absolute(options.GAME_FOLDER);
    make_absolute(options.DATA_FOLDER);
    make_absolute(options.SETTINGS_FILE);
    make_absolute(options.RECORD_PATH);

    if (!options.TRACE_PATH.empty() && !TRACE_OPEN(options.TRACE_PATH)) {
        SAY("cannot write the trace file " + options.TRACE_PATH);
        return 2;
    }
    std::string data_folder =
        options.DATA_FOLDER.empty() ? SHIPPED_DATA_FOLDER(RUNNING_PROGRAM_PATH()) : options.DATA_FOLDER;

    std::unique_ptr<BACKEND> backend;
    std::string error;
    SETTINGS settings;
    std::shared_ptr<SCRIPT_PLAYER> script;  // a headless script, or the journal the window replays
    std::string game_folder = options.GAME_FOLDER;
    if (options.HEADLESS) {
        // Headless runs are scripts and tests: no remembered settings, and the
        // current directory stays the game's folder unless --dir says otherwise.
        // They play the exact game unless told otherwise.
        settings.COMFORT = false;
        settings = WITH_OVERRIDES(settings, options);
        HEADLESS_OPTIONS headless;
        headless.SCRIPT_PATH = options.SCRIPT_PATH;
        headless.FINAL_TEXT = options.FINAL_TEXT;
        headless.FINAL_PNG = options.FINAL_PNG;
        script = READ_SCRIPT(headless.SCRIPT_PATH, error);
        if (script) backend = MAKE_HEADLESS_BACKEND_FOR(script, headless);
        if (!backend) {
            SAY(error);
            return HEADLESS_SCRIPT_ERROR;
        }
        SET_TURN_WATCHER(stop_at_round_limit);
    } else {
#ifdef VELMORIA_BROWSER
        // The page: the address gives the pace, and the page names the game's
        // folder (kept in the browser's storage) and the data folder with --dir
        // and --data. Nothing is remembered in a settings file.
        settings = WITH_OVERRIDES(settings, options);
        BROWSER_OPTIONS page_options;
        page_options.SPEED = settings.SPEED;
        page_options.SAVE_PROBLEM = SAVE_IMPORT_PROBLEM;
        // Comfort mode: leaving the page in the middle of a game asks first.
        page_options.ASK_BEFORE_CLOSING = [] { return COMFORT_MODE && CURRENT_CAPTION() != DEFAULT_CAPTION; };
        backend = MAKE_BROWSER_BACKEND(page_options, error);
#else
        settings_file = options.SETTINGS_FILE.empty() ? USER_SETTINGS_FILE() : options.SETTINGS_FILE;
        if (!READ_SETTINGS(settings_file, remembered, error)) SAY(error);
        settings = WITH_OVERRIDES(remembered, options);
        WINDOW_OPTIONS window = window_options_for(settings);
        // Comfort mode: a close in the middle of a game (its turns captioned) asks first.
        window.ASK_BEFORE_CLOSING = [] { return COMFORT_MODE && CURRENT_CAPTION() != DEFAULT_CAPTION; };
        if (!options.REPLAY_PATH.empty()) {
            script = READ_SCRIPT(options.REPLAY_PATH, error);
            if (!script) {
                SAY(error);
                return HEADLESS_SCRIPT_ERROR;
            }
            window.REPLAY = script;
        }
        backend = MAKE_WINDOW_BACKEND(window, error, remember_window);
#endif
        if (!backend) {
            SAY("cannot open a window (" + error + "); try --headless --script FILE");
            return 1;
        }
        if (game_folder.empty()) game_folder = USER_GAME_FOLDER();
    }
    if (!game_folder.empty() && !ENTER_GAME_FOLDER(game_folder, error)) {
        SAY(error);
        return 2;
    }

    // Reading a script or journal set the seeds it records; a seed given here wins.
    if (options.SEED) SET_FIXED_SEED(options.SEED);
    MACHINE_RESET();
    DOS_SET_DATA_DIR(data_folder);
    SET_BACKEND(backend.get());
    INSTALL_RUNTIME_ERROR_TRAPS();
    START_UNITS();
    // The challengers a script or journal names are the recorded session's; a
    // choice given here wins.
    NEW_GAME_CHALLENGERS = options.CHALLENGERS;
    if (script && options.CHALLENGERS == 0 && script->CHALLENGERS()) NEW_GAME_CHALLENGERS = *script->CHALLENGERS();
    // A script or journal's mouse choice is the recorded session's; a choice
    // given here wins, as the seed given here does.
    if (script && script->USE_MOUSE() && !options.MOUSE) settings.MOUSE = *script->USE_MOUSE();
    if (!settings.MOUSE) USING_MOUSE = false;
    // So is its comfort mode, which decides what its prompts accept: a journal
    // from before the mode was written down played the exact game.
    if (script && !options.COMFORT) settings.COMFORT = script->COMFORT().value_or(false);
    COMFORT_MODE = settings.COMFORT;
    HIGH_CONTRAST = settings.HIGH_CONTRAST;
    if (!options.RECORD_PATH.empty() &&
        !JOURNAL_START(options.RECORD_PATH, settings.MOUSE, settings.COMFORT, error, NEW_GAME_CHALLENGERS)) {
        SAY(error);
        return 2;
    }
    PROGRAM_BODY();
}
