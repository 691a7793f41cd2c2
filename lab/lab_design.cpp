/*
 * Turns a game's number within a run into a seed and a seating, then plays it and formats the
 * result. Games are numbered so that all seatings of one seed follow each other before the next
 * seed begins. PLAY_RUN_GAME takes its seed and options from GAME_SETUP, which relies on SEATINGS
 * for the division.
 */
#include "lab/lab_design.h"

#include <algorithm>

#include "lab/lab_results.h"

// Each step can be undone: a shifted xor, or a multiplication by an odd number modulo 2^32.
// Different inputs therefore give different seeds, and 0 stays 0.
uint32_t MIX_SEED(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

// GAME_SETUP divides by this count, so PLAYERS must not be 0 under rotate.
int64_t SEATINGS(const LAB_OPTIONS& options) {
    if (options.DESIGN == "rotate") return options.PLAYERS;
    if (options.DESIGN == "versus") return 2;
    return 1;
}

std::string CHECK_DESIGN(const LAB_OPTIONS& options) {
    if (options.SEEDS != "mixed" && options.SEEDS != "consecutive") return "--seeds takes mixed or consecutive";
    if (options.DESIGN != "single" && options.DESIGN != "rotate" && options.DESIGN != "versus")
        return "--design takes single or rotate";
    return {};
}

LAB_GAME_SETUP GAME_SETUP(const LAB_OPTIONS& run, uint32_t first_seed, int64_t game) {
    const int64_t seatings = SEATINGS(run);
    // Under rotate with 4 players, game 6 gets index 1 and rotation 2.
    const int64_t index = game / seatings;
    LAB_GAME_SETUP setup;
    const uint32_t base = static_cast<uint32_t>(first_seed + static_cast<uint64_t>(index));
    setup.SEED = run.SEEDS == "consecutive" ? base : MIX_SEED(base);
    setup.ROTATION = static_cast<int16_t>(game % seatings);
    setup.OPTIONS = run;
    if (run.DESIGN == "single") return setup;
    const std::vector<LAB_STYLE> styles = LAB_STYLES_OF(run, setup.SEED);
    const size_t n = styles.size();
    // The challenger is a style too: it moves with the seat it was given, its
    // (unused) characteristics with it.
    setup.OPTIONS.CHALLENGERS.clear();
    for (size_t p = 0; p < n; ++p) {
        size_t from = p;
        // With 4 seats and rotation 1, seat 1 takes the style of seat 2, and seat 4 wraps round to
        // that of seat 1.
        if (run.DESIGN == "rotate") from = (p + static_cast<size_t>(setup.ROTATION)) % n;
        if (run.DESIGN == "versus" && setup.ROTATION == 1 && p < 2) from = 1 - p;
        setup.OPTIONS.STYLES[static_cast<int16_t>(p + 1)] = styles[from];
        // The binary search needs run.CHALLENGERS in ascending order. The new list comes out
        // ascending too, because p only grows.
        if (std::binary_search(run.CHALLENGERS.begin(), run.CHALLENGERS.end(), static_cast<int16_t>(from + 1)))
            setup.OPTIONS.CHALLENGERS.push_back(static_cast<int16_t>(p + 1));
    }
    return setup;
}

std::string PLAY_RUN_GAME(const LAB_OPTIONS& run, uint32_t first_seed, int64_t game) {
    const LAB_GAME_SETUP setup = GAME_SETUP(run, first_seed, game);
    LAB_RESULT r = PLAY_LAB_GAME(setup.OPTIONS, game, setup.SEED);
    r.ROTATION = setup.ROTATION;
    return RESULT_LINE(run, r);
}
