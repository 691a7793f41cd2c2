#pragma once
// `velmoria-lab report`: merges results files (the shards of one run, or of
// several), and sums them up: wins per seat, win rate per value of each player
// characteristic with its 95% interval, stalled share, game length.
#include <cstdint>
#include <string>
#include <vector>

struct REPORT_PLAN {
    std::vector<std::string> FILES;
    bool CSV = false;
    std::string PLOTS;              // a folder for the charts; empty for none
    int64_t PLOT_SEED = -1;         // the game whose region shares are charted; -1: the first
    std::string PYTHON = "/usr/bin/python3";
    std::string PLOT_SCRIPT;        // empty: lab_plots.py beside the program, or in ../share/velmoria
};

// The Wilson score interval of `wins` out of `count` at 95%.
void WILSON_INTERVAL(int64_t wins, int64_t count, double& low, double& high);
// The q-quantile of sorted values, interpolated between the two nearest.
double QUANTILE(const std::vector<double>& sorted, double q);

// The whole command; returns the exit status (0 done, 1 failed, 2 bad use).
// The report goes to stdout, messages to stderr.
int RUN_REPORT(const REPORT_PLAN& plan);
