/*
 * Plays A against B in pairs of games, both on one seed with the two seats exchanged, until a
 * sequential test decides or the games run out. RUN_VERSUS checks the plan, plays a batch, parses
 * each result line back and has AHEAD compare the two seats. Each pair that favours one side is
 * one observation for SPRT, whose state ends the loop. The report on stdout comes last, after the
 * results file has been closed without error.
 */
#include "lab/lab_versus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "lab/lab_design.h"
#include "lab/lab_play.h"
#include "lab/lab_report.h"
#include "lab/lab_results.h"
#include "platform/host/terminal_text.h"

// Each success or failure adds a fixed step to the log-likelihood ratio, and the bounds follow
// from the error rates. With p0 0.45, p1 0.55 and both rates 0.05 the steps are about +0.201 and
// -0.201 and the bounds -2.944 and +2.944, so a lead of 15 successes decides. All four arguments
// must lie strictly between 0 and 1, or the logarithms are not finite.
SPRT::SPRT(double p0, double p1, double alpha, double beta)
    : win_(std::log(p1 / p0)),
      loss_(std::log((1 - p1) / (1 - p0))),
      lower_(std::log(beta / (1 - alpha))),
      upper_(std::log((1 - beta) / alpha)) {}

// The first verdict stands: later calls return it and count nothing more.
SPRT::VERDICT SPRT::ADD(bool success) {
    if (state_ != VERDICT::GOING) return state_;
    ++n_;
    k_ += success;
    llr_ += success ? win_ : loss_;
    if (llr_ >= upper_) state_ = VERDICT::H1;
    if (llr_ <= lower_) state_ = VERDICT::H0;
    return state_;
}

namespace {

// The message is passed as an argument, not as the format, so a percent sign in a file name does
// no harm.
void SAY(const std::string& message) { std::fprintf(stderr, "velmoria-lab: %s\n", ESCAPED(message).c_str()); }

// +1 when seat a finished ahead of seat b, -1 behind, 0 level.
int AHEAD(const LAB_RESULT& r, size_t a, size_t b) {
    // The winner ranks highest, then all who were never eliminated, level with each other, then
    // the rest by a higher ELIMINATED value. With 12 for seat a and 30 for seat b, b is ahead and
    // the result is -1.
    auto place = [&](size_t p) -> int64_t {
        if (r.WINNER == static_cast<int16_t>(p + 1)) return INT64_MAX;
        return r.ELIMINATED[p] == 0 ? INT64_MAX - 1 : r.ELIMINATED[p];
    };
    return place(a) > place(b) ? 1 : place(a) < place(b) ? -1 : 0;
}

// What seat `player` of the first game of a pair plays: "challenger" or its characteristics.
std::string SEAT_STYLE(const LAB_OPTIONS& options, int16_t player) {
    // The binary search needs the challengers in ascending order.
    if (std::binary_search(options.CHALLENGERS.begin(), options.CHALLENGERS.end(), player)) return "challenger";
    const auto style = options.STYLES.find(player);
    return style == options.STYLES.end() ? "?" : STYLE_TEXT(style->second);
}

}  // namespace

