/*
 * Turns each played game into one line of JSON and reads such lines back with every field checked.
 * Writing and reading share one picture of the options: OPTIONS_OBJECT lays them out, and a parsed
 * line has its options laid out again by the same function, so equal options give equal text
 * however the line was written. A file is read line by line through PARSE_RESULT_LINE, and a
 * damaged line is reported with its number while the reading goes on. A new field has to be added
 * to both the writing and the parsing side.
 */
#include "lab/lab_results.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "lab_build_id.h"
#include "platform/host/host_files.h"

using JSON = nlohmann::ordered_json;

namespace {

// The JSON type keeps keys in the order they are inserted, so the order here is part of the text
// that OPTIONS_JSON returns and that records are compared by. Moving a key changes that text for
// the same options.
JSON OPTIONS_OBJECT(const LAB_OPTIONS& o) {
    // Starts as an empty object, not as null: a game without fixed styles must write {} because
    // PARSE_OPTIONS refuses anything but an object here.
    JSON styles = JSON::object();
    for (const auto& [player, style] : o.STYLES) styles[std::to_string(player)] = style;
    // An empty world name is written as null, and PARSE_OPTIONS turns null back into an empty
    // name.
    JSON j{{"world", o.WORLD.empty() ? JSON(nullptr) : JSON(o.WORLD)},
                {"players", o.PLAYERS},
                {"win", o.WIN},
                {"move", o.MOVE},
                {"retreat", o.RETREAT},
                {"random_styles", o.RANDOM_STYLES},
                {"styles", styles},
                {"round_limit", o.ROUND_LIMIT},
                {"seeds", o.SEEDS},
                {"design", o.DESIGN}};
    // Written only when used, so that the results of the four styles alone read as they always have.
    if (!o.CHALLENGERS.empty()) j["challengers"] = o.CHALLENGERS;
    if (!o.TUNE.empty()) j["tune"] = o.TUNE;
    return j;
}

bool TEXT(const JSON& j, const char* key, std::string& value) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    value = it->get<std::string>();
    return true;
}

// Ascending players from 1 to `players`, none twice, at least one.
bool PLAYER_SET(const JSON& j, int64_t players, std::vector<int16_t>& set) {
    // An empty array is refused because the writers leave the key out when there are no
    // challengers.
    if (!j.is_array() || j.empty()) return false;
    set.clear();
    for (const JSON& v : j) {
        if (!v.is_number_integer()) return false;
        const int64_t player = v.get<int64_t>();
        if (player < 1 || player > players) return false;
        // Comparing with the last one kept refuses both disorder and repeats: with 4 players [1,3]
        // passes, while [3,1] and [2,2] fail.
        if (!set.empty() && player <= set.back()) return false;
        set.push_back(static_cast<int16_t>(player));
    }
    return true;
}

// Integer field within [low, high]; false when missing, of another type or out of range.
bool INTEGER(const JSON& j, const char* key, int64_t low, int64_t high, int64_t& value) {
    auto it = j.find(key);
    // A number written as 3.0 counts as a fraction and is refused. An unsigned value too large for
    // int64_t turns negative in the conversion below, and falls out of range since every caller's
    // low bound is 0 or more.
    if (it == j.end() || !it->is_number_integer()) return false;
    value = it->get<int64_t>();
    return value >= low && value <= high;
}

// The size must match exactly, so that a list has one entry for each player. The values are
// cleared first, which lets a caller use one vector for several lists.
bool INTEGER_LIST(const JSON& j, const char* key, size_t size, int64_t low, int64_t high,
                  std::vector<int64_t>& values) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != size) return false;
    values.clear();
    for (const JSON& v : *it) {
        if (!v.is_number_integer()) return false;
        const int64_t x = v.get<int64_t>();
        if (x < low || x > high) return false;
        values.push_back(x);
    }
    return true;
}

// Takes exactly MAX_ATTRIB whole numbers from 1 to 4. On failure the style may be partly filled,
// so callers drop it.
bool STYLE(const JSON& j, LAB_STYLE& style) {
    if (!j.is_array() || j.size() != MAX_ATTRIB) return false;
    for (size_t k = 0; k < MAX_ATTRIB; ++k) {
        if (!j[k].is_number_integer()) return false;
        const int64_t v = j[k].get<int64_t>();
        if (v < 1 || v > 4) return false;
        style[k] = static_cast<uint8_t>(v);
    }
    return true;
}

