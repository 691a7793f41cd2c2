/*
 * Plays the same seeded games on the planned world and on World 1990 and turns the outcomes into a
 * text report. CHECK_WORLD goes through the player counts from 2 to ABS_MAX_PLAYER; PLAY prepares
 * a world, runs its games and adds them to a TALLY. The planned world's results are also kept for
 * the table of seats, which spans the player counts. Warnings gather in a list while the tables
 * are built and close the report. A world has to be prepared before its games are played or its
 * name is read.
 */
#include "tools/world_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/world_data.h"
#include "lab/lab_game.h"
#include "lab/lab_report.h"
#include "platform/machine/cp437.h"

namespace {

struct TALLY {
    int64_t GAMES = 0, STALLED = 0;
    std::vector<double> ROUNDS;  // of the won games
};

std::string PERCENT(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
    return text;
}

std::string INTERVAL(int64_t count, int64_t of) {
    double low = 0, high = 0;
    WILSON_INTERVAL(count, of, low, high);
    return PERCENT(low) + "-" + PERCENT(high);
}

// Text as wide as its column or wider still gets one space, so that columns cannot run together.
std::string PAD(const std::string& s, std::size_t width) {
    return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

// The games at `players` players on the world of `file` (empty: World 1990).
bool PLAY(const std::string& file, int16_t players, const WORLD_CHECK_PLAN& plan, TALLY& tally,
          std::vector<LAB_RESULT>* results, std::string& error) {
    LAB_OPTIONS options;
    options.WORLD = file;
    options.PLAYERS = players;
    options.RANDOM_STYLES = true;
    options.ROUND_LIMIT = plan.ROUND_LIMIT;
    if (!PREPARE_LAB_WORLD(options, error)) return false;
    for (int32_t g = 0; g < plan.GAMES; ++g) {
        // Game g has the same seed on both worlds and at each number of players: with FIRST_SEED 1
        // and 100 games, seeds 1 to 100.
        const LAB_RESULT r = PLAY_LAB_GAME(options, g, plan.FIRST_SEED + static_cast<uint32_t>(g));
        ++tally.GAMES;
        if (r.STALLED) ++tally.STALLED;
        else tally.ROUNDS.push_back(r.ROUNDS);
        if (results) results->push_back(r);
    }
    return true;
}

}  // namespace

bool CHECK_WORLD(const WORLD_CHECK_PLAN& plan, std::string& report, int& warnings, std::string& error) {
    warnings = 0;
    std::string name;
    {
        LAB_OPTIONS options;
        options.WORLD = plan.WORLD;
        options.PLAYERS = 2;
        if (!PREPARE_LAB_WORLD(options, error)) return false;
        // The name is taken now, since PLAY later prepares World 1990 in this world's place.
        name = CP437_TO_UTF8(WORLD_NAME.str());
    }
    report = "\"" + name + "\" (" + plan.WORLD + "): " + std::to_string(plan.GAMES) +
             " games at each number of players, characteristics drawn from each game's seed, a game still going "
             "after round " + std::to_string(plan.ROUND_LIMIT) + " stalled; beside it World 1990, same seeds\n\n";
    report += "players  stalled  95% interval   World 1990   95% interval   rounds of the won games (median)\n";
    std::vector<std::string> said;
    std::vector<LAB_RESULT> results;
    TALLY all, all90;
    for (int16_t players = 2; players <= ABS_MAX_PLAYER; ++players) {
        TALLY here, w90;
        if (!PLAY(plan.WORLD, players, plan, here, &results, error) || !PLAY("", players, plan, w90, nullptr, error))
            return false;
        std::sort(here.ROUNDS.begin(), here.ROUNDS.end());
        // Both divisors equal plan.GAMES, which has to be at least 1 for the shares to be numbers.
        const double share = static_cast<double>(here.STALLED) / here.GAMES,
                     share90 = static_cast<double>(w90.STALLED) / w90.GAMES;
        report += PAD(std::to_string(players), 9) + PAD(PERCENT(share), 9) + PAD(INTERVAL(here.STALLED, here.GAMES), 15) +
                  PAD(PERCENT(share90), 13) + PAD(INTERVAL(w90.STALLED, w90.GAMES), 15) +
                  (here.ROUNDS.empty() ? "-" : std::to_string(static_cast<int>(std::lround(QUANTILE(here.ROUNDS, 0.5))))) +
                  "\n";
        // Only a difference the games show for certain: the intervals apart.
        double low = 0, high = 0, low90 = 0, high90 = 0;
        WILSON_INTERVAL(here.STALLED, here.GAMES, low, high);
        WILSON_INTERVAL(w90.STALLED, w90.GAMES, low90, high90);
        // At 100 games, 30 stalled (21.9% to 39.6%) against 10 (5.5% to 17.4%) warns; 20 (13.3% to
        // 28.9%) does not, as the intervals overlap. Stalling less than World 1990 is no warning.
        if (low > high90)
            said.push_back("at " + std::to_string(players) + " players " + PERCENT(share) +
                           " of the games stall, more than World 1990's " + PERCENT(share90) +
                           ": give the players more regions, or larger bonuses");
        all.GAMES += here.GAMES;
        all.STALLED += here.STALLED;
        all90.GAMES += w90.GAMES;
        all90.STALLED += w90.STALLED;
    }
    report += PAD("all", 9) + PAD(PERCENT(static_cast<double>(all.STALLED) / all.GAMES), 9) +
              PAD(INTERVAL(all.STALLED, all.GAMES), 15) +
              PAD(PERCENT(static_cast<double>(all90.STALLED) / all90.GAMES), 13) + INTERVAL(all90.STALLED, all90.GAMES) +
              "\n\n";

    // Each seat's wins against its fair share: one of the players of each won
    // game it sat in.
    report += "seat  won games  wins  rate    95% interval   fair share\n";
    for (int seat = 1; seat <= ABS_MAX_PLAYER; ++seat) {
        int64_t games = 0, wins = 0;
        double fair = 0;
        for (const LAB_RESULT& r : results) {
            const int players = static_cast<int>(r.STYLES.size());
            // A stalled game has no winner to count, and a game with fewer players than this
            // seat's number did not have the seat.
            if (r.STALLED || players < seat) continue;
            ++games;
            // Summed here and divided by the games below: one won game of two players and one of
            // four give (0.5 + 0.25) / 2 = 37.5%.
            fair += 1.0 / players;
            if (r.WINNER == seat) ++wins;
        }
        if (games == 0) continue;
        fair /= static_cast<double>(games);
        const double rate = static_cast<double>(wins) / games;
        double low = 0, high = 0;
        WILSON_INTERVAL(wins, games, low, high);
        report += PAD(std::to_string(seat), 6) + PAD(std::to_string(games), 11) + PAD(std::to_string(wins), 6) +
                  PAD(PERCENT(rate), 8) + PAD(PERCENT(low) + "-" + PERCENT(high), 15) + PERCENT(fair) + "\n";
        // Far from fair: out of the interval, and by more than a fifth.
        if ((fair < low || fair > high) && std::abs(rate - fair) > fair / 5)
            said.push_back("seat " + std::to_string(seat) + " wins " + PERCENT(rate) + " of the games it sits in, "
                           "its fair share " + PERCENT(fair));
    }
    for (const std::string& s : said) report += "warning: " + s + "\n";
    warnings = static_cast<int>(said.size());
    return true;
}
