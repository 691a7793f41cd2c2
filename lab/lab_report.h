#pragma once
// `velmoria-lab report`: merges results files (the shards of one run, or of
// several) and sums them up per group: one program, one world, one set of
// options. Wins per seat and per value of each characteristic, over all games
// and over the decided ones, stalled shares, ratings from the finishing order,
// head-to-head counts and game length. The files are read as a stream, twice
// (the ratings' intervals need a second look at every game): the sums are per
// group, and each game keeps only one word that finds it again when it turns
// up in another file.
#include <cstdint>
#include <string>
#include <vector>

struct REPORT_PLAN {
    std::vector<std::string> FILES;
    bool CSV = false;
    bool JSON = false;
    bool POOL = false;              // pool groups that differ into one
    bool GROUPS = false;            // report each group on its own
    std::string PLOTS;              // a folder for the charts; empty for none
    int64_t PLOT_SEED = -1;         // the game whose region shares are charted; -1: the first
    std::string PYTHON = "/usr/bin/python3";
    std::string PLOT_SCRIPT;        // empty: lab_plots.py beside the program, or in ../share/velmoria
};

// The Wilson score interval of `wins` out of `count` at 95%.
void WILSON_INTERVAL(int64_t wins, int64_t count, double& low, double& high);
// The q-quantile of a sorted list of values given as value -> how many times,
// interpolated between the two nearest.
double QUANTILE(const std::vector<std::pair<double, int64_t>>& counted, double q);
double QUANTILE(const std::vector<double>& sorted, double q);

// The whole command; returns the exit status (0 done, 1 failed, 2 bad use).
// The report goes to stdout, messages to stderr.
int RUN_REPORT(const REPORT_PLAN& plan);