// The reason is set before the first check, so every early return carries it. The player count has
// to be read before the styles and challengers, whose seats are checked against it. On failure the
// options are left half filled; PARSE_RESULT_LINE fills a local record and throws it away.
bool PARSE_OPTIONS(const JSON& j, LAB_OPTIONS& o, std::string& reason) {
    reason = "bad options";
    if (!j.is_object()) return false;
    auto world = j.find("world");
    if (world == j.end() || !(world->is_null() || world->is_string())) return false;
    o.WORLD = world->is_null() ? std::string() : world->get<std::string>();
    int64_t v;
    if (!INTEGER(j, "players", 2, ABS_MAX_PLAYER, v)) return false;
    o.PLAYERS = static_cast<int16_t>(v);
    if (!INTEGER(j, "win", 1, ABS_MAX_REG, v)) return false;
    o.WIN = static_cast<int16_t>(v);
    if (!INTEGER(j, "move", 1, 99, v)) return false;
    o.MOVE = static_cast<int16_t>(v);
    if (!INTEGER(j, "round_limit", 1, 30000, v)) return false;
    o.ROUND_LIMIT = static_cast<int32_t>(v);
    auto retreat = j.find("retreat");
    auto random_styles = j.find("random_styles");
    if (retreat == j.end() || !retreat->is_boolean()) return false;
    if (random_styles == j.end() || !random_styles->is_boolean()) return false;
    o.RETREAT = retreat->get<bool>();
    o.RANDOM_STYLES = random_styles->get<bool>();
    // Lines written before seeds were mixed and designs chosen played consecutive seeds, one game each.
    o.SEEDS = "consecutive";
    o.DESIGN = "single";
    // The key may be missing, but when it is there it must be one of the known words; a wrong type
    // is not replaced by the default.
    if (j.contains("seeds") && (!TEXT(j, "seeds", o.SEEDS) || (o.SEEDS != "mixed" && o.SEEDS != "consecutive")))
        return false;
    if (j.contains("design") &&
        (!TEXT(j, "design", o.DESIGN) || (o.DESIGN != "single" && o.DESIGN != "rotate" && o.DESIGN != "versus")))
        return false;
    auto styles = j.find("styles");
    if (styles == j.end() || !styles->is_object()) return false;
    o.STYLES.clear();
    for (auto it = styles->begin(); it != styles->end(); ++it) {
        int player = 0;
        try {
            size_t used = 0;
            // std::stoi stops at the first character that is no digit, so "2x" would read as 2;
            // comparing the characters used with the key's length refuses it. Keys without a
            // number, or with one too large for an int, throw and are refused by the catch.
            player = std::stoi(it.key(), &used);
            if (used != it.key().size()) return false;
        } catch (...) {
            return false;
        }
        if (player < 1 || player > o.PLAYERS) return false;
        LAB_STYLE s{};
        if (!STYLE(it.value(), s)) return false;
        o.STYLES[static_cast<int16_t>(player)] = s;
    }
    // A missing key means no challengers, just as OPTIONS_OBJECT leaves it out for an empty list.
    // The same holds for the tuning below.
    o.CHALLENGERS.clear();
    if (auto c = j.find("challengers"); c != j.end() && !PLAYER_SET(*c, o.PLAYERS, o.CHALLENGERS)) return false;
    o.TUNE.clear();
    if (auto t = j.find("tune"); t != j.end()) {
        if (!t->is_object() || t->empty()) return false;
        for (auto it = t->begin(); it != t->end(); ++it) {
            if (!it.value().is_number()) return false;
            o.TUNE[it.key()] = it.value().get<double>();
        }
    }
    return true;
}

}  // namespace

std::string OPTIONS_JSON(const LAB_OPTIONS& options) { return OPTIONS_OBJECT(options).dump(); }

// std::to_string takes the uint8_t as an int, so the values come out as digits and not as
// characters: 1, 2, 3, 4 gives "1,2,3,4".
std::string STYLE_TEXT(const LAB_STYLE& style) {
    std::string text;
    for (uint8_t v : style) {
        if (!text.empty()) text += ',';
        text += std::to_string(v);
    }
    return text;
}

std::string PROGRAM_VERSION() { return VELMORIA_LAB_PROGRAM_VERSION; }
std::string PROGRAM_BUILD() { return VELMORIA_LAB_BUILD; }

// Two records belong together when these lists are equal. Challengers and tuning appear only when
// used, so lists can differ in length, and code that compares them can't pair the fields by
// position alone.
std::vector<std::pair<std::string, std::string>> GROUP_FIELDS(const LAB_RECORD& record) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"version", JSON{{"program", record.VERSION}, {"build", record.BUILD}}.dump()},
        {"world", JSON{{"name", record.WORLD.NAME}, {"sha256", record.WORLD.SHA256}}.dump()}};
    // Kept in a variable because items() only refers to the object; looping over a temporary would
    // leave it dangling.
    const JSON options = OPTIONS_OBJECT(record.PLAYED_WITH);
    // The world is skipped here since the entry above already identifies it by name and hash.
    for (const auto& [key, value] : options.items())
        if (key != "world") fields.push_back({"options." + key, value.dump()});
    return fields;
}

