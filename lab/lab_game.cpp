#include "lab/lab_game.h"

#include <filesystem>

#include "ai/challenger.h"
#include "ai/region_cursor.h"
#include "game/deployment.h"
#include "game/trace.h"
#include "game/turn_cycle.h"
#include "game/view.h"
#include "game/world_file.h"
#include "lab/lab_digest.h"
#include "platform/frontend/unattended.h"
#include "platform/libraries/system.h"
#include "platform/machine/machine.h"

namespace {

// The game record as the program's start-up leaves it, before any setup form.
GAME_DATA_REC FRESH_GAME;

struct FOLLOWED_GAME {
    LAB_RESULT* RESULT = nullptr;
    int32_t ROUND_LIMIT = 0;
    LAB_TURN_WATCHER WATCHER = nullptr;
};
FOLLOWED_GAME FOLLOWED;

void AFTER_TURN(int16_t player) {
    LAB_RESULT& r = *FOLLOWED.RESULT;
    ++r.TURNS;
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
        if (PLAYERS[p].REGS == 0 && r.ELIMINATED[p - 1] == 0) r.ELIMINATED[p - 1] = r.TURNS;
    if (FOLLOWED.WATCHER != nullptr) FOLLOWED.WATCHER(player);
    // The game is quit once the limit's last round is over; the loop honours a
    // quit at the end of this pass, before the end condition is looked at.
    // A game whose winner has just reached the mark is won, not stalled.
    if (ROUND_LIMIT_REACHED(player, FOLLOWED.ROUND_LIMIT)) QUIT = true;
}

// The setup form's "no" to the default characteristics: four draws for every
// possible player, player by player, before the deal reseeds the generator.
void DRAW_PLAYER_STYLES() {
    for (int16_t player = 1; player <= ABS_MAX_PLAYER; ++player)
        for (int16_t attrib = 1; attrib <= MAX_ATTRIB; ++attrib)
            GAME.PLAYER_ATTRIBS[player][attrib] = static_cast<uint8_t>(RANDOM(4) + 1);
}

// The characteristics as the setup form leaves them, with the options' own over them.
void SET_UP_STYLES(const LAB_OPTIONS& options) {
    if (options.RANDOM_STYLES) DRAW_PLAYER_STYLES();
    NEW_GAME_CHALLENGERS = 0;
    for (int16_t player : options.CHALLENGERS) NEW_GAME_CHALLENGERS |= static_cast<uint16_t>(1U << player);
    for (const auto& [player, style] : options.STYLES)
        for (int16_t k = 1; k <= MAX_ATTRIB; ++k) GAME.PLAYER_ATTRIBS[player][k] = style[k - 1];
}

LAB_WORLD_STAMP WORLD_STAMP;

// The built-in world as its world file holds it.
bool SHA256_OF_BUILT_IN_WORLD(std::string& hex) {
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(CURRENT_WORLD_RECORD(), bytes);
    return SHA256_OF_BYTES(bytes.data(), bytes.size(), hex);
}

}  // namespace

const LAB_WORLD_STAMP& PREPARED_WORLD() { return WORLD_STAMP; }

std::vector<LAB_STYLE> LAB_STYLES_OF(const LAB_OPTIONS& options, uint32_t seed) {
    GAME = FRESH_GAME;
    SET_FIXED_SEED(seed);
    SET_UP_STYLES(options);
    std::vector<LAB_STYLE> styles;
    for (int16_t p = 1; p <= options.PLAYERS; ++p) {
        LAB_STYLE s{};
        for (int16_t k = 1; k <= MAX_ATTRIB; ++k) s[k - 1] = GAME.PLAYER_ATTRIBS[p][k];
        styles.push_back(s);
    }
    return styles;
}

