#include "lab/lab_report.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "lab/lab_game.h"
#include "lab/lab_results.h"
#include "platform/host/terminal_text.h"


namespace {

using JSON = nlohmann::ordered_json;

// Messages name files and quote their lines: nothing of either may reach the
// terminal as a command.
void SAY(const std::string& message) { std::fprintf(stderr, "velmoria-lab: %s\n", ESCAPED(message).c_str()); }

const char* const CHARACTERISTICS[MAX_ATTRIB] = {"attack", "placement", "initial placement", "retreat"};
const char* const CSV_CHARACTERISTICS[MAX_ATTRIB] = {"attack", "placement", "initial_placement", "retreat"};

struct TALLY {
    int64_t COUNT = 0;
    int64_t WINS = 0;
};

struct SUMMARY {
    int64_t GAMES = 0;
    int64_t STALLED = 0;
    std::vector<TALLY> SEATS = std::vector<TALLY>(ABS_MAX_PLAYER);
    TALLY VALUES[MAX_ATTRIB][4];  // of the players the four styles played
    TALLY CHALLENGER;             // the players the challenger played
    std::vector<double> ROUNDS, TURNS;  // of won games, sorted
};

SUMMARY SUM_UP(const std::vector<const LAB_RECORD*>& games) {
    SUMMARY s;
    for (const LAB_RECORD* g : games) {
        const LAB_RESULT& r = g->RESULT;
        ++s.GAMES;
        if (r.STALLED) {
            ++s.STALLED;
        } else {
            s.ROUNDS.push_back(r.ROUNDS);
            s.TURNS.push_back(r.TURNS);
        }
        for (size_t p = 0; p < r.STYLES.size(); ++p) {
            const bool won = r.WINNER == static_cast<int16_t>(p + 1);
            ++s.SEATS[p].COUNT;
            s.SEATS[p].WINS += won;
            if (std::find(r.CHALLENGERS.begin(), r.CHALLENGERS.end(), static_cast<int16_t>(p + 1)) !=
                r.CHALLENGERS.end()) {
                ++s.CHALLENGER.COUNT;
                s.CHALLENGER.WINS += won;
                continue;
            }
            for (int k = 0; k < MAX_ATTRIB; ++k) {
                TALLY& t = s.VALUES[k][r.STYLES[p][k] - 1];
                ++t.COUNT;
                t.WINS += won;
            }
        }
    }
    std::sort(s.ROUNDS.begin(), s.ROUNDS.end());
    std::sort(s.TURNS.begin(), s.TURNS.end());
    return s;
}

std::string PERCENT(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
    return text;
}

std::string FORMAT(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FORMAT(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string RATE_COLUMNS(const TALLY& t) {
    if (t.COUNT == 0) return FORMAT("%8s  %s", "-", "-");
    double low, high;
    WILSON_INTERVAL(t.WINS, t.COUNT, low, high);
    return FORMAT("%8s  %s-%s", PERCENT(static_cast<double>(t.WINS) / t.COUNT).c_str(), PERCENT(low).c_str(),
                  PERCENT(high).c_str());
}

std::string TEXT_REPORT(const SUMMARY& s) {
    std::string out;
    double low, high;
    WILSON_INTERVAL(s.STALLED, s.GAMES, low, high);
    out += FORMAT("games %lld, won %lld, stalled at the round limit %lld (%s, 95%% interval %s-%s)\n\n",
                  static_cast<long long>(s.GAMES), static_cast<long long>(s.GAMES - s.STALLED),
                  static_cast<long long>(s.STALLED), PERCENT(static_cast<double>(s.STALLED) / s.GAMES).c_str(),
                  PERCENT(low).c_str(), PERCENT(high).c_str());

    out += "wins per seat\n";
    out += FORMAT("%-20s %8s %8s %8s  %s\n", "seat", "games", "wins", "rate", "95% interval");
    for (size_t p = 0; p < s.SEATS.size(); ++p) {
        if (s.SEATS[p].COUNT == 0) continue;
        out += FORMAT("%-20zu %8lld %8lld %s\n", p + 1, static_cast<long long>(s.SEATS[p].COUNT),
                      static_cast<long long>(s.SEATS[p].WINS), RATE_COLUMNS(s.SEATS[p]).c_str());
    }

    if (s.CHALLENGER.COUNT > 0) {
        out += "\nthe challenger (one count for each player it played)\n";
        out += FORMAT("%-20s %8s %8s %8s  %s\n", "", "players", "wins", "rate", "95% interval");
        out += FORMAT("%-20s %8lld %8lld %s\n", "challenger", static_cast<long long>(s.CHALLENGER.COUNT),
                      static_cast<long long>(s.CHALLENGER.WINS), RATE_COLUMNS(s.CHALLENGER).c_str());
    }

    out += s.CHALLENGER.COUNT > 0
               ? "\nwin rate per characteristic value (one count for each player the four styles played)\n"
               : "\nwin rate per characteristic value (one count for each player of each game)\n";
    out += FORMAT("%-20s %5s %8s %8s %8s  %s\n", "characteristic", "value", "players", "wins", "rate",
                  "95% interval");
    for (int k = 0; k < MAX_ATTRIB; ++k)
        for (int v = 0; v < 4; ++v) {
            const TALLY& t = s.VALUES[k][v];
            out += FORMAT("%-20s %5d %8lld %8lld %s\n", CHARACTERISTICS[k], v + 1, static_cast<long long>(t.COUNT),
                          static_cast<long long>(t.WINS), RATE_COLUMNS(t).c_str());
        }

    out += "\ngame length of the won games\n";
    out += FORMAT("%-20s %10s %10s %10s\n", "", "quartile 1", "median", "quartile 3");
    for (const auto& [name, values] : {std::pair{"rounds", &s.ROUNDS}, std::pair{"turns", &s.TURNS}}) {
        if (values->empty()) {
            out += FORMAT("%-20s %10s %10s %10s\n", name, "-", "-", "-");
            continue;
        }
        out += FORMAT("%-20s %10.1f %10.1f %10.1f\n", name, QUANTILE(*values, 0.25), QUANTILE(*values, 0.5),
                      QUANTILE(*values, 0.75));
    }
    return out;
}

std::string CSV_ROW(const std::string& section, const std::string& name, const std::string& value, const TALLY& t) {
    double low = 0, high = 0;
    std::string rate, lows, highs;
    if (t.COUNT > 0) {
        WILSON_INTERVAL(t.WINS, t.COUNT, low, high);
        rate = FORMAT("%.6f", static_cast<double>(t.WINS) / t.COUNT);
        lows = FORMAT("%.6f", low);
        highs = FORMAT("%.6f", high);
    }
    return section + "," + name + "," + value + "," + std::to_string(t.COUNT) + "," + std::to_string(t.WINS) + "," +
           rate + "," + lows + "," + highs + "\n";
}

std::string CSV_REPORT(const SUMMARY& s) {
    std::string out = "section,name,value,count,wins,rate,low95,high95\n";
    out += CSV_ROW("games", "stalled", "", TALLY{s.GAMES, s.STALLED});
    for (size_t p = 0; p < s.SEATS.size(); ++p)
        if (s.SEATS[p].COUNT > 0) out += CSV_ROW("seat", std::to_string(p + 1), "", s.SEATS[p]);
    if (s.CHALLENGER.COUNT > 0) out += CSV_ROW("challenger", "challenger", "", s.CHALLENGER);
    for (int k = 0; k < MAX_ATTRIB; ++k)
        for (int v = 0; v < 4; ++v) out += CSV_ROW("characteristic", CSV_CHARACTERISTICS[k], std::to_string(v + 1), s.VALUES[k][v]);
    // Lengths carry the quartile in `value` and the figure in `rate`.
    for (const auto& [name, values] : {std::pair{"rounds", &s.ROUNDS}, std::pair{"turns", &s.TURNS}})
        for (const auto& [label, q] : {std::pair{"quartile1", 0.25}, std::pair{"median", 0.5}, std::pair{"quartile3", 0.75}})
            out += "length," + std::string(name) + "," + label + "," + std::to_string(values->size()) + ",," +
                   (values->empty() ? std::string() : FORMAT("%.1f", QUANTILE(*values, q))) + ",,\n";
    return out;
}

// The share of the regions each player holds after every turn of one game, replayed.
std::vector<std::vector<int16_t>> SHARE_SERIES;
void RECORD_SHARES(int16_t) {
    std::vector<int16_t> regs;
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p) regs.push_back(PLAYERS[p].REGS);
    SHARE_SERIES.push_back(std::move(regs));
}

std::string PROGRAM_FOLDER() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

bool WRITE_PLOTS(const REPORT_PLAN& plan, const SUMMARY& s, const std::vector<const LAB_RECORD*>& games) {
    const LAB_RECORD* chosen = games.front();
    if (plan.PLOT_SEED >= 0) {
        chosen = nullptr;
        for (const LAB_RECORD* g : games)
            if (g->RESULT.SEED == plan.PLOT_SEED) {
                chosen = g;
                break;
            }
        if (chosen == nullptr) {
            SAY("no game with seed " + std::to_string(plan.PLOT_SEED) + " in the results");
            return false;
        }
    }
    // The game is played again from its seed and options: the results keep only its end.
    LAB_OPTIONS options = chosen->PLAYED_WITH;
    std::string error;
    if (!PREPARE_LAB_WORLD(options, error)) {
        SAY("cannot replay the game of seed " + std::to_string(chosen->RESULT.SEED) + ": " + error);
        return false;
    }
    SHARE_SERIES.clear();
    const LAB_RESULT replayed = PLAY_LAB_GAME(options, chosen->RESULT.GAME, chosen->RESULT.SEED, RECORD_SHARES);
    if (JSON::parse(RESULT_LINE(options, replayed)) != JSON::parse(chosen->LINE))
        SAY("warning: the game of seed " + std::to_string(chosen->RESULT.SEED) +
            " plays otherwise than its result says (made by another build?)");

    std::error_code ec;
    std::filesystem::create_directories(plan.PLOTS, ec);
    if (!std::filesystem::is_directory(plan.PLOTS, ec)) {
        SAY("cannot make the folder " + plan.PLOTS);
        return false;
    }
    JSON data;
    JSON rates = JSON::array();
    for (int k = 0; k < MAX_ATTRIB; ++k) {
        JSON values = JSON::array();
        for (int v = 0; v < 4; ++v) {
            const TALLY& t = s.VALUES[k][v];
            double low = 0, high = 0;
            WILSON_INTERVAL(t.WINS, t.COUNT, low, high);
            values.push_back({{"value", v + 1}, {"count", t.COUNT}, {"wins", t.WINS},
                              {"rate", t.COUNT ? static_cast<double>(t.WINS) / t.COUNT : 0.0},
                              {"low", low}, {"high", high}});
        }
        rates.push_back({{"name", CHARACTERISTICS[k]}, {"values", values}});
    }
    data["characteristics"] = rates;
    data["rounds"] = s.ROUNDS;
    data["games"] = s.GAMES;
    data["stalled"] = s.STALLED;
    data["share_game"] = {{"seed", chosen->RESULT.SEED}, {"regions", MAX_REG}, {"players", options.PLAYERS},
                          {"turns", SHARE_SERIES}};
    const std::string data_path = (std::filesystem::path(plan.PLOTS) / "plot-data.json").string();
    {
        std::ofstream out(data_path);
        out << data.dump() << '\n';
        if (!out) {
            SAY("cannot write " + data_path);
            return false;
        }
    }

    // Beside the program in a build, with the game's data files once installed.
    std::string script = plan.PLOT_SCRIPT;
    if (script.empty()) {
        const std::filesystem::path folder = PROGRAM_FOLDER();
        script = (folder / "lab_plots.py").string();
        const std::filesystem::path installed = folder / VELMORIA_DATA_FROM_BIN / "lab_plots.py";
        if (!std::filesystem::exists(script, ec) && std::filesystem::exists(installed, ec))
            script = installed.lexically_normal().string();
    }
    // The interpreter gets its arguments as they stand: no shell reads them.
    std::vector<std::string> args = {plan.PYTHON, script, data_path, plan.PLOTS};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, plan.PYTHON.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        SAY("cannot run " + plan.PYTHON + " to draw the charts");
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        SAY("the charts could not be drawn (" + plan.PYTHON + " " + script + " failed; it needs matplotlib)");
        return false;
    }
    return true;
}

}  // namespace