// The world's stamp comes from PREPARED_WORLD(), not from the options passed in, so the world
// prepared at the time of the call must be the one the game was played on.
std::string RESULT_LINE(const LAB_OPTIONS& options, const LAB_RESULT& r) {
    JSON styles = JSON::array();
    for (const LAB_STYLE& s : r.STYLES) styles.push_back(s);
    const LAB_WORLD_STAMP& world = PREPARED_WORLD();
    JSON j{{"game", r.GAME},
           {"seed", r.SEED},
           {"rotation", r.ROTATION},
           {"version", {{"program", PROGRAM_VERSION()}, {"build", PROGRAM_BUILD()}}},
           {"world", {{"name", world.NAME}, {"file", world.FILE}, {"sha256", world.SHA256}}},
           {"options", OPTIONS_OBJECT(options)},
           {"styles", styles}};
    // The seats the challenger took in this game: the options' own, or where a
    // design moved them. Written only when it played, as in the options.
    if (!r.CHALLENGERS.empty()) j["challengers"] = r.CHALLENGERS;
    // Added after the optional challengers so that they keep their place between the styles and
    // the outcome. PARSE_RESULT_LINE refuses a line whose end and winner disagree: a stalled game
    // must have winner 0.
    j.update(JSON{{"winner", r.WINNER},
           {"end", r.STALLED ? "stalled" : "won"},
           {"turns", r.TURNS},
           {"rounds", r.ROUNDS},
           {"eliminated", r.ELIMINATED},
           {"regions", r.REGIONS},
           {"armies", r.ARMIES}});
    return j.dump();
}

