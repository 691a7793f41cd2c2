// The lab's methods against cases whose answer is known: ratings recover the
// strengths a synthetic tournament was drawn with, the sequential test keeps
// its stated error rates, the mixed seeds sample the drawn characteristics as
// independent draws would, and the designs seat the characteristics as stated.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "lab/lab_design.h"
#include "lab/lab_ratings.h"
#include "lab/lab_versus.h"

namespace {

// Orders drawn from the Plackett-Luce model: each player's finishing time is
// exponential with rate exp(theta) of its item; the first to finish is ahead.
void TOURNAMENT(PAIR_RATINGS& ratings, const std::vector<double>& theta, int players, int games, bool second_pass,
                uint32_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> item(0, static_cast<int>(theta.size()) - 1);
    for (int g = 0; g < games; ++g) {
        std::vector<int> items;
        std::vector<int64_t> places;
        for (int p = 0; p < players; ++p) {
            items.push_back(item(random));
            std::exponential_distribution<double> time(std::exp(theta[items.back()]));
            // Ahead is a greater place: the earlier time, in microseconds, negated.
            places.push_back(-static_cast<int64_t>(time(random) * 1e6));
        }
        // One tie at the top, as in a stalled game: tied players are not compared.
        if (g % 10 == 0) places[0] = places[1] = INT64_MAX;
        if (second_pass)
            ratings.SCORE(items, places);
        else
            ratings.COUNT(items, places);
    }
}

TEST(LAB_RATINGS, RecoverKnownStrengthsWithinTheirIntervals) {
    const std::vector<double> truth = {-0.6, -0.1, 0.2, 0.5};  // mean 0, as the ratings are given
    int covered = 0, total = 0;
    for (uint32_t run = 0; run < 20; ++run) {
        PAIR_RATINGS ratings;
        TOURNAMENT(ratings, truth, 6, 400, false, run);
        ratings.FIT();
        TOURNAMENT(ratings, truth, 6, 400, true, run);
        const std::vector<RATING> r = ratings.RESULTS();
        ASSERT_EQ(r.size(), truth.size());
        for (size_t i = 0; i < truth.size(); ++i) {
            EXPECT_NEAR(r[i].THETA, truth[i], 5 * r[i].SE) << "run " << run << " item " << i;
            EXPECT_GT(r[i].SE, 0.01);
            EXPECT_LT(r[i].SE, 0.2);
            covered += truth[i] >= r[i].LOW && truth[i] <= r[i].HIGH;
            ++total;
        }
    }
    // 95% intervals: of 80, about 76 hold the truth. Intervals that took each
    // game's 15 pairs as independent would be far too narrow and hold fewer.
    EXPECT_GE(covered, 68) << covered << " of " << total;
}

TEST(LAB_RATINGS, ItemsOfOnePlayerOnlyOrNeverMetAreLeftUnrated) {
    PAIR_RATINGS ratings;
    // Item 2 always ahead: finite through the added games, and rated first.
    for (int g = 0; g < 50; ++g) ratings.COUNT({0, 1, 2, 3}, {g % 2, 1 - g % 2, 5, 5});
    ratings.FIT();
    for (int g = 0; g < 50; ++g) ratings.SCORE({0, 1, 2, 3}, {g % 2, 1 - g % 2, 5, 5});
    const std::vector<RATING> r = ratings.RESULTS();
    EXPECT_TRUE(std::isfinite(r[2].THETA));
    EXPECT_GT(r[2].THETA, r[0].THETA + 1);
    EXPECT_NEAR(r[0].THETA, r[1].THETA, 1e-9);
    EXPECT_NEAR(r[2].THETA, r[3].THETA, 1e-9) << "tied players are not compared";
    EXPECT_EQ(ratings.AHEAD(2, 3), 0);
    EXPECT_EQ(ratings.AHEAD(2, 0), 50);
}

TEST(LAB_SPRT, KeepsItsStatedErrorRates) {
    struct CASE {
        double P;
        SPRT::VERDICT WRONG;
    };
    const double alpha = 0.05, beta = 0.10;
    for (const CASE& c : {CASE{0.4, SPRT::VERDICT::H1}, CASE{0.6, SPRT::VERDICT::H0}}) {
        std::mt19937 random(7);
        std::bernoulli_distribution draw(c.P);
        int wrong = 0;
        int64_t observations = 0;
        const int runs = 4000;
        for (int run = 0; run < runs; ++run) {
            SPRT test(0.4, 0.6, alpha, beta);
            while (test.ADD(draw(random)) == SPRT::VERDICT::GOING) {
            }
            wrong += test.STATE() == c.WRONG;
            observations += test.N();
        }
        // Wald's bounds hold the error at most near alpha (or beta), a little
        // below it as the ratio overshoots them; three standard errors of room.
        const double stated = c.WRONG == SPRT::VERDICT::H1 ? alpha : beta;
        const double rate = static_cast<double>(wrong) / runs;
        EXPECT_LE(rate, stated + 3 * std::sqrt(stated * (1 - stated) / runs)) << "p " << c.P;
        EXPECT_GT(rate, stated / 4) << "p " << c.P << ": a test that never errs is not this one";
        // And it stops soon: about 30 observations on average here.
        EXPECT_LT(static_cast<double>(observations) / runs, 50) << "p " << c.P;
    }
    SPRT test(0.4, 0.6, alpha, beta);
    EXPECT_NEAR(test.UPPER(), std::log((1 - beta) / alpha), 1e-12);
    EXPECT_NEAR(test.LOWER(), std::log(beta / (1 - alpha)), 1e-12);
}

// Pearson's chi-square of counts against equal shares.
double CHI_SQUARE(const std::vector<int64_t>& counts) {
    int64_t total = 0;
    for (int64_t c : counts) total += c;
    const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
    double x = 0;
    for (int64_t c : counts) x += (static_cast<double>(c) - expected) * (static_cast<double>(c) - expected) / expected;
    return x;
}

class LAB_SEEDS : public testing::Test {
protected:
    void SetUp() override {
        options.PLAYERS = 10;
        options.RANDOM_STYLES = true;
        std::string error;
        ASSERT_TRUE(PREPARE_LAB_WORLD(options, error)) << error;
    }
    // Over 10,000 consecutive games: each characteristic of each seat, and the
    // pairs of one seat's attack style in neighbouring games, as chi-squares.
    // The bounds are chi-square's 0.05% and 99.95% points: too even counts
    // fail as surely as too uneven ones.
    std::vector<std::string> FAULTS(const std::string& seeds) {
        options.SEEDS = seeds;
        std::vector<std::string> faults;
        std::vector<std::vector<std::vector<int64_t>>> counts(10, std::vector<std::vector<int64_t>>(4, std::vector<int64_t>(4)));
        std::vector<int64_t> pairs(16);
        int previous = -1;
        for (int64_t g = 0; g < 10000; ++g) {
            const std::vector<LAB_STYLE> styles = LAB_STYLES_OF(options, GAME_SETUP(options, 1, g).SEED);
            for (size_t p = 0; p < styles.size(); ++p)
                for (int k = 0; k < 4; ++k) ++counts[p][k][styles[p][k] - 1];
            if (previous >= 0) ++pairs[static_cast<size_t>(previous * 4 + styles[0][0] - 1)];
            previous = styles[0][0] - 1;
        }
        for (size_t p = 0; p < 10; ++p)
            for (int k = 0; k < 4; ++k) {
                const double x = CHI_SQUARE(counts[p][k]);  // 3 degrees of freedom
                if (x < 0.0153 || x > 17.73) faults.push_back("seat " + std::to_string(p + 1) + " characteristic " +
                                                              std::to_string(k + 1) + ": " + std::to_string(x));
            }
        const double x = CHI_SQUARE(pairs);  // 15 degrees of freedom
        if (x < 3.11 || x > 39.7) faults.push_back("neighbouring games: " + std::to_string(x));
        return faults;
    }
    LAB_OPTIONS options;
};

TEST_F(LAB_SEEDS, MixedSeedsPassAChiSquareOverTenThousandConsecutiveGames) {
    const std::vector<std::string> faults = FAULTS("mixed");
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
    // The sweep the mix replaces fails the same test.
    EXPECT_GE(FAULTS("consecutive").size(), 10u);
}

TEST(LAB_DESIGNS, RotateAndVersusSeatTheCharacteristicsOfOneSeed) {
    LAB_OPTIONS o;
    o.PLAYERS = 3;
    o.STYLES = {{1, {1, 1, 1, 1}}, {2, {2, 2, 2, 2}}, {3, {3, 3, 3, 3}}};
    std::string error;
    ASSERT_TRUE(PREPARE_LAB_WORLD(o, error)) << error;
    o.DESIGN = "rotate";
    EXPECT_EQ(SEATINGS(o), 3);
    for (int64_t g = 0; g < 6; ++g) {
        const LAB_GAME_SETUP s = GAME_SETUP(o, 40, g);
        EXPECT_EQ(s.SEED, MIX_SEED(static_cast<uint32_t>(40 + g / 3)));
        EXPECT_EQ(s.ROTATION, g % 3);
        for (int16_t seat = 1; seat <= 3; ++seat)
            EXPECT_EQ(s.OPTIONS.STYLES.at(seat)[0], (seat - 1 + g % 3) % 3 + 1) << "game " << g << " seat " << seat;
    }
    o.DESIGN = "versus";
    o.SEEDS = "consecutive";
    const LAB_GAME_SETUP first = GAME_SETUP(o, 40, 4), second = GAME_SETUP(o, 40, 5);
    EXPECT_EQ(first.SEED, 42u);
    EXPECT_EQ(second.SEED, 42u);
    EXPECT_EQ(first.OPTIONS.STYLES.at(1)[0], 1);
    EXPECT_EQ(second.OPTIONS.STYLES.at(1)[0], 2);
    EXPECT_EQ(second.OPTIONS.STYLES.at(2)[0], 1);
    EXPECT_EQ(second.OPTIONS.STYLES.at(3)[0], 3) << "the other seats stay";
    // A challenger's seat moves as its characteristics do.
    o.CHALLENGERS = {2};
    EXPECT_EQ(GAME_SETUP(o, 40, 4).OPTIONS.CHALLENGERS, std::vector<int16_t>{2});
    EXPECT_EQ(GAME_SETUP(o, 40, 5).OPTIONS.CHALLENGERS, std::vector<int16_t>{1});
    o.DESIGN = "rotate";
    for (int16_t r = 0; r < 3; ++r)
        EXPECT_EQ(GAME_SETUP(o, 40, r).OPTIONS.CHALLENGERS, std::vector<int16_t>{static_cast<int16_t>((4 - r) % 3 + 1)})
            << "rotation " << r;
    // The mix is a bijection: no two games of a run share a seed.
    EXPECT_EQ(MIX_SEED(0), 0u);
    EXPECT_NE(MIX_SEED(1), MIX_SEED(2));
}

}  // namespace
