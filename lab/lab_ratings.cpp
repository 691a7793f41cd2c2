/*
 * Counts who finished ahead of whom, fits one log-strength per item to those counts, and works out
 * intervals from how far single games stray from the fit. COUNT fills wins_, FIT turns it into
 * theta_, SCORE adds to spread_ using theta_, and RESULTS joins the three. The order is therefore
 * COUNT for the games, FIT, SCORE for the same games, then RESULTS. FIT starts theta_ afresh but
 * does not clear spread_.
 */
#include "lab/lab_ratings.h"

#include <algorithm>
#include <cmath>

namespace {

double AHEAD_CHANCE(double a, double b) { return 1.0 / (1.0 + std::exp(b - a)); }

}  // namespace

// conservativeResize keeps the old block and leaves the new cells unset, so they are zeroed here.
// Going from 2 items to 3 keeps four cells and clears the five that have index 2.
void PAIR_RATINGS::GROW(int items) {
    const int old = ITEMS();
    if (items <= old) return;
    wins_.conservativeResize(items, items);
    spread_.conservativeResize(items, items);
    theta_.conservativeResize(items);
    for (int i = 0; i < items; ++i)
        for (int j = 0; j < items; ++j)
            if (i >= old || j >= old) wins_(i, j) = spread_(i, j) = 0;
    for (int i = old; i < items; ++i) theta_(i) = 0;
}

void PAIR_RATINGS::COUNT(const std::vector<int>& items, const std::vector<int64_t>& places) {
    if (!items.empty()) GROW(*std::max_element(items.begin(), items.end()) + 1);
    // Both orders of a pair are visited, and the strict comparison counts it once, in the row of
    // the one ahead. Items 0, 1, 1 at places 5, 3, 2 add 2 to wins_(0, 1).
    for (size_t a = 0; a < items.size(); ++a)
        for (size_t b = 0; b < items.size(); ++b)
            if (items[a] != items[b] && places[a] > places[b]) wins_(items[a], items[b]) += 1;
}

void PAIR_RATINGS::FIT() {
    const int n = ITEMS();
    theta_ = Eigen::VectorXd::Zero(n);
    // Newton's method on the log-likelihood, with one win and one loss for
    // every item against a fixed item of strength 0: it keeps an item that
    // never lost (or never won) finite, and weighs nothing beside real counts.
    for (int iteration = 0; iteration < 200; ++iteration) {
        Eigen::VectorXd gradient = Eigen::VectorXd::Zero(n);
        Eigen::MatrixXd curvature = Eigen::MatrixXd::Zero(n, n);
        for (int i = 0; i < n; ++i) {
            const double s = AHEAD_CHANCE(theta_(i), 0);
            gradient(i) += 1 - 2 * s;
            // This term also keeps the matrix invertible: without it, adding one constant to the
            // strengths would change nothing.
            curvature(i, i) += 2 * s * (1 - s);
            for (int j = 0; j < n; ++j) {
                const double meetings = wins_(i, j) + wins_(j, i);
                if (i == j || meetings == 0) continue;
                const double p = AHEAD_CHANCE(theta_(i), theta_(j));
                gradient(i) += wins_(i, j) - meetings * p;
                curvature(i, i) += meetings * p * (1 - p);
                curvature(i, j) -= meetings * p * (1 - p);
            }
        }
        Eigen::VectorXd step = curvature.ldlt().solve(gradient);
        const double largest = step.cwiseAbs().maxCoeff();
        // Caps a long step: a largest change of 5 is scaled by 0.4. The stopping test uses the
        // size before scaling.
        if (largest > 2) step *= 2 / largest;
        theta_ += step;
        if (largest < 1e-10) break;
    }
}

void PAIR_RATINGS::SCORE(const std::vector<int>& items, const std::vector<int64_t>& places) {
    std::vector<int> seen;
    std::vector<double> score;
    auto slot = [&](int item) -> double& {
        for (size_t k = 0; k < seen.size(); ++k)
            if (seen[k] == item) return score[k];
        seen.push_back(item);
        score.push_back(0);
        return score.back();
    };
    for (size_t a = 0; a < items.size(); ++a)
        for (size_t b = 0; b < items.size(); ++b) {
            if (items[a] == items[b] || places[a] <= places[b]) continue;
            const double p = AHEAD_CHANCE(theta_(items[a]), theta_(items[b]));
            // A surprise weighs more: a win expected at 0.75 moves both scores by 0.25, one
            // expected at 0.25 by 0.75. The reference from slot is used at once, since a later
            // push_back may move the vector.
            slot(items[a]) += 1 - p;
            slot(items[b]) -= 1 - p;
        }
    for (size_t x = 0; x < seen.size(); ++x)
        for (size_t y = 0; y < seen.size(); ++y) spread_(seen[x], seen[y]) += score[x] * score[y];
}

std::vector<RATING> PAIR_RATINGS::RESULTS() const {
    const int n = ITEMS();
    std::vector<RATING> out(static_cast<size_t>(n));
    std::vector<int> rated;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) out[i].PAIRS += static_cast<int64_t>(wins_(i, j) + wins_(j, i));
        if (out[i].PAIRS > 0) rated.push_back(i);
    }
    const int m = static_cast<int>(rated.size());
    if (m == 0) return out;
    double mean = 0;
    for (int i : rated) mean += theta_(i);
    mean /= m;
    // The curvature of the likelihood alone (no added games), among the rated items.
    Eigen::MatrixXd curvature = Eigen::MatrixXd::Zero(m, m);
    Eigen::MatrixXd spread(m, m);
    for (int x = 0; x < m; ++x)
        for (int y = 0; y < m; ++y) {
            spread(x, y) = spread_(rated[x], rated[y]);
            if (x == y) continue;
            const int i = rated[x], j = rated[y];
            const double meetings = wins_(i, j) + wins_(j, i);
            const double p = AHEAD_CHANCE(theta_(i), theta_(j));
            curvature(x, y) -= meetings * p * (1 - p);
            curvature(x, x) += meetings * p * (1 - p);
        }
    // Strengths are known up to a common shift: the inverse is taken on the
    // items' differences from their mean, (H + 11'/m)^-1 - 11'/m.
    const Eigen::MatrixXd centre = Eigen::MatrixXd::Constant(m, m, 1.0 / m);
    // For two items whose meetings * p * (1 - p) is 1, this gives 0.25 on the diagonal and -0.25
    // off it.
    const Eigen::MatrixXd inverse = (curvature + centre).inverse() - centre;
    const Eigen::MatrixXd covariance = inverse * spread * inverse;
    for (int x = 0; x < m; ++x) {
        RATING& r = out[rated[x]];
        r.THETA = theta_(rated[x]) - mean;
        // Rounding can leave a tiny negative variance, whose root would be NaN.
        r.SE = std::sqrt(std::max(0.0, covariance(x, x)));
        r.LOW = r.THETA - 1.959963984540054 * r.SE;
        r.HIGH = r.THETA + 1.959963984540054 * r.SE;
    }
    return out;
}