// Fills a local record and moves it out only after the last check, so a refused line leaves the
// caller's record as it was.
bool PARSE_RESULT_LINE(const std::string& line, LAB_RECORD& record, std::string& reason) {
    // A result nests four deep; values nested far deeper are refused as they are
    // read: the library's comparison and writing of a value recurse, and would
    // run out of stack on them.
    bool too_deep = false;
    const JSON::parser_callback_t depth_check = [&](int depth, JSON::parse_event_t, JSON&) {
        if (depth > MAX_RESULT_DEPTH) too_deep = true;
        return !too_deep;
    };
    // The last argument turns exceptions off: a syntax error gives a discarded value, which is
    // tested below.
    const JSON j = JSON::parse(line, depth_check, false);
    // Tested first, because refusing values in the callback also leaves a discarded result, which
    // would be reported as not being a JSON object.
    if (too_deep) {
        reason = "nested more than " + std::to_string(MAX_RESULT_DEPTH) + " deep";
        return false;
    }
    if (j.is_discarded() || !j.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    LAB_RECORD rec;
    LAB_RESULT& r = rec.RESULT;
    auto options = j.find("options");
    if (options == j.end() || !PARSE_OPTIONS(*options, rec.PLAYED_WITH, reason)) return false;
    // Written anew from the parsed options, not copied from the line. A line without seeds and
    // design thus gets the same text as one that states "consecutive" and "single".
    rec.OPTIONS = OPTIONS_JSON(rec.PLAYED_WITH);
    const int64_t players = rec.PLAYED_WITH.PLAYERS;

    reason = "bad results";
    int64_t v;
    if (!INTEGER(j, "game", 0, INT64_MAX, v)) return false;
    r.GAME = v;
    if (!INTEGER(j, "seed", 0, UINT32_MAX, v)) return false;
    r.SEED = static_cast<uint32_t>(v);
    // A line without a rotation keeps the value LAB_RESULT starts with.
    if (j.contains("rotation")) {
        if (!INTEGER(j, "rotation", 0, ABS_MAX_PLAYER - 1, v)) return false;
        r.ROTATION = static_cast<int16_t>(v);
    }
    rec.VERSION = rec.BUILD = "unknown";
    rec.WORLD = {"unknown", rec.PLAYED_WITH.WORLD, "unknown"};
    // Looked up with contains() first, since reading a missing key of a const object with [] is
    // undefined. An object that is there but incomplete refuses the line; it does not fall back to
    // "unknown".
    if (j.contains("version")) {
        const JSON& version = j["version"];
        if (!version.is_object() || !TEXT(version, "program", rec.VERSION) || !TEXT(version, "build", rec.BUILD))
            return false;
    }
    if (j.contains("world")) {
        const JSON& world = j["world"];
        if (!world.is_object() || !TEXT(world, "name", rec.WORLD.NAME) || !TEXT(world, "file", rec.WORLD.FILE) ||
            !TEXT(world, "sha256", rec.WORLD.SHA256))
            return false;
    }
    if (!INTEGER(j, "winner", 0, players, v)) return false;
    r.WINNER = static_cast<int16_t>(v);
    if (!INTEGER(j, "turns", 0, INT32_MAX, v)) return false;
    r.TURNS = static_cast<int32_t>(v);
    if (!INTEGER(j, "rounds", 0, 30000, v)) return false;
    r.ROUNDS = static_cast<int16_t>(v);
    auto end = j.find("end");
    if (end == j.end() || !end->is_string()) return false;
    const std::string how = end->get<std::string>();
    if (how != "won" && how != "stalled") return false;
    r.STALLED = how == "stalled";
    // Winner 0 and a stalled end go together: "won" with winner 0 is refused, and so is "stalled"
    // with winner 2.
    if (r.STALLED != (r.WINNER == 0)) return false;

    auto styles = j.find("styles");
    if (styles == j.end() || !styles->is_array() || static_cast<int64_t>(styles->size()) != players) return false;
    for (const JSON& s : *styles) {
        LAB_STYLE style{};
        if (!STYLE(s, style)) return false;
        r.STYLES.push_back(style);
    }
    // Lines written before designs moved the challenger have its seats in the options alone.
    r.CHALLENGERS = rec.PLAYED_WITH.CHALLENGERS;
    if (auto c = j.find("challengers"); c != j.end() && !PLAYER_SET(*c, players, r.CHALLENGERS)) return false;
    // A design may move the challengers to other seats but not change how many there are: with [1]
    // in the options, [3] passes and [1,3] does not.
    if (r.CHALLENGERS.size() != rec.PLAYED_WITH.CHALLENGERS.size()) return false;
    // Each list below holds exactly one entry per player, so later code can index them by seat
    // without checking.
    std::vector<int64_t> list;
    if (!INTEGER_LIST(j, "eliminated", players, 0, INT32_MAX, list)) return false;
    for (int64_t x : list) r.ELIMINATED.push_back(static_cast<int32_t>(x));
    if (!INTEGER_LIST(j, "regions", players, 0, ABS_MAX_REG, list)) return false;
    for (int64_t x : list) r.REGIONS.push_back(static_cast<int16_t>(x));
    if (!INTEGER_LIST(j, "armies", players, 0, INT32_MAX, list)) return false;
    for (int64_t x : list) r.ARMIES.push_back(static_cast<int32_t>(x));

    rec.LINE = line;
    record = std::move(rec);
    return true;
}

// Also returns false when reading breaks off midway, and by then `each` has already had the
// results before that point.
bool FOR_EACH_RESULT(const std::string& path, const std::function<void(LAB_RECORD&, int64_t line)>& each,
                     const std::function<void(const RESULTS_FILE_PROBLEM&)>& problem) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    int64_t number = 0;
    std::string line;
    LINE_READ read;
    while ((read = READ_LINE(in, line, MAX_RESULT_LINE)) == LINE_READ::LINE || read == LINE_READ::TOO_LONG) {
        // Counted before any line is skipped, so that overlong and empty lines don't shift the
        // numbers reported for the rest.
        ++number;
        if (read == LINE_READ::TOO_LONG) {
            problem({path, number, "longer than " + std::to_string(MAX_RESULT_LINE) + " bytes"});
            continue;
        }
        if (line.empty()) continue;
        // A fresh record for each line, which lets `each` move it away.
        LAB_RECORD record;
        std::string reason;
        if (PARSE_RESULT_LINE(line, record, reason))
            each(record, number);
        else
            problem({path, number, reason});
    }
    std::fclose(in);
    return read == LINE_READ::END;
}

// Appends without clearing, so several files can be gathered in the same vectors. Records and line
// numbers grow together: entry i of one belongs to entry i of the other.
bool READ_RESULTS_FILE(const std::string& path, std::vector<LAB_RECORD>& records,
                       std::vector<int64_t>& line_numbers, std::vector<RESULTS_FILE_PROBLEM>& problems) {
    return FOR_EACH_RESULT(
        path,
        [&](LAB_RECORD& record, int64_t line) {
            records.push_back(std::move(record));
            line_numbers.push_back(line);
        },
        [&](const RESULTS_FILE_PROBLEM& p) { problems.push_back(p); });
}
