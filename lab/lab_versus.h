#pragma once
// `velmoria-lab versus A B`: head to head with paired seeds, stopped by a
// sequential probability ratio test (Wald, 1945).
//
// Every seed is played twice, A in seat 1 and B in seat 2, then the other way
// round (the "versus" design, lab_design.h). A pair counts for A when A
// finished ahead of B more often than behind it over the two games, for B the
// other way; an even pair counts for neither. If A and B are equally strong,
// exchanging them maps every pair onto one as likely, so an A pair has chance
// one half. The test weighs H0: chance 1/2 - delta (B the stronger) against
// H1: 1/2 + delta (A the stronger) after every pair, and stops at the first
// log-likelihood ratio past log(beta / (1 - alpha)) or log((1 - beta) / alpha):
// it then errs with chance at most about alpha when H0 holds, beta when H1 does.
#include <cstdint>
#include <string>

#include "lab/lab_game.h"

class SPRT {
public:
    enum class VERDICT { GOING, H0, H1 };
    SPRT(double p0, double p1, double alpha, double beta);
    // One observation (true: a success); the verdict after it.
    VERDICT ADD(bool success);
    VERDICT STATE() const { return state_; }
    double LLR() const { return llr_; }
    double LOWER() const { return lower_; }
    double UPPER() const { return upper_; }
    int64_t N() const { return n_; }
    int64_t K() const { return k_; }

private:
    double win_, loss_, lower_, upper_;
    double llr_ = 0;
    int64_t n_ = 0, k_ = 0;
    VERDICT state_ = VERDICT::GOING;
};

struct VERSUS_PLAN {
    LAB_OPTIONS OPTIONS;     // seats 1 and 2 hold A and B
    uint32_t FIRST_SEED = 1;
    int JOBS = 0;
    int64_t MAX_GAMES = 20000;
    int DELTA = 10;          // percentage points either side of one half
    int ALPHA = 5;           // percent
    int BETA = 5;            // percent
    std::string OUT;         // the games' result lines; empty for none
};

// The whole command; the verdict goes to stdout. 0 done (decided or not), 1
// failed, 2 bad use, 130 stopped.
int RUN_VERSUS(VERSUS_PLAN plan);
