/*
 * Turns files of game results into a report of win shares, ratings and game lengths, printed as
 * text, JSON or CSV, with charts on request. RUN_REPORT reads the files once to sort games into
 * runs and groups, drop repeats through GAME_TABLE and tally the rest, then fits the ratings and
 * reads the files again to score the games against the fit. GROUP_JSON makes one JSON object of a
 * group, and the text, the CSV and the chart data are taken from that object, so a key changed
 * there must change in its readers too. The numbering of styles made in the first pass is reused
 * in the second and in the report.
 */
#include "lab/lab_report.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "lab/lab_game.h"
#include "lab/lab_ratings.h"
#include "lab/lab_results.h"
#include "platform/host/terminal_text.h"

namespace {

using JSON = nlohmann::ordered_json;

// Messages name files and quote their lines: nothing of either may reach the
// terminal as a command.
void SAY(const std::string& message) { std::fprintf(stderr, "velmoria-lab: %s\n", ESCAPED(message).c_str()); }

// Both name tables are indexed by the position of a characteristic within a style, so they must
// keep the same order as each other and as LAB_STYLE. The CSV names use an underscore where the
// text has a space.
const char* const CHARACTERISTICS[MAX_ATTRIB] = {"attack", "placement", "initial placement", "retreat"};
const char* const CSV_CHARACTERISTICS[MAX_ATTRIB] = {"attack", "placement", "initial_placement", "retreat"};
constexpr double Z95 = 1.959963984540054;

// K must stay within 0..N: WILSON_INTERVAL takes a square root of p * (1 - p), with p = K / N.
struct SHARE {
    int64_t N = 0;  // how many
    int64_t K = 0;  // of which counted
};

struct TALLY {
    SHARE ALL;      // wins of all the player's games
    SHARE DECIDED;  // wins of its games that were won
    SHARE STALLED;  // its games that stalled
};

// A stalled game counts in ALL as a game not won and is left out of DECIDED. With 10 games, 4 won
// and 2 stalled, ALL is 4 of 10, DECIDED 4 of 8 and STALLED 2 of 10. The bools add as 0 or 1.
void ADD(TALLY& t, bool won, bool stalled) {
    ++t.ALL.N;
    t.ALL.K += won;
    t.STALLED.N += 1;
    t.STALLED.K += stalled;
    if (!stalled) {
        ++t.DECIDED.N;
        t.DECIDED.K += won;
    }
}

// The places of a game's players, a greater number ahead: the winner, then
// those still in the game (tied), then the others by the turn they went out.
std::vector<int64_t> PLACES(const LAB_RESULT& r) {
    // If player 2 wins, player 1 goes out on turn 40 and player 3 on turn 55, the places are 40,
    // the maximum and 55, so 3 ranks ahead of 1. When WINNER matches no player, the survivors tie
    // just below the maximum, and the ratings do not compare them with each other.
    std::vector<int64_t> places;
    for (size_t p = 0; p < r.STYLES.size(); ++p) {
        if (r.WINNER == static_cast<int16_t>(p + 1))
            places.push_back(std::numeric_limits<int64_t>::max());
        else if (r.ELIMINATED[p] == 0)
            places.push_back(std::numeric_limits<int64_t>::max() - 1);
        else
            places.push_back(r.ELIMINATED[p]);
    }
    return places;
}

// The challenger is a whole style of its own in the ratings and the style
// tables, kept under a key no characteristics can make. Its characteristics
// are drawn as any player's, and left unused: they count for no value.
constexpr LAB_STYLE CHALLENGER_STYLE{};

// The binary search needs CHALLENGERS in ascending order. It holds player numbers, which start at
// 1, while p starts at 0.
bool IS_CHALLENGER(const LAB_RESULT& r, size_t p) {
    return std::binary_search(r.CHALLENGERS.begin(), r.CHALLENGERS.end(), static_cast<int16_t>(p + 1));
}

// Everything gathered for one group of games. STYLES, STYLE_TALLIES and the items of STYLE_RATINGS
// share one numbering, the order in which styles were first met, and STYLE_INDEX maps a style to
// its number. VALUES and VALUE_RATINGS go by characteristic first, then by value less one.
struct GROUP {
    JSON ID;                   // version, world, options
    std::vector<std::pair<std::string, std::string>> FIELDS;
    std::vector<JSON> POOLED;  // with --pool, the IDs of the groups pooled
    int64_t GAMES = 0, STALLED = 0;
    // One tally for each possible seat; the seats that were never used keep a count of 0 and are
    // left out by GROUP_JSON.
    std::vector<TALLY> SEATS = std::vector<TALLY>(ABS_MAX_PLAYER);
    TALLY VALUES[MAX_ATTRIB][4];  // of the players the four styles played
    std::map<LAB_STYLE, int> STYLE_INDEX;
    std::vector<LAB_STYLE> STYLES;
    std::vector<TALLY> STYLE_TALLIES;
    PAIR_RATINGS VALUE_RATINGS[MAX_ATTRIB];
    PAIR_RATINGS STYLE_RATINGS;
    std::map<int64_t, int64_t> ROUNDS, TURNS;  // of won games: value -> games
    // The game chosen for the charts: the first counted one that fits the plan's seed. WRITE_PLOTS
    // replays it.
    std::optional<LAB_RECORD> PLOT_GAME;
    int32_t ROUND_LIMIT = 0;
};

// The items a game's players stand for in each rating, and the places of the
// players the values' ratings compare: those the four styles played.
void ITEMS_OF(GROUP& g, const LAB_RESULT& r, std::vector<int> (&values)[MAX_ATTRIB], std::vector<int64_t>& value_places,
              std::vector<int>& styles, std::vector<int64_t>& places) {
    // The callers pass vectors to be refilled. Afterwards each values[k] runs parallel to
    // value_places, with one entry for each player who is not a challenger, while styles runs
    // parallel to places, with one entry for each player. With a challenger in seat 2 of 4, the
    // first pair has 3 entries and the second 4.
    styles.clear();
    value_places.clear();
    for (auto& v : values) v.clear();
    places = PLACES(r);
    for (size_t p = 0; p < r.STYLES.size(); ++p) {
        const bool challenger = IS_CHALLENGER(r, p);
        const LAB_STYLE& s = challenger ? CHALLENGER_STYLE : r.STYLES[p];
        if (!challenger) {
            // Values run from 1 to 4 and rating items from 0, so value 3 is item 2.
            for (int k = 0; k < MAX_ATTRIB; ++k) values[k].push_back(s[k] - 1);
            value_places.push_back(places[p]);
        }
        auto it = g.STYLE_INDEX.find(s);
        if (it == g.STYLE_INDEX.end()) {
            // The new number is the size of STYLES before the push, so the order of these steps
            // matters: pushing first would give every new style a number one too high. On the
            // second pass the styles are already known, so the numbers agree with those that were
            // counted.
            it = g.STYLE_INDEX.emplace(s, static_cast<int>(g.STYLES.size())).first;
            g.STYLES.push_back(s);
            g.STYLE_TALLIES.emplace_back();
        }
        styles.push_back(it->second);
    }
}

// Adds one game to every tally and count of its group. It must run once for a game, which
// RUN_REPORT ensures by asking GAME_TABLE first. The ratings get only their counts here; their fit
// waits until all games are in.
void COUNT_GAME(GROUP& g, const LAB_RECORD& record) {
    const LAB_RESULT& r = record.RESULT;
    ++g.GAMES;
    g.STALLED += r.STALLED;
    // The lengths are kept for won games alone, since a stalled game was cut off by the round
    // limit and its length says nothing about how long a win takes.
    if (!r.STALLED) {
        ++g.ROUNDS[r.ROUNDS];
        ++g.TURNS[r.TURNS];
    }
    std::vector<int> values[MAX_ATTRIB], styles;
    std::vector<int64_t> value_places, places;
    ITEMS_OF(g, r, values, value_places, styles, places);
    for (size_t p = 0; p < r.STYLES.size(); ++p) {
        const bool won = r.WINNER == static_cast<int16_t>(p + 1);
        ADD(g.SEATS[p], won, r.STALLED);
        if (!IS_CHALLENGER(r, p))
            for (int k = 0; k < MAX_ATTRIB; ++k) ADD(g.VALUES[k][r.STYLES[p][k] - 1], won, r.STALLED);
        // Counts are per player, not per game: a style held by three seats of one game adds 3 to
        // N, and at most 1 to the wins.
        ADD(g.STYLE_TALLIES[static_cast<size_t>(styles[p])], won, r.STALLED);
    }
    for (int k = 0; k < MAX_ATTRIB; ++k) g.VALUE_RATINGS[k].COUNT(values[k], value_places);
    g.STYLE_RATINGS.COUNT(styles, places);
}

// The counterpart of COUNT_GAME for the second pass. SCORE reads the fitted strengths and does not
// enlarge its matrices, so the ratings must be fitted and this game must have been counted before.
void SCORE_GAME(GROUP& g, const LAB_RESULT& r) {
    std::vector<int> values[MAX_ATTRIB], styles;
    std::vector<int64_t> value_places, places;
    ITEMS_OF(g, r, values, value_places, styles, places);
    for (int k = 0; k < MAX_ATTRIB; ++k) g.VALUE_RATINGS[k].SCORE(values[k], value_places);
    g.STYLE_RATINGS.SCORE(styles, places);
}

// The games met so far, one word each: the run it belongs to, its seating and
// seed, whether the second pass has met it, and 19 bits of a digest of its
// outcome (two results of one game that differ go unseen once in half a
// million). Open addressing with at most 7 slots in 8 taken: 100,000 games
// take 1 MiB, a million 16.
class GAME_TABLE {
public:
    // From the top, a slot holds 8 bits of run, 4 of rotation, 32 of seed, 1 for the second pass
    // and 19 of digest, 64 in all. Widening one field means narrowing another.
    static constexpr int RUN_BITS = 8, ROTATION_BITS = 4, DIGEST_BITS = 19;
    // KEY stores the run plus one, so runs 0 to 254 fill the values 1 to 255 and the eight bits
    // are just enough.
    static constexpr size_t MAX_RUNS = (size_t{1} << RUN_BITS) - 1;
    // The game's identity: never 0, which marks an empty slot.
    static uint64_t KEY(size_t run, int16_t rotation, uint32_t seed) {
        // Run 0, rotation 2 and seed 5 give (1 << 36) | (2 << 32) | 5. The rotation must lie in
        // 0..15, or it would run into the bits of the run. The seed stays in the low 32 bits,
        // where RUN_REPORT reads it back for its messages.
        return (static_cast<uint64_t>(run + 1) << (32 + ROTATION_BITS)) | (static_cast<uint64_t>(rotation) << 32) | seed;
    }
    // False when the game was met before, with `same` telling whether its outcome agreed.
    bool ADD(uint64_t key, uint64_t digest, bool& same) {
        // Growing comes before the lookup because it replaces the vector, which would leave the
        // reference from SLOT dangling. It also keeps empty slots in the table, without which the
        // search for an unknown key would never end. The first call finds no slots and makes 1024;
        // these double once 895 are taken.
        if ((used_ + 1) * 8 >= slots_.size() * 7) GROW();
        uint64_t& slot = SLOT(key);
        if (slot != 0) {
            // `same` is set only for a game met before; for a new one it keeps the caller's value.
            same = (slot & DIGEST_MASK) == (digest & DIGEST_MASK);
            return false;
        }
        // The key moves above the digest and the second-pass bit, which starts at 0. Storing the
        // key whole means that two different games are never taken for one, although a differing
        // outcome can be missed.
        slot = (key << (DIGEST_BITS + 1)) | (digest & DIGEST_MASK);
        ++used_;
        return true;
    }
    // The second pass: true the first time it meets the game.
    bool FIRST_SCORE(uint64_t key) {
        // With no slots the mask in SLOT would wrap round to the largest size_t and the search
        // would read outside the vector.
        if (slots_.empty()) return false;
        uint64_t& slot = SLOT(key);
        if (slot == 0 || (slot & SCORED) != 0) return false;
        slot |= SCORED;
        return true;
    }

private:
    static constexpr uint64_t DIGEST_MASK = (uint64_t{1} << DIGEST_BITS) - 1;
    static constexpr uint64_t SCORED = uint64_t{1} << DIGEST_BITS;
    // Finds the slot holding the key, or the empty one where it belongs, walking on from the
    // hashed position and wrapping at the end. The mask works as a remainder only while the size
    // is a power of two, which the start at 1024 and the doubling keep. Entries are never removed,
    // so an empty slot proves that the key is absent.
    uint64_t& SLOT(uint64_t key) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;; i = (i + 1) & mask)
            if (slots_[i] == 0 || (slots_[i] >> (DIGEST_BITS + 1)) == key) return slots_[i];
    }
    void GROW() {
        std::vector<uint64_t> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
        // Positions depend on the size of the table, so each entry is placed anew by its key. The
        // word is copied whole, which keeps its digest and its second-pass bit.
        for (uint64_t e : old)
            if (e != 0) SLOT(e >> (DIGEST_BITS + 1)) = e;
    }
    std::vector<uint64_t> slots_;
    size_t used_ = 0;
};