bool PREPARE_LAB_WORLD(LAB_OPTIONS& options, std::string& error) {
    WORLD_DATA_INIT();
    if (!options.WORLD.empty()) {
        std::error_code ec;
        // Opening a world file creates a missing one, so a missing file is caught first.
        if (!std::filesystem::is_regular_file(options.WORLD, ec)) {
            error = "cannot read the world file " + options.WORLD;
            return false;
        }
        if (!LOAD_WORLD_DETAILS(options.WORLD)) {
            error = options.WORLD + " is not a world file the game can play on";
            return false;
        }
        WORLD_FILE_NAME = std::filesystem::path(options.WORLD).filename().string();
    }
    FRESH_GAME = GAME;
    std::string sha;
    if (!(options.WORLD.empty() ? SHA256_OF_BUILT_IN_WORLD(sha) : SHA256_OF_FILE(options.WORLD, sha))) {
        error = "cannot read the world file " + options.WORLD;
        return false;
    }
    WORLD_STAMP = {std::string(WORLD_NAME), std::string(WORLD_FILE_NAME), sha};

    if (options.PLAYERS < 2 || options.PLAYERS > ABS_MAX_PLAYER) {
        error = "--players takes a number from 2 to 10";
        return false;
    }
    // As the setup form takes it: more than an equal share of the world.
    const int16_t low = static_cast<int16_t>(MAX_REG / options.PLAYERS + 1);
    if (options.WIN == 0) options.WIN = MAX_REG;
    if (options.WIN < low || options.WIN > MAX_REG) {
        error = "--win takes a number from " + std::to_string(low) + " to " + std::to_string(MAX_REG) + " for " +
                std::to_string(options.PLAYERS) + " players on this world";
        return false;
    }
    if (options.MOVE < 1 || options.MOVE > 99) {
        error = "--move takes a number from 1 to 99";
        return false;
    }
    for (const auto& [player, style] : options.STYLES) {
        if (player < 1 || player > options.PLAYERS) {
            error = "--style names player " + std::to_string(player) + " of " + std::to_string(options.PLAYERS);
            return false;
        }
        for (uint8_t v : style)
            if (v < 1 || v > 4) {
                error = "--style values run from 1 to 4";
                return false;
            }
    }
    for (int16_t player : options.CHALLENGERS)
        if (player < 1 || player > options.PLAYERS) {
            error = "--style names player " + std::to_string(player) + " of " + std::to_string(options.PLAYERS);
            return false;
        }
    const CHALLENGER_WEIGHTS defaults = CHALLENGER_WEIGHT;
    for (const auto& [name, value] : options.TUNE)
        if (!SET_CHALLENGER_WEIGHT(name, value)) {
            CHALLENGER_WEIGHT = defaults;
            error = "--tune knows no weight " + name + " (docs/challenger.md lists them)";
            return false;
        }
    if (options.ROUND_LIMIT < 1 || options.ROUND_LIMIT > 30000) {
        error = "--round-limit takes a number from 1 to 30000";
        return false;
    }
    return true;
}

LAB_RESULT PLAY_LAB_GAME(const LAB_OPTIONS& options, int64_t game, uint32_t seed, LAB_TURN_WATCHER watcher) {
    // The headless machine is made ready once in a process, by its first game:
    // nothing is drawn and nobody types, and no rule reads what a game leaves
    // on it, so a worker need not pay for a fresh machine (the most of a short
    // game's time) before every game.
    static bool machine_ready = false;
    if (!machine_ready) {
        MACHINE_RESET();
        machine_ready = true;
    }
    SET_BACKEND(UNATTENDED_BACKEND());
    SET_VIEW(NO_VIEW);
    SET_PROMPTS(NO_PROMPTS);

    // What a fresh program holds before its first game.
    GAME = FRESH_GAME;
    CURR_REG = 0;
    TEMP_MEGAPOWER = 0;
    KEY = 0;
    CARD_GIVEN = false;
    SET_FIXED_SEED(seed);

    // The setup form's answers for a simulation.
    GAME.NUM_PLAYERS = options.PLAYERS;
    GAME.END_CONDITION = options.WIN;
    GAME.NUM_MOVE_ARMIES = options.MOVE;
    GAME.HUMAN_PLAYER = 0;
    GAME.PREV_HUMAN = 1;
    GAME.SIMULATION_MODE = 1;
    GAME.RETREAT_ALLOWED = options.RETREAT ? 1 : 0;
    GAME.LEVEL = 1;
    DEL_FACTOR = 0;
    WAITS = false;
    SET_UP_STYLES(options);

    LAB_RESULT r;
    r.GAME = game;
    r.SEED = seed;
    r.ELIMINATED.assign(options.PLAYERS, 0);
    r.CHALLENGERS = options.CHALLENGERS;
    for (int16_t p = 1; p <= options.PLAYERS; ++p) {
        LAB_STYLE s{};
        for (int16_t k = 1; k <= MAX_ATTRIB; ++k) s[k - 1] = GAME.PLAYER_ATTRIBS[p][k];
        r.STYLES.push_back(s);
    }

    FOLLOWED = {&r, options.ROUND_LIMIT, watcher};
    SET_TURN_WATCHER(AFTER_TURN);
    INIT_REGIONS();
    GAME_INIT();
    MAIN_GAME_LOOP();
    SET_TURN_WATCHER(nullptr);
    FOLLOWED = {};

    // A game won before the end of a round counts that round.
    r.ROUNDS = static_cast<int16_t>(CURR_PLAYER == GAME.NUM_PLAYERS ? GAME.TURN - 1 : GAME.TURN);
    r.STALLED = QUIT;
    if (!QUIT)
        for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
            if (PLAYERS[p].REGS >= GAME.END_CONDITION) r.WINNER = p;
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p) {
        r.REGIONS.push_back(PLAYERS[p].REGS);
        r.ARMIES.push_back(PLAYERS[p].ARMIES);
    }
    return r;
}