int RUN_VERSUS(VERSUS_PLAN plan) {
    // The plan is taken by value, so this changes only the copy. It has to come before the checks
    // and the games, which all get these options.
    plan.OPTIONS.DESIGN = "versus";
    std::string error;
    if (!PREPARE_LAB_WORLD(plan.OPTIONS, error)) {
        SAY(error);
        return 2;
    }
    if (const std::string bad = CHECK_DESIGN(plan.OPTIONS); !bad.empty()) {
        SAY(bad);
        return 2;
    }
    if (plan.MAX_GAMES < 2 || plan.MAX_GAMES % 2 != 0) {
        SAY("--max-games takes an even number of at least 2: each seed is played twice");
        return 2;
    }
    // Two games share a seed, so half as many seeds are needed as games. Computed in 64 bits,
    // since a 32-bit sum could wrap and pass: from seed 4294967295, 2 games fit and 4 do not.
    if (static_cast<uint64_t>(plan.FIRST_SEED) + static_cast<uint64_t>(plan.MAX_GAMES / 2) - 1 > UINT32_MAX) {
        SAY("the seeds of the games run past 4294967295; lower --first-seed or --max-games");
        return 2;
    }
    std::FILE* out = nullptr;
    if (!plan.OUT.empty()) {
        std::error_code ec;
        // Checked before opening, because mode "w" would empty an existing file.
        if (std::filesystem::exists(plan.OUT, ec)) {
            SAY(plan.OUT + " exists; choose another file");
            return 2;
        }
        out = std::fopen(plan.OUT.c_str(), "w");
        if (out == nullptr) {
            SAY("cannot write " + plan.OUT);
            return 1;
        }
    }
    // The plan gives percentages: a DELTA of 5 tests 0.45 against 0.55.
    const double delta = plan.DELTA / 100.0, alpha = plan.ALPHA / 100.0, beta = plan.BETA / 100.0;
    SPRT test(0.5 - delta, 0.5 + delta, alpha, beta);
    const int jobs = plan.JOBS > 0 ? plan.JOBS : AVAILABLE_CORES();
    // Games are played a batch at a time and weighed pair by pair in seed
    // order, so the verdict and the games it took do not depend on the jobs.
    const int64_t batch = std::max<int64_t>(2, 4 * static_cast<int64_t>(jobs) * 2);
    // Games played and games weighed are counted apart: a verdict in the middle of a batch leaves
    // the rest of it out of the counts and the file.
    int64_t next = 0, weighed = 0, games_ahead[3] = {0, 0, 0};  // B ahead, level, A ahead
    int64_t pairs[3] = {0, 0, 0};                                // for B, even, for A
    bool write_failed = false;
    while (test.STATE() == SPRT::VERDICT::GOING && next < plan.MAX_GAMES && !LAB_STOP) {
        std::vector<int64_t> games;
        for (int64_t g = next; g < std::min(plan.MAX_GAMES, next + batch); ++g) games.push_back(g);
        // Keyed by game, so the pairs are weighed in seed order whatever order the lines come in.
        std::map<int64_t, std::string> lines;
        if (!PLAY_GAMES(plan.OPTIONS, plan.FIRST_SEED, games, jobs,
                        [&](int64_t game, const std::string& line) { lines.emplace(game, line); }, error)) {
            SAY(error);
            if (out) std::fclose(out);
            return 1;
        }
        for (int64_t g = next; g + 1 < next + static_cast<int64_t>(games.size()) && test.STATE() == SPRT::VERDICT::GOING;
             g += 2) {
            if (!lines.contains(g) || !lines.contains(g + 1)) break;  // stopped by an interrupt
            int score = 0;
            for (int64_t h = g; h <= g + 1; ++h) {
                LAB_RECORD record;
                std::string reason;
                if (!PARSE_RESULT_LINE(lines[h], record, reason)) {
                    SAY("game " + std::to_string(h) + ": " + reason);
                    if (out) std::fclose(out);
                    return 1;
                }
                // A sits in seat 1 of the first game of a pair, in seat 2 of the second.
                const int a_ahead = h == g ? AHEAD(record.RESULT, 0, 1) : AHEAD(record.RESULT, 1, 0);
                ++games_ahead[a_ahead + 1];
                score += a_ahead;
                if (out && (std::fputs(lines[h].c_str(), out) < 0 || std::fputc('\n', out) == EOF)) write_failed = true;
            }
            weighed = g + 2;
            // Winning one game and losing the other gives 0, an even pair; finishing ahead in one
            // and level in the other gives 1, a pair for A.
            ++pairs[score > 0 ? 2 : score < 0 ? 0 : 1];
            // Even pairs say nothing about which is stronger and are kept from the test, so its
            // chances concern only pairs that favour one side.
            if (score != 0) test.ADD(score > 0);
        }
        next += static_cast<int64_t>(games.size());
        // Fewer lines than games means the batch was cut short, so no further one is started.
        if (static_cast<int64_t>(lines.size()) < static_cast<int64_t>(games.size())) break;
    }
    // Buffered output may fail only when it is flushed here, so the result of closing counts as a
    // write too.
    if (out && std::fclose(out) != 0) write_failed = true;
    if (write_failed) {
        SAY("cannot write the results to " + plan.OUT);
        return 1;
    }

    const std::string a = SEAT_STYLE(plan.OPTIONS, 1), b = SEAT_STYLE(plan.OPTIONS, 2);
    std::printf("A %s against B %s, %d players, paired seeds: each seed twice, A and B exchanging seats 1 and 2\n",
                a.c_str(), b.c_str(), plan.OPTIONS.PLAYERS);
    std::printf("SPRT on the pairs that favour one of them: H0 A's chance %.2f (B the stronger) against H1 %.2f "
                "(A the stronger), alpha %d%%, beta %d%%; stops at a log-likelihood ratio of %.3f or %.3f\n",
                0.5 - delta, 0.5 + delta, plan.ALPHA, plan.BETA, test.LOWER(), test.UPPER());
    std::printf("games %lld (%lld pairs): pairs for A %lld, for B %lld, even %lld\n", static_cast<long long>(weighed),
                static_cast<long long>(weighed / 2), static_cast<long long>(pairs[2]), static_cast<long long>(pairs[0]),
                static_cast<long long>(pairs[1]));
    double low, high;
    // Level games are left out of the share; with none decided the percentage is printed as 0 to
    // avoid dividing by zero.
    const int64_t decisive = games_ahead[0] + games_ahead[2];
    WILSON_INTERVAL(games_ahead[2], decisive, low, high);
    std::printf("A finished ahead of B in %lld of %lld games where they did not finish level (%.1f%%, 95%% interval "
                "%.1f%%-%.1f%%, the games taken as independent)\n",
                static_cast<long long>(games_ahead[2]), static_cast<long long>(decisive),
                decisive ? 100.0 * static_cast<double>(games_ahead[2]) / static_cast<double>(decisive) : 0.0,
                100 * low, 100 * high);
    const char* verdict = test.STATE() == SPRT::VERDICT::H1   ? "A is the stronger (H1)"
                          : test.STATE() == SPRT::VERDICT::H0 ? "B is the stronger (H0)"
                                                              : "undecided";
    std::printf("verdict: %s after %lld games, log-likelihood ratio %.3f\n", verdict, static_cast<long long>(weighed),
                test.LLR());
    std::fflush(stdout);
    // 130 is the shell's usual status for an interrupted program. A verdict reached before the
    // interrupt still returns 0.
    if (LAB_STOP && test.STATE() == SPRT::VERDICT::GOING) return 130;
    return 0;
}