void WILSON_INTERVAL(int64_t wins, int64_t count, double& low, double& high) {
    if (count <= 0) {
        low = 0;
        high = 1;
        return;
    }
    const double z = 1.959963984540054;
    const double n = static_cast<double>(count);
    const double p = static_cast<double>(wins) / n;
    const double denominator = 1 + z * z / n;
    const double centre = (p + z * z / (2 * n)) / denominator;
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denominator;
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

double QUANTILE(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const double position = q * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(position);
    if (below + 1 >= sorted.size()) return sorted.back();
    return sorted[below] + (position - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

int RUN_REPORT(const REPORT_PLAN& plan) {
    if (plan.FILES.empty()) {
        SAY("report needs at least one results file");
        return 2;
    }
    // One game is its options and its seed; the same game twice must agree.
    struct SEEN {
        LAB_RECORD RECORD;
        std::string WHERE;
    };
    std::map<std::pair<std::string, uint32_t>, SEEN> games;
    bool conflict = false;
    for (const std::string& file : plan.FILES) {
        std::vector<LAB_RECORD> records;
        std::vector<int64_t> numbers;
        std::vector<RESULTS_FILE_PROBLEM> problems;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec) || !READ_RESULTS_FILE(file, records, numbers, problems)) {
            SAY("cannot read " + file);
            return 1;
        }
        for (const RESULTS_FILE_PROBLEM& p : problems)
            SAY(p.FILE + " line " + std::to_string(p.LINE) + ": damaged result (" + p.REASON + "), skipped");
        for (size_t i = 0; i < records.size(); ++i) {
            const std::string where = file + " line " + std::to_string(numbers[i]);
            const auto key = std::pair{records[i].OPTIONS, records[i].RESULT.SEED};
            auto it = games.find(key);
            if (it == games.end()) {
                games.emplace(key, SEEN{std::move(records[i]), where});
            } else if (JSON::parse(it->second.RECORD.LINE) != JSON::parse(records[i].LINE)) {
                SAY(where + ": the game of seed " + std::to_string(key.second) + " has another result in " +
                    it->second.WHERE);
                conflict = true;
            }
        }
    }
    if (conflict) {
        SAY("results that disagree: no report");
        return 1;
    }
    if (games.empty()) {
        SAY("no results to report on");
        return 1;
    }
    std::vector<const LAB_RECORD*> ordered;
    for (const auto& [key, seen] : games) ordered.push_back(&seen.RECORD);
    const SUMMARY summary = SUM_UP(ordered);
    const std::string text = plan.CSV ? CSV_REPORT(summary) : TEXT_REPORT(summary);
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0) {
        SAY("cannot write the report");
        return 1;
    }
    if (!plan.PLOTS.empty() && !WRITE_PLOTS(plan, summary, ordered)) return 1;
    return 0;
}