// A digest of what a game came to (not of how its line was written).
uint64_t OUTCOME_DIGEST(const LAB_RESULT& r) {
    uint64_t h = 1469598103934665603ull;
    // Feeds a value in as eight bytes, lowest first, whatever the width of the field it came from.
    // The order of the calls below is part of the digest: the same numbers in another order give
    // another result.
    auto mix = [&](int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(r.WINNER);
    mix(r.STALLED);
    mix(r.TURNS);
    mix(r.ROUNDS);
    // Styles and challengers are mixed in as well, so one seed played with other characteristics
    // counts as a disagreement. Seed and rotation are not, as the key already holds them.
    // GAME_TABLE keeps the low 19 bits, while WRITE_PLOTS compares all 64.
    for (const LAB_STYLE& s : r.STYLES)
        for (uint8_t v : s) mix(v);
    for (int16_t p : r.CHALLENGERS) mix(p);
    for (size_t p = 0; p < r.STYLES.size(); ++p) {
        mix(r.ELIMINATED[p]);
        mix(r.REGIONS[p]);
        mix(r.ARMIES[p]);
    }
    return h;
}

// A share of nothing has no estimate, so its three figures are null rather than 0, which would
// read as never winning. The keys are there either way, and the printing functions test for null.
JSON SHARE_JSON(const SHARE& s) {
    JSON j{{"n", s.N}, {"k", s.K}};
    if (s.N == 0) {
        j["share"] = nullptr;
        j["low95"] = nullptr;
        j["high95"] = nullptr;
        return j;
    }
    double low, high;
    WILSON_INTERVAL(s.K, s.N, low, high);
    j["share"] = static_cast<double>(s.K) / static_cast<double>(s.N);
    j["low95"] = low;
    j["high95"] = high;
    return j;
}

// An item without pairs has the default strength 0, which is also the average of the rated ones;
// null keeps the two apart.
JSON RATING_JSON(const RATING& r) {
    if (r.PAIRS == 0) return nullptr;
    return JSON{{"log_strength", r.THETA}, {"se", r.SE}, {"low95", r.LOW}, {"high95", r.HIGH}, {"pairs", r.PAIRS}};
}

JSON LENGTH_JSON(const std::map<int64_t, int64_t>& counts) {
    // The map hands out its values in ascending order, which QUANTILE needs. With no games the
    // quartiles become null, since QUANTILE would answer 0.
    std::vector<std::pair<double, int64_t>> counted;
    int64_t n = 0;
    for (const auto& [value, times] : counts) {
        counted.push_back({static_cast<double>(value), times});
        n += times;
    }
    JSON j{{"games", n}};
    for (const auto& [name, q] : {std::pair{"quartile1", 0.25}, std::pair{"median", 0.5}, std::pair{"quartile3", 0.75}})
        j[name] = n == 0 ? JSON(nullptr) : JSON(QUANTILE(counted, q));
    return j;
}

// A style in the report: its characteristics, or "challenger".
JSON STYLE_JSON(const LAB_STYLE& style) { return style == CHALLENGER_STYLE ? JSON("challenger") : JSON(style); }

// The most styles whose head-to-head counts are listed (every pair of them).
constexpr size_t HEAD_TO_HEAD_STYLES = 16;

// Builds the object from which the outputs are made. It starts as a copy of the ID, so version,
// world and options sit at its top level. The ratings must have been fitted and scored by now:
// without the scores every standard error would be 0.
JSON GROUP_JSON(GROUP& g) {
    JSON j = g.ID;
    if (!g.POOLED.empty()) j["pooled"] = g.POOLED;
    j["games"] = g.GAMES;
    j["won"] = g.GAMES - g.STALLED;
    j["stalled"] = SHARE_JSON({g.GAMES, g.STALLED});
    JSON seats = JSON::array();
    for (size_t p = 0; p < g.SEATS.size(); ++p)
        if (g.SEATS[p].ALL.N > 0)
            seats.push_back({{"seat", p + 1}, {"all", SHARE_JSON(g.SEATS[p].ALL)}, {"decided", SHARE_JSON(g.SEATS[p].DECIDED)}});
    j["seats"] = seats;
    JSON characteristics = JSON::array();
    for (int k = 0; k < MAX_ATTRIB; ++k) {
        const std::vector<RATING> ratings = g.VALUE_RATINGS[k].RESULTS();
        JSON values = JSON::array();
        // The ratings reach only to the greatest value met. If nobody played above 2, the vector
        // has two entries, and values 3 and 4 get a null rating instead of a read past its end.
        for (int v = 0; v < 4; ++v) {
            const TALLY& t = g.VALUES[k][v];
            values.push_back({{"value", v + 1},
                              {"all", SHARE_JSON(t.ALL)},
                              {"decided", SHARE_JSON(t.DECIDED)},
                              {"stalled", SHARE_JSON(t.STALLED)},
                              {"rating", v < static_cast<int>(ratings.size()) ? RATING_JSON(ratings[v]) : JSON(nullptr)}});
        }
        characteristics.push_back({{"name", CHARACTERISTICS[k]}, {"values", values}});
    }
    j["characteristics"] = characteristics;
    // Indexed as STYLES is: COUNT makes room for every style it is given, even when all its
    // players were tied, so there is an entry for each.
    const std::vector<RATING> ratings = g.STYLE_RATINGS.RESULTS();
    // Strongest first; the order of equal ratings is the styles' own. Ratings
    // are compared to 1e-9: the fit's last bits follow the order in which the
    // styles were met, which is the files' order, and equal ratings (styles of
    // one game each, for example) must not be ordered by it.
    std::vector<size_t> order(g.STYLES.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Rounding to whole numbers keeps equality transitive, as std::sort demands; a test for being
    // nearly equal would not be. Strengths of 0.5 and 0.5 + 1e-12 both become 500000000. Unrated
    // styles take the lowest key and come last.
    auto key = [&](size_t i) {
        return ratings[i].PAIRS ? std::llround(ratings[i].THETA * 1e9) : std::numeric_limits<long long>::min();
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const long long ra = key(a), rb = key(b);
        return ra != rb ? ra > rb : g.STYLES[a] < g.STYLES[b];
    });
    JSON styles = JSON::array();
    for (size_t i : order) {
        styles.push_back({{"style", STYLE_JSON(g.STYLES[i])},
                          {"all", SHARE_JSON(g.STYLE_TALLIES[i].ALL)},
                          {"decided", SHARE_JSON(g.STYLE_TALLIES[i].DECIDED)},
                          {"stalled", SHARE_JSON(g.STYLE_TALLIES[i].STALLED)},
                          {"rating", RATING_JSON(ratings[i])}});
        // The challenger's own entry as well, where a reader finds it without a search.
        if (g.STYLES[i] == CHALLENGER_STYLE) j["challenger"] = styles.back();
    }
    j["styles"] = styles;
    JSON h2h = JSON::array();
    // The rows grow with the square of the styles: 16 give up to 240. Above that the list stays
    // empty, which readers see as no head-to-head section.
    if (g.STYLES.size() <= HEAD_TO_HEAD_STYLES)
        for (size_t a : order)
            for (size_t b : order) {
                if (a == b) continue;
                const double ahead = g.STYLE_RATINGS.AHEAD(static_cast<int>(a), static_cast<int>(b));
                const double behind = g.STYLE_RATINGS.AHEAD(static_cast<int>(b), static_cast<int>(a));
                // Drops pairs that never met or only tied. The others appear twice, once from each
                // side: 7 of 10 for one style and 3 of 10 for the other.
                if (ahead + behind == 0) continue;
                JSON pair = SHARE_JSON({static_cast<int64_t>(ahead + behind), static_cast<int64_t>(ahead)});
                h2h.push_back({{"style", STYLE_JSON(g.STYLES[a])}, {"other", STYLE_JSON(g.STYLES[b])}, {"ahead", pair}});
            }
    j["head_to_head"] = h2h;
    j["length"] = {{"rounds", LENGTH_JSON(g.ROUNDS)}, {"turns", LENGTH_JSON(g.TURNS)}};
    return j;
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
// The result is cut at 1023 characters, so text that may be long, such as the options, is appended
// without it.
std::string FORMAT(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FORMAT(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string PERCENT(const JSON& v) { return v.is_null() ? "-" : FORMAT("%.1f%%", 100.0 * v.get<double>()); }

// "rate  low-high" of a share object.
std::string RATE_COLUMNS(const JSON& s) {
    // The widths match the column heads in TEXT_REPORT and must change with them. Thirteen
    // characters hold the widest interval, 100.0%-100.0%.
    if (s["share"].is_null()) return FORMAT("%7s  %-13s", "-", "-");
    return FORMAT("%7s  %-13s", PERCENT(s["share"]).c_str(),
                  (PERCENT(s["low95"]) + "-" + PERCENT(s["high95"])).c_str());
}

std::string RATING_COLUMNS(const JSON& r) {
    if (r.is_null()) return FORMAT("%7s  %-15s", "-", "-");
    return FORMAT("%+7.3f  %-15s", r["log_strength"].get<double>(),
                  FORMAT("%+.3f..%+.3f", r["low95"].get<double>(), r["high95"].get<double>()).c_str());
}

std::string STYLE_TEXT(const JSON& style) {
    // The leading :: matters: this function hides the global one of the same name, and without it
    // the call would come back here with the style turned into JSON.
    return style.is_string() ? style.get<std::string>() : ::STYLE_TEXT(style.get<LAB_STYLE>());
}

std::string TEXT_REPORT(const JSON& g) {
    std::string out;
    auto header = [&](const JSON& id) {
        out += FORMAT("program %s (build %s), world %s (%s, sha256 %s)\n", id["version"]["program"].get<std::string>().c_str(),
                      id["version"]["build"].get<std::string>().c_str(), id["world"]["name"].get<std::string>().c_str(),
                      id["world"]["file"].get<std::string>().c_str(), id["world"]["sha256"].get<std::string>().c_str());
        out += "options " + id["options"].dump() + "\n";
    };
    // A pooled group also carries the version, world and options of its first run at the top
    // level, so this test has to come before those are printed as if they held for all of it.
    if (g.contains("pooled")) {
        out += FORMAT("pooled from %zu groups (--pool):\n", g["pooled"].size());
        for (const JSON& id : g["pooled"]) header(id);
    } else {
        header(g);
    }
    const JSON& stalled = g["stalled"];
    out += FORMAT("games %lld, won %lld, stalled at the round limit %lld (%s, 95%% interval %s-%s)\n\n",
                  g["games"].get<long long>(), g["won"].get<long long>(), stalled["k"].get<long long>(),
                  PERCENT(stalled["share"]).c_str(), PERCENT(stalled["low95"]).c_str(),
                  PERCENT(stalled["high95"]).c_str());

    out += "wins per seat (player number)      all games                  decided games (won, not stalled)\n";
    out += FORMAT("%-6s %8s %8s %7s  %-13s %8s %7s  %-13s\n", "seat", "games", "wins", "won", "95% interval", "games",
                  "won", "95% interval");
    for (const JSON& s : g["seats"])
        out += FORMAT("%-6d %8lld %8lld %s %8lld %s\n", s["seat"].get<int>(), s["all"]["n"].get<long long>(),
                      s["all"]["k"].get<long long>(), RATE_COLUMNS(s["all"]).c_str(),
                      s["decided"]["n"].get<long long>(), RATE_COLUMNS(s["decided"]).c_str());

    // GROUP_JSON adds this key only when a challenger played. The headings below change with it,
    // because the table per value then leaves those players out.
    const bool challenged = g.contains("challenger");
    if (challenged) {
        const JSON& c = g["challenger"];
        out += "\nthe challenger (one count for each player it played)\n";
        out += FORMAT("%-10s %8s %7s  %-13s %7s  %-13s %7s  %7s  %-15s\n", "", "players", "won", "95% interval",
                      "decided", "95% interval", "stalled", "rating", "95% interval");
        out += FORMAT("%-10s %8lld %s %s %7s  %s\n", "challenger", c["all"]["n"].get<long long>(),
                      RATE_COLUMNS(c["all"]).c_str(), RATE_COLUMNS(c["decided"]).c_str(),
                      PERCENT(c["stalled"]["share"]).c_str(), RATING_COLUMNS(c["rating"]).c_str());
    }
    out += challenged
               ? "\nper characteristic value (one count for each player the four styles played); rating: log-strength\n"
                 "from the finishing order (Bradley-Terry over its pairs), with its 95% interval\n"
               : "\nper characteristic value (one count for each player of each game); rating: log-strength from the\n"
                 "finishing order (Bradley-Terry over its pairs), with its 95% interval\n";
    out += FORMAT("%-18s %5s %8s %7s  %-13s %7s  %-13s %7s  %7s  %-15s\n", "characteristic", "value", "players",
                  "won", "95% interval", "decided", "95% interval", "stalled", "rating", "95% interval");
    for (const JSON& c : g["characteristics"])
        for (const JSON& v : c["values"])
            out += FORMAT("%-18s %5d %8lld %s %s %7s  %s\n", c["name"].get<std::string>().c_str(), v["value"].get<int>(),
                          v["all"]["n"].get<long long>(), RATE_COLUMNS(v["all"]).c_str(),
                          RATE_COLUMNS(v["decided"]).c_str(), PERCENT(v["stalled"]["share"]).c_str(),
                          RATING_COLUMNS(v["rating"]).c_str());

    const JSON& styles = g["styles"];
    out += FORMAT("\nwhole styles (attack,placement,initial placement,retreat%s), strongest first: %zu\n",
                  challenged ? "; or the challenger" : "", styles.size());
    out += FORMAT("%-10s %8s %7s  %-13s %7s  %-13s %7s  %-15s\n", "style", "players", "won", "95% interval", "decided",
                  "95% interval", "rating", "95% interval");
    // The list is sorted strongest first, with unrated styles at the end, so cutting it here keeps
    // the top of the order.
    constexpr size_t SHOWN = 12;
    for (size_t i = 0; i < styles.size() && i < SHOWN; ++i) {
        const JSON& s = styles[i];
        out += FORMAT("%-10s %8lld %s %s %s\n", STYLE_TEXT(s["style"]).c_str(), s["all"]["n"].get<long long>(),
                      RATE_COLUMNS(s["all"]).c_str(), RATE_COLUMNS(s["decided"]).c_str(),
                      RATING_COLUMNS(s["rating"]).c_str());
    }
    if (styles.size() > SHOWN) out += FORMAT("(%zu more in --json and --csv)\n", styles.size() - SHOWN);

    if (!g["head_to_head"].empty()) {
        out += "\nhead to head: how often the style finished ahead of the other in the games they met\n";
        out += FORMAT("%-10s %-10s %8s %8s %7s  %-13s\n", "style", "other", "meetings", "ahead", "rate", "95% interval");
        for (const JSON& h : g["head_to_head"])
            out += FORMAT("%-10s %-10s %8lld %8lld %s\n", STYLE_TEXT(h["style"]).c_str(), STYLE_TEXT(h["other"]).c_str(),
                          h["ahead"]["n"].get<long long>(), h["ahead"]["k"].get<long long>(),
                          RATE_COLUMNS(h["ahead"]).c_str());
    }

    out += "\ngame length of the won games\n";
    out += FORMAT("%-20s %10s %10s %10s\n", "", "quartile 1", "median", "quartile 3");
    for (const char* name : {"rounds", "turns"}) {
        const JSON& l = g["length"][name];
        // With no won games the quartiles are null, and asking null for a double throws, so this
        // case is settled first.
        if (l["games"].get<int64_t>() == 0) {
            out += FORMAT("%-20s %10s %10s %10s\n", name, "-", "-", "-");
            continue;
        }
        out += FORMAT("%-20s %10.1f %10.1f %10.1f\n", name, l["quartile1"].get<double>(), l["median"].get<double>(),
                      l["quartile3"].get<double>());
    }
    return out;
}

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string CSV_FIELD(const std::string& s) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b". The options are JSON text,
    // full of quotes and commas, and rely on this to stay in one column.
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string NUMBER(const JSON& v) { return v.is_null() ? std::string() : FORMAT("%.6f", v.get<double>()); }

// Fourteen columns. `lead` in CSV_REPORT fills the first six, and the row builders there add the
// other eight, so a new column must be added in all of these places.
const char* const CSV_HEADER =
    "group,program,build,world,world_sha256,options,measure,view,item,n,k,estimate,low95,high95\n";

// One measure a row. `n` is how many the estimate rests on, `k` how many of
// them were counted (shares only), `estimate` the measure itself.
std::string CSV_REPORT(const JSON& g, size_t index) {
    // A pooled group is no one program or world: its options column lists what it pooled.
    const bool pooled = g.contains("pooled");
    auto field = [&](const JSON& v) { return pooled ? std::string("pooled") : CSV_FIELD(v.get<std::string>()); };
    // The first six columns are the same for every row of the group, so they are built once, with
    // the trailing comma in place.
    const std::string lead = std::to_string(index) + "," + field(g["version"]["program"]) + "," +
                             field(g["version"]["build"]) + "," + field(g["world"]["name"]) + "," +
                             field(g["world"]["sha256"]) + "," +
                             CSV_FIELD(pooled ? g["pooled"].dump() : g["options"].dump()) + ",";
    std::string out;
    auto share_row = [&](const std::string& measure, const std::string& view, const std::string& item, const JSON& s) {
        out += lead + measure + "," + view + "," + CSV_FIELD(item) + "," + std::to_string(s["n"].get<int64_t>()) + "," +
               std::to_string(s["k"].get<int64_t>()) + "," + NUMBER(s["share"]) + "," + NUMBER(s["low95"]) + "," +
               NUMBER(s["high95"]) + "\n";
    };
    // An unrated item gets no row at all. Its n is the number of pairs, not of players, and the
    // two commas after it leave k empty.
    auto rating_row = [&](const std::string& item, const JSON& r) {
        if (r.is_null()) return;
        out += lead + "rating,all," + CSV_FIELD(item) + "," + std::to_string(r["pairs"].get<int64_t>()) + ",," +
               NUMBER(r["log_strength"]) + "," + NUMBER(r["low95"]) + "," + NUMBER(r["high95"]) + "\n";
    };
    share_row("stall_share", "all", "games", g["stalled"]);
    for (const JSON& s : g["seats"]) {
        const std::string item = "seat=" + std::to_string(s["seat"].get<int>());
        share_row("win_share", "all", item, s["all"]);
        share_row("win_share", "decided", item, s["decided"]);
    }
    for (int k = 0; k < MAX_ATTRIB; ++k)
        for (const JSON& v : g["characteristics"][k]["values"]) {
            // k picks the name as well as the array entry, which agree because GROUP_JSON appends
            // the characteristics in index order.
            const std::string item = std::string(CSV_CHARACTERISTICS[k]) + "=" + std::to_string(v["value"].get<int>());
            share_row("win_share", "all", item, v["all"]);
            share_row("win_share", "decided", item, v["decided"]);
            share_row("stall_share", "all", item, v["stalled"]);
            rating_row(item, v["rating"]);
        }
    for (const JSON& s : g["styles"]) {
        const std::string item = "style=" + STYLE_TEXT(s["style"]);
        share_row("win_share", "all", item, s["all"]);
        share_row("win_share", "decided", item, s["decided"]);
        share_row("stall_share", "all", item, s["stalled"]);
        rating_row(item, s["rating"]);
    }
    for (const JSON& h : g["head_to_head"])
        share_row("ahead_share", "all", "style=" + STYLE_TEXT(h["style"]) + " vs style=" + STYLE_TEXT(h["other"]),
                  h["ahead"]);
    for (const char* name : {"rounds", "turns"}) {
        const JSON& l = g["length"][name];
        // These rows give an estimate alone: k and both ends of the interval stay empty. When no
        // game was won, NUMBER leaves the estimate empty too, and n is 0.
        for (const char* q : {"quartile1", "median", "quartile3"})
            out += lead + name + "_" + q + ",decided,games," + std::to_string(l["games"].get<int64_t>()) + ",," +
                   NUMBER(l[q]) + ",,\n";
    }
    return out;
}

// The share of the regions each player holds after every turn of one game, replayed.
std::vector<std::vector<int16_t>> SHARE_SERIES;
// Handed to PLAY_LAB_GAME by WRITE_PLOTS; each call adds one row read from the live game state.
// Players are numbered from 1, so entry 0 of a row is player 1.
void RECORD_SHARES(int16_t) {
    std::vector<int16_t> regs;
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p) regs.push_back(PLAYERS[p].REGS);
    SHARE_SERIES.push_back(std::move(regs));
}

// On Linux this link names the running program's own file, so the folder is found whatever the
// current directory is. If it cannot be read, the current directory stands in.
std::string PROGRAM_FOLDER() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// Replays the chosen game, writes its region shares with the report into plot-data.json, and runs
// the Python script on that file. Whatever stops the charts is told on stderr and returns false;
// by then the report itself has already been printed.
bool WRITE_PLOTS(const REPORT_PLAN& plan, const GROUP& g, const JSON& report) {
    if (!g.PLOT_GAME) {
        SAY("no game with seed " + std::to_string(plan.PLOT_SEED) + " in the results");
        return false;
    }
    const LAB_RECORD& chosen = *g.PLOT_GAME;
    // The game is played again from its seed with its players' characteristics:
    // the results keep only its end.
    LAB_OPTIONS options = chosen.PLAYED_WITH;
    // The options number players from 1, while the result's list starts at 0. The styles are fixed
    // here so that the replay uses those recorded.
    for (size_t p = 0; p < chosen.RESULT.STYLES.size(); ++p)
        options.STYLES[static_cast<int16_t>(p + 1)] = chosen.RESULT.STYLES[p];
    options.CHALLENGERS = chosen.RESULT.CHALLENGERS;
    std::string error;
    if (!PREPARE_LAB_WORLD(options, error)) {
        SAY("cannot replay the game of seed " + std::to_string(chosen.RESULT.SEED) + ": " + error);
        return false;
    }
    // Rows of an earlier replay would otherwise stay in front of this game's turns.
    SHARE_SERIES.clear();
    const LAB_RESULT replayed = PLAY_LAB_GAME(options, chosen.RESULT.GAME, chosen.RESULT.SEED, RECORD_SHARES);
    // A mismatch only warns: the charts are still drawn, with the shares of the game as it was
    // replayed, while the report's own figures keep the recorded result.
    if (OUTCOME_DIGEST(replayed) != OUTCOME_DIGEST(chosen.RESULT))
        SAY("warning: the game of seed " + std::to_string(chosen.RESULT.SEED) +
            " plays otherwise than its result says (made by another build?)");

    std::error_code ec;
    std::filesystem::create_directories(plan.PLOTS, ec);
    // This test decides, not the error code above: what matters is that the folder exists now,
    // whether or not it was just made.
    if (!std::filesystem::is_directory(plan.PLOTS, ec)) {
        SAY("cannot make the folder " + plan.PLOTS);
        return false;
    }
    JSON data = report;
    JSON rounds = JSON::array();
    for (const auto& [value, times] : g.ROUNDS) rounds.push_back({value, times});
    data["round_counts"] = rounds;
    data["round_limit"] = g.ROUND_LIMIT;
    data["share_game"] = {{"seed", chosen.RESULT.SEED}, {"regions", MAX_REG}, {"players", options.PLAYERS},
                          {"turns", SHARE_SERIES}};
    const std::string data_path = (std::filesystem::path(plan.PLOTS) / "plot-data.json").string();
    {
        // The block closes the stream, and so writes out what it still buffers, before the script
        // is started on the file.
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
        // The installed copy is taken only when there is none beside the program. If both are
        // missing, the first path stays, and the failure message names it.
        if (!std::filesystem::exists(script, ec) && std::filesystem::exists(installed, ec))
            script = installed.lexically_normal().string();
    }
    // The interpreter gets its arguments as they stand: no shell reads them.
    std::vector<std::string> args = {plan.PYTHON, script, data_path, plan.PLOTS};
    // argv points into the strings of args, which must stay unchanged until the spawn. posix_spawn
    // finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Sends out the text still buffered here before the child can write, so the report comes ahead
    // of its messages on a shared terminal.
    std::fflush(nullptr);
    pid_t pid;
    // posix_spawn takes the interpreter as a path and does not search PATH for it. It returns the
    // error number itself, with 0 for success. The child inherits this program's environment.
    if (posix_spawn(&pid, plan.PYTHON.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        SAY("cannot run " + plan.PYTHON + " to draw the charts");
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; giving up then would leave
    // `status` at 0, which reads as success.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An end by a signal counts as a failure too; the exit status means something only when
    // WIFEXITED holds.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        SAY("the charts could not be drawn (" + plan.PYTHON + " " + script + " failed; it needs matplotlib)");
        return false;
    }
    return true;
}

}  // namespace

// The Wilson score interval, which stays useful for small counts and extreme shares. 4 of 8 gives
// about 0.215 to 0.785; 0 of 10 gives 0 to about 0.278, where the plain normal interval would have
// no width. With no games it is the whole range from 0 to 1.
void WILSON_INTERVAL(int64_t wins, int64_t count, double& low, double& high) {
    if (count <= 0) {
        low = 0;
        high = 1;
        return;
    }
    const double z = Z95;
    const double n = static_cast<double>(count);
    const double p = static_cast<double>(wins) / n;
    const double denominator = 1 + z * z / n;
    const double centre = (p + z * z / (2 * n)) / denominator;
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denominator;
    // At none or all the interval ends at 0 or 1 exactly, not a rounding away from it.
    low = wins == 0 ? 0.0 : std::max(0.0, centre - half);
    high = wins == count ? 1.0 : std::min(1.0, centre + half);
}

// Interpolates between neighbouring ranks as if each value were written out as often as it was
// counted. The values must be in ascending order. For 10 once and 20 three times, q = 0.25 falls
// at position 0.75, between ranks 0 and 1, and gives 17.5. An empty list gives 0.
double QUANTILE(const std::vector<std::pair<double, int64_t>>& counted, double q) {
    int64_t n = 0;
    for (const auto& [value, times] : counted) n += times;
    if (n == 0) return 0;
    const double position = q * static_cast<double>(n - 1);
    const int64_t below = static_cast<int64_t>(position);
    // The values at ranks `below` and `below + 1`.
    auto at = [&](int64_t rank) {
        // Each count passed is taken off the rank, so what is left is the rank within the
        // remaining values.
        for (const auto& [value, times] : counted) {
            if (rank < times) return value;
            rank -= times;
        }
        return counted.back().first;
    };
    // At q = 1, or with a single value, there is no next rank to interpolate towards.
    if (below + 1 >= n) return counted.back().first;
    const double a = at(below), b = at(below + 1);
    return a + (position - static_cast<double>(below)) * (b - a);
}

// Gives each value a count of one, so the list must already be sorted.
double QUANTILE(const std::vector<double>& sorted, double q) {
    std::vector<std::pair<double, int64_t>> counted;
    for (double v : sorted) counted.push_back({v, 1});
    return QUANTILE(counted, q);
}

// Returns 2 when the plan's choices cannot go together or be carried out, 1 when files, results or
// output fail, and 0 when the report, and the charts if asked for, are done.
int RUN_REPORT(const REPORT_PLAN& plan) {
    if (plan.FILES.empty()) {
        SAY("report needs at least one results file");
        return 2;
    }
    if (plan.POOL && plan.GROUPS) {
        SAY("--pool and --groups exclude each other");
        return 2;
    }
    if (plan.FILES.size() > UINT32_MAX) {
        SAY("too many files");
        return 2;
    }
    // A run: one program, world and set of options. One game is its run, its
    // seed and its seating; the same game twice must agree.
    std::map<std::string, size_t> runs;
    // Indexed by run number. Without pooling each run has its own group; with it every entry is 0.
    // Runs stay apart even when pooled, so the same seed under two programs counts as two games.
    std::vector<size_t> group_of_run;
    std::vector<GROUP> groups;
    GAME_TABLE table;
    std::map<std::string, size_t> identities;  // the group fields -> the run's number
    // Gives the record's run number and, at first sight of a run, makes its group or joins it to
    // the pool. The later passes call it too and find the runs already there.
    auto run_of = [&](const LAB_RECORD& record) -> size_t {
        // Most lines are of a run met before: found by what they say, not by their fields.
        const std::string said = record.VERSION + '\x1f' + record.BUILD + '\x1f' + record.WORLD.SHA256 + '\x1f' +
                                 record.WORLD.NAME + '\x1f' + record.OPTIONS;
        if (auto it = runs.find(said); it != runs.end()) return it->second;
        // Two records can be worded differently and still have equal fields. Such wording is then
        // stored in `runs` with the known number, so the fields are compared once for each
        // wording.
        const auto fields = GROUP_FIELDS(record);
        std::string key;
        // The separator keeps neighbouring values apart: without it "ab" and "c" would make the
        // same key as "a" and "bc".
        for (const auto& [name, value] : fields) key += value + '\x1f';
        if (auto it = identities.find(key); it != identities.end()) return runs[said] = it->second;
        // Taken before the insertion, so numbers run from 0 without gaps. Both ways out below add
        // one entry to group_of_run, which keeps it in step.
        const size_t run = identities.size();
        identities.emplace(key, run);
        runs.emplace(said, run);
        JSON id;
        id["version"] = {{"program", record.VERSION}, {"build", record.BUILD}};
        id["world"] = {{"name", record.WORLD.NAME}, {"file", record.WORLD.FILE}, {"sha256", record.WORLD.SHA256}};
        id["options"] = JSON::parse(record.OPTIONS);
        // Later runs only add their ID to the pool; the fields and the round limit stay those of
        // the first run.
        if (plan.POOL && !groups.empty()) {
            groups[0].POOLED.push_back(id);
            group_of_run.push_back(0);
            return run;
        }
        GROUP g;
        g.ID = id;
        g.FIELDS = fields;
        g.ROUND_LIMIT = record.PLAYED_WITH.ROUND_LIMIT;
        if (plan.POOL) g.POOLED.push_back(id);
        groups.push_back(std::move(g));
        group_of_run.push_back(groups.size() - 1);
        return run;
    };
    auto key_of = [](size_t run, const LAB_RESULT& r) { return GAME_TABLE::KEY(run, r.ROTATION, r.SEED); };
    // Games met twice with another outcome, and where they were met again.
    std::map<uint64_t, std::vector<std::string>> conflicts;

    for (size_t f = 0; f < plan.FILES.size(); ++f) {
        const std::string& file = plan.FILES[f];
        std::error_code ec;
        // The files are read again further down, which a pipe would not allow, so anything but a
        // regular file is refused.
        const bool read = std::filesystem::is_regular_file(file, ec) &&
                          FOR_EACH_RESULT(
                              file,
                              [&](LAB_RECORD& record, int64_t line) {
                                  const size_t run = run_of(record);
                                  // Tested before a key is made: run 255 would need a ninth bit,
                                  // which is lost when the key is shifted into its slot.
                                  if (run >= GAME_TABLE::MAX_RUNS)
                                      throw std::runtime_error("results of more than " +
                                                               std::to_string(GAME_TABLE::MAX_RUNS) +
                                                               " different runs: report them in parts");
                                  bool same = true;
                                  // A repeat is never counted again. One that agrees is passed
                                  // over in silence; one that does not is noted, and reading goes
                                  // on, so that the message can list all such places at once.
                                  if (!table.ADD(key_of(run, record.RESULT), OUTCOME_DIGEST(record.RESULT), same)) {
                                      if (!same)
                                          conflicts[key_of(run, record.RESULT)].push_back(
                                              file + " line " + std::to_string(line));
                                      return;
                                  }
                                  GROUP& g = groups[group_of_run[run]];
                                  // Counting comes before the move below, which takes the record's
                                  // contents away. A negative PLOT_SEED accepts the first game of
                                  // the group.
                                  COUNT_GAME(g, record);
                                  if (!g.PLOT_GAME && (plan.PLOT_SEED < 0 || record.RESULT.SEED == plan.PLOT_SEED))
                                      g.PLOT_GAME = std::move(record);
                              },
                              [&](const RESULTS_FILE_PROBLEM& p) {
                                  SAY(p.FILE + " line " + std::to_string(p.LINE) + ": damaged result (" + p.REASON +
                                      "), skipped");
                              });
        if (!read) {
            SAY("cannot read " + file);
            return 1;
        }
    }
    if (!conflicts.empty()) {
        // Where each of those games was met first: looked for again, as the table keeps no places.
        std::map<uint64_t, std::string> first;
        // Stops as soon as every conflicting game has been found. Damaged lines are passed over
        // silently here, as the first pass has already told of them.
        for (size_t f = 0; f < plan.FILES.size() && first.size() < conflicts.size(); ++f)
            FOR_EACH_RESULT(
                plan.FILES[f],
                [&](LAB_RECORD& record, int64_t line) {
                    const uint64_t key = key_of(run_of(record), record.RESULT);
                    if (conflicts.contains(key) && !first.contains(key))
                        first[key] = plan.FILES[f] + " line " + std::to_string(line);
                },
                [](const RESULTS_FILE_PROBLEM&) {});
        // The conversion to 32 bits keeps the low part of the key, which is the seed.
        for (const auto& [key, places] : conflicts)
            for (const std::string& where : places)
                SAY(where + ": the game of seed " + std::to_string(static_cast<uint32_t>(key)) +
                    " has another result in " + first[key]);
        SAY("results that disagree: no report");
        return 1;
    }
    if (groups.empty()) {
        SAY("no results to report on");
        return 1;
    }
    if (groups.size() > 1 && !plan.GROUPS) {
        std::vector<std::string> differ;
        // Fields are compared by position, so every group must list them in the same order. The
        // break names a field once, however many groups differ in it.
        for (size_t i = 0; i < groups[0].FIELDS.size(); ++i)
            for (const GROUP& g : groups)
                if (g.FIELDS[i] != groups[0].FIELDS[i]) {
                    differ.push_back(groups[0].FIELDS[i].first);
                    break;
                }
        std::string names;
        for (const std::string& d : differ) names += (names.empty() ? "" : ", ") + d;
        SAY("the results hold " + std::to_string(groups.size()) + " groups that differ in " + names +
            ": report each with --groups, or pool them with --pool");
        return 1;
    }
    if (!plan.PLOTS.empty() && groups.size() > 1) {
        SAY("--plots draws one group: report the groups one file at a time, or pool them with --pool");
        return 2;
    }

    // The second pass: each game's own score for the ratings' intervals.
    for (GROUP& g : groups) {
        // The fit needs the counts of all games, and the scores need the fit, so this stands
        // between the two passes.
        for (PAIR_RATINGS& r : g.VALUE_RATINGS) r.FIT();
        g.STYLE_RATINGS.FIT();
    }
    // Asking FIRST_SCORE leaves out repeats, which were counted once and must be scored once;
    // otherwise a game found in two files would widen the intervals.
    for (size_t f = 0; f < plan.FILES.size(); ++f)
        if (!FOR_EACH_RESULT(
                plan.FILES[f],
                [&](LAB_RECORD& record, int64_t) {
                    const size_t run = run_of(record);
                    if (table.FIRST_SCORE(key_of(run, record.RESULT))) SCORE_GAME(groups[group_of_run[run]], record.RESULT);
                },
                [](const RESULTS_FILE_PROBLEM&) {})) {
            SAY("cannot read " + plan.FILES[f]);
            return 1;
        }

    JSON document{{"schema", "velmoria-lab-report/1"}, {"groups", JSON::array()}};
    // The objects keep the order of `groups`, so one index serves for both below.
    for (GROUP& g : groups) document["groups"].push_back(GROUP_JSON(g));
    std::string text;
    if (plan.JSON) {
        text = document.dump(1) + "\n";
    } else if (plan.CSV) {
        text = CSV_HEADER;
        for (size_t i = 0; i < groups.size(); ++i) text += CSV_REPORT(document["groups"][i], i + 1);
    } else {
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups.size() > 1) text += FORMAT("%sgroup %zu of %zu\n", i ? "\n" : "", i + 1, groups.size());
            text += TEXT_REPORT(document["groups"][i]);
        }
    }
    // The text goes out in one piece at the end, so a failure above leaves stdout empty. Flushing
    // here brings out a write error, such as a full disk, while it can still change the exit
    // status.
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0) {
        SAY("cannot write the report");
        return 1;
    }
    // Several groups were refused above when charts are wanted, so the first is the only one.
    if (!plan.PLOTS.empty() && !WRITE_PLOTS(plan, groups[0], document["groups"][0])) return 1;
    return 0;
}
