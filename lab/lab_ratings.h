#pragma once
// Ratings from finishing orders: the Bradley-Terry model fitted to every pair
// of players that one game's order ranks ("full rank breaking"). Item i has a
// log-strength theta_i, and i finishes ahead of j with chance
// 1 / (1 + exp(theta_j - theta_i)). Under the Plackett-Luce model of whole
// orders each pair's chance is exactly that, so the fit is consistent for it;
// the pairs of one game are not independent, so the intervals come from the
// sandwich of the composite likelihood (Varin, Reid and Firth, 2011): the
// curvature of the fit, and the spread of each game's own score, gathered in a
// second pass over the games. The sums are per item and per pair of items, so
// the memory does not grow with the number of games.
#include <cstdint>
#include <vector>

#include <Eigen/Dense>

struct RATING {
    double THETA = 0;    // log-strength; the rated items' mean is 0
    double SE = 0;       // its standard error
    double LOW = 0, HIGH = 0;  // 95% interval
    int64_t PAIRS = 0;   // pairs of players it was compared in
};

class PAIR_RATINGS {
public:
    // One game: the item each player stands for, and its place (a greater
    // number finished ahead; equal numbers are tied and not compared). Players
    // of one item are not compared with each other.
    void COUNT(const std::vector<int>& items, const std::vector<int64_t>& places);
    // Fits the strengths to the counted pairs.
    void FIT();
    // The second pass, after FIT: the same games again, each once.
    void SCORE(const std::vector<int>& items, const std::vector<int64_t>& places);
    // Per item 0 .. ITEMS()-1; an item never compared has PAIRS 0 and no rating.
    std::vector<RATING> RESULTS() const;
    int ITEMS() const { return static_cast<int>(wins_.rows()); }
    // Pairs in which item i finished ahead of item j.
    double AHEAD(int i, int j) const { return wins_(i, j); }

private:
    void GROW(int items);
    Eigen::MatrixXd wins_;   // (i, j): pairs in which i finished ahead of j
    Eigen::MatrixXd spread_; // the sum over games of each game's score times its transpose
    Eigen::VectorXd theta_;
};
