/*
 * Reads a world text into a map definition record and writes such a record back as text. Reading
 * has two passes that share one PARSER: READ_LINES cuts the text into keys and values and hands
 * them to ENTRY, which collects continents and regions as written; ASSEMBLE then turns names into
 * indexes, checks what the parts say about one another, numbers the regions and fills the record.
 * Faults are gathered with their line numbers, so one run can report many, and the record is
 * filled when there are none. Names are kept in code page 437 and turned to UTF-8 for messages and
 * written text.
 */
#include "tools/world_text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/machine/cp437.h"

namespace {

// Capacities are compared with a name's size after its conversion to code page 437, where a
// character is one byte. An accented letter that takes two bytes in the UTF-8 text thus counts as
// one.
constexpr std::size_t WORLD_NAME_CAPACITY = 255;
constexpr std::size_t CONT_NAME_CAPACITY = 13;
constexpr std::size_t REG_NAME_CAPACITY = 15;
// The game's file prompts take base names of up to 8 characters.
constexpr std::size_t BASE_NAME_CAPACITY = 8;

// Takes off blanks and tabs, no other white space: READ_LINES has to drop a carriage return
// itself. For a string of blanks alone, a climbs until it meets b and the result is empty.
std::string TRIM(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which bytes above 0x7F become where char is signed.
std::string LOWER(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// For messages: quotes inside s are not escaped. Text that is to be read again goes through
// WRITTEN_NAME instead.
std::string QUOTED(const std::string& s) { return "\"" + s + "\""; }

// A line without its comment: '#' starts one anywhere outside double quotes.
// False when a quote is left open.
bool STRIP_COMMENT(std::string_view line, std::string& out) {
    bool quoted = false;
    out.clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes a backslash carries the next character along, so \" does not end the
        // quote. Both characters are kept, since PARSE_NAME undoes the escape later. For example,
        // "a\"#b" # note yields "a\"#b": the first # is still quoted, the second ends the line.
        if (quoted && c == '\\' && i + 1 < line.size()) {
            out += c;
            out += line[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == '#' && !quoted) break;
        out += c;
    }
    // Trimming after the cut leaves a line that holds just a comment empty, which READ_LINES takes
    // as nothing to read.
    out = TRIM(out);
    return !quoted;
}

// Items of a comma-separated list; commas inside quotes belong to the item.
std::vector<std::string> SPLIT_LIST(std::string_view value) {
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The same escape rule as in STRIP_COMMENT; the two must agree on where a quote ends, or a
        // comma in a name would split it. Quotes and backslashes stay in the item for PARSE_NAME.
        if (quoted && c == '\\' && i + 1 < value.size()) {
            item += c;
            item += value[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            items.push_back(TRIM(item));
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item is added even when empty, so the result holds at least one item: an empty
    // value gives one empty item, and "A,,B" gives three with an empty one in the middle. Callers
    // report the empty ones.
    items.push_back(TRIM(item));
    return items;
}

// A name as written: plain text, or in double quotes (with \" and \\) to keep
// blanks at its ends, commas or '#'. The result is in code page 437, the
// game's character set.
bool PARSE_NAME(const std::string& raw, std::string& name, std::string& why) {
    std::string text;
    if (!raw.empty() && raw[0] == '"') {
        std::size_t i = 1;
        for (; i < raw.size() && raw[i] != '"'; ++i) {
            // A backslash is dropped and the character after it taken as it stands, whichever it
            // is. The loop's own test for the closing quote therefore does not see an escaped one.
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            text += raw[i];
        }
        if (i >= raw.size()) {
            why = "a quote is not closed";
            return false;
        }
        // Here i stands on the closing quote, and nothing but blanks may come after it.
        if (!TRIM(raw.substr(i + 1)).empty()) {
            why = "text follows the closing quote of " + raw.substr(0, i + 1);
            return false;
        }
    } else {
        text = raw;
    }
    if (text.empty()) {
        // ENTRY compares this exact wording to reword it for a list of links, so the two must
        // change together.
        why = "a name is missing";
        return false;
    }
    // A control byte in the text is no character of a name, NUL (which the
    // game would keep and no one could type) as much as ESC.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
            why = "the name " + QUOTED(text) + " holds the control byte " + code + ", which no name may hold";
            return false;
        }
    // The conversion is checked by turning the result back: a character without a place in code
    // page 437 does not return as itself. From here on `name` is set even when the name is
    // refused, which lets ENTRY remember the converted form with REFUSE.
    name = UTF8_TO_CP437(text);
    if (CP437_TO_UTF8(name) != text) {
        why = "the name " + QUOTED(text) + " holds a character the game's character set (code page 437) lacks";
        return false;
    }
    // The console acts on these codes instead of showing them, so the game
    // refuses a world whose names hold one.
    for (char c : name)
        switch (static_cast<unsigned char>(c)) {
            case 7: case 8: case 10: case 13: case 27:
                // Control bytes in the text were refused above, so a code met here comes from a
                // printable character converted to it; code page 437 draws an eighth note at 13,
                // for instance. The message shows the character rather than the code.
                why = "the name " + QUOTED(text) + " holds " + CP437_TO_UTF8(std::string(1, c)) +
                      ", which the game's screens cannot show";
                return false;
            default: break;
        }
    return true;
}

// The whole string must be the number: "12x" fails because reading stops before the end, and an
// empty string, a leading blank, a plus sign or a value too big for long fails too. After a
// failure v may still have been changed, so it must not be used.
bool PARSE_INT(std::string_view s, long& v) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && p == end;
}

// "x y": two whole numbers apart.
bool PARSE_POINT(const std::string& raw, long& x, long& y) {
    const std::string s = TRIM(raw);
    const std::size_t gap = s.find_first_of(" \t");
    if (gap == std::string::npos) return false;
    // Blanks after the first gap are trimmed, so "120   85" is read as 120 and 85. "1 2 3" fails,
    // as "2 3" is not one whole number.
    return PARSE_INT(s.substr(0, gap), x) && PARSE_INT(TRIM(s.substr(gap)), y);
}

bool MAP_FILE_NAME_OK(const std::string& name) {
    // The length test comes first because the substr calls count back from the end. Five is one
    // letter and the extension, which may be in either case: "A1.MAP" passes, ".map" and "1a.map"
    // do not.
    if (name.size() < 5 || LOWER(name.substr(name.size() - 4)) != ".map") return false;
    const std::string base = name.substr(0, name.size() - 4);
    if (base.empty() || base.size() > BASE_NAME_CAPACITY) return false;
    if (!std::isalpha(static_cast<unsigned char>(base[0]))) return false;
    return std::all_of(base.begin(), base.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A continent as collected, before any check against the rest of the text. NAME stays empty when
// it was refused, and BONUS is unset until a "bonus:" line is met.
struct CONTINENT_IN {
    std::string NAME;
    int LINE = 0;
    std::optional<long> BONUS;
};

// A region as collected. A LINE field of 0 means that its key has not been given; the field is set
// before the value is checked, so a wrong value still counts as given and is not reported as
// missing as well.
struct REGION_IN {
    std::string NAME;
    int LINE = 0;
    std::string CONTINENT;
    int CONTINENT_LINE = 0;
    // Unset means not given. A point that was given but refused is held as (-1, -1), which cannot
    // reach the record because its problem stops ASSEMBLE first.
    std::optional<std::pair<long, long>> AT, SECOND;
    // The two lists grow together: LINKS_RAW[l] is the written form of LINKS[l], and ASSEMBLE
    // relies on the shared index.
    std::vector<std::string> LINKS, LINKS_RAW;  // as read, and as written
    int LINKS_LINE = 0;
    std::string CONTINENT_RAW;
    bool CONTINENT_REFUSED = false;
    std::optional<int32_t> COLOUR;
    int COLOUR_LINE = 0;
};

// Works for one text: READ_LINES must run to its end before ASSEMBLE, which reads what ENTRY
// collected. PROBLEMS refers to the caller's list, which must outlive the parser and should start
// empty, since ASSEMBLE takes any entry in it as a reason not to fill the record.
struct PARSER {
    explicit PARSER(std::vector<WORLD_PROBLEM>& problems) : PROBLEMS(problems) {}
    std::vector<WORLD_PROBLEM>& PROBLEMS;
    WORLD_TEXT OUT;
    std::string WORLD_NAME, MAP_NAME;
    int WORLD_LINE = 0, MAP_LINE = 0;
    std::vector<CONTINENT_IN> CONTINENTS;
    std::vector<REGION_IN> REGIONS;
    // Names refused on their own line, as written: a link to one, or a region
    // in one, is no fault of its own, and is not reported again.
    std::vector<std::string> REFUSED_CONTINENTS, REFUSED_REGIONS;
    // Keeps both the written and the converted form, as a reference may match either. `read` is
    // empty when the name failed before conversion. Example: a region name of 17 characters is
    // refused for its length, but a link to it is not measured; the link finds no region, and this
    // list keeps it from being reported too.
    static void REFUSE(std::vector<std::string>& refused, const std::string& written, const std::string& read) {
        refused.push_back(written);
        if (!read.empty()) refused.push_back(read);
    }
    static bool REFUSED(const std::vector<std::string>& refused, const std::string& written, const std::string& read) {
        return std::find(refused.begin(), refused.end(), written) != refused.end() ||
               std::find(refused.begin(), refused.end(), read) != refused.end();
    }
    // The block opened last, to which the lines after it belong. A "continent:" line closes the
    // region before it, so an "at:" that follows at once is misplaced.
    enum { NONE, CONTINENT, REGION } BLOCK = NONE;
    int FIRST_COAST_LINE = 0;

    void PROBLEM(int line, const std::string& text) { PROBLEMS.push_back({line, text}); }

    // Gives the region being described, or reports the misplaced key and returns null. The pointer
    // goes into REGIONS and is good until the next "region:" line adds to that vector, so it must
    // not be kept between entries.
    REGION_IN* CURRENT_REGION(int line, const std::string& key) {
        if (BLOCK == REGION) return &REGIONS.back();
        PROBLEM(line, QUOTED(key + ":") + " belongs to a region: put it after the region's \"region:\" line");
        return nullptr;
    }

    // Checks that a property is given once; true when this is the first time.
    bool FIRST(bool given, int line, const std::string& key, const std::string& owner) {
        if (given) PROBLEM(line, QUOTED(key + ":") + " is given twice for " + owner);
        return !given;
    }

    bool NAME_OF(int line, const std::string& raw, const std::string& what, std::size_t capacity, std::string& name) {
        std::string why;
        if (!PARSE_NAME(raw, name, why)) {
            PROBLEM(line, why);
            return false;
        }
        // `name` is left holding the converted text on this refusal, and the callers pass it to
        // REFUSE.
        if (name.size() > capacity) {
            PROBLEM(line, "the " + what + " " + QUOTED(CP437_TO_UTF8(name)) + " has " + std::to_string(name.size()) +
                              " characters; its field holds at most " + std::to_string(capacity));
            return false;
        }
        return true;
    }

    std::optional<std::pair<long, long>> SEED_OF(int line, const std::string& key, const std::string& value) {
        long x = 0, y = 0;
        if (!PARSE_POINT(value, x, y)) {
            PROBLEM(line, QUOTED(key + ":") + " takes a point, two whole numbers x and y, as in \"" + key +
                              ": 120 85\"");
            return std::nullopt;
        }
        // The limits come from constants, but the message spells them out; a change to the map
        // area has to touch both, here and in COAST.
        if (x < 0 || x > MAX_X || y < MIN_Y || y > MAX_Y) {
            PROBLEM(line, "the seed point (" + std::to_string(x) + ", " + std::to_string(y) +
                              ") lies outside the map area (x 0..639, y 30..300)");
            return std::nullopt;
        }
        // WRITE_WORLD_TEXT leaves out a second point whose x is 0 for the same reason. A first
        // seed point may lie at x = 0.
        if (key == "second" && x == 0) {
            PROBLEM(line, "a second seed point cannot lie at x = 0, which the world file takes for \"none\"");
            return std::nullopt;
        }
        return std::make_pair(x, y);
    }

    // A coast (`coast:`, straight sides) or a curve (`curve:`, a smooth
    // coast through its points): both a closed outline of land.
    void COAST(int line, const std::string& key, const std::string& value) {
        const std::string what = key == "curve" ? "curve" : "coast";
        std::vector<PLACE> coast;
        for (const std::string& item : SPLIT_LIST(value)) {
            long x = 0, y = 0;
            if (!PARSE_POINT(item, x, y)) {
                PROBLEM(line, "a " + what + " is a list of points, each two whole numbers x and y, with commas "
                              "between, as in \"" + what + ": 10 40, 90 35, 60 90\"");
                return;
            }
            if (x < 0 || x > MAX_X || y < MIN_Y || y > MAX_Y) {
                PROBLEM(line, "the " + what + " point (" + std::to_string(x) + ", " + std::to_string(y) +
                                  ") lies outside the map area (x 0..639, y 30..300)");
                // One bad point drops the whole outline: a coast drawn without it would have a
                // shape nobody wrote. Just the first bad point is reported.
                return;
            }
            coast.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
        if (coast.size() < 3) {
            PROBLEM(line, "a " + what + " needs at least three points");
            return;
        }
        // COASTS and COAST_LINE are filled together, so that a coast's index also finds the line
        // it came from.
        OUT.COASTS.push_back(what == "curve" ? CURVE_THROUGH(coast) : coast);
        OUT.COAST_LINE.push_back(line);
    }

    // Expects a key already in lower case and a trimmed value with its continuation lines joined.
    // `name` starts empty for each entry, so after a refusal it is non-empty just when the
    // conversion was reached.
    void ENTRY(int line, const std::string& key, const std::string& value) {
        std::string name;
        if (key == "world") {
            if (!FIRST(WORLD_LINE != 0, line, key, "the world")) return;
            WORLD_LINE = line;  // given, even when its name is refused
            if (NAME_OF(line, value, "world name", WORLD_NAME_CAPACITY, name)) WORLD_NAME = name;
        } else if (key == "map") {
            if (!FIRST(MAP_LINE != 0, line, key, "the world")) return;
            MAP_LINE = line;
            if (!NAME_OF(line, value, "map file name", WORLD_NAME_CAPACITY, name)) return;
            if (!MAP_FILE_NAME_OK(name)) {
                PROBLEM(line, "the map file name " + QUOTED(CP437_TO_UTF8(name)) +
                                  " must be 1 to 8 letters or digits, the first a letter, and \".map\", "
                                  "as the game's file prompts take it");
                return;
            }
            MAP_NAME = name;
        } else if (key == "continent") {
            // The block opens before the name is checked. With a refused name the lines below
            // still attach to this continent, instead of each being reported as out of place.
            BLOCK = CONTINENT;
            CONTINENTS.push_back({});
            CONTINENTS.back().LINE = line;
            if (NAME_OF(line, value, "continent name", CONT_NAME_CAPACITY, name)) CONTINENTS.back().NAME = name;
            else REFUSE(REFUSED_CONTINENTS, value, name);
        } else if (key == "bonus") {
            if (BLOCK != CONTINENT) {
                PROBLEM(line, "\"bonus:\" belongs to a continent: put it after the continent's \"continent:\" line");
                return;
            }
            CONTINENT_IN& c = CONTINENTS.back();
            long v = 0;
            if (!FIRST(c.BONUS.has_value(), line, key, "this continent")) return;
            // The range is that of the record's field, one unsigned byte.
            if (!PARSE_INT(TRIM(value), v) || v < 0 || v > 255) {
                PROBLEM(line, "the bonus must be a whole number from 0 to 255");
                c.BONUS = 0;
                return;
            }
            c.BONUS = v;
        } else if (key == "region") {
            BLOCK = REGION;
            REGIONS.push_back({});
            REGIONS.back().LINE = line;
            if (NAME_OF(line, value, "region name", REG_NAME_CAPACITY, name)) REGIONS.back().NAME = name;
            else REFUSE(REFUSED_REGIONS, value, name);
        } else if (key == "in") {
            REGION_IN* r = CURRENT_REGION(line, key);
            if (r == nullptr || !FIRST(r->CONTINENT_LINE != 0, line, key, "this region")) return;
            r->CONTINENT_LINE = line;
            std::string why;
            if (!PARSE_NAME(value, name, why)) {
                PROBLEM(line, why);
                // ASSEMBLE reads this as a region that cannot be placed, and then does not blame a
                // continent for having no region.
                r->CONTINENT_REFUSED = true;
            } else {
                r->CONTINENT = name;
                r->CONTINENT_RAW = value;
            }
        } else if (key == "at" || key == "second") {
            REGION_IN* r = CURRENT_REGION(line, key);
            if (r == nullptr) return;
            auto& point = key == "at" ? r->AT : r->SECOND;
            if (!FIRST(point.has_value(), line, key, "this region")) return;
            point = SEED_OF(line, key, value);
            if (!point) point = std::make_pair(-1L, -1L);  // given, though wrong
        } else if (key == "links") {
            REGION_IN* r = CURRENT_REGION(line, key);
            if (r == nullptr || !FIRST(r->LINKS_LINE != 0, line, key, "this region")) return;
            r->LINKS_LINE = line;
            // Without this return SPLIT_LIST would give one empty item, and a region without links
            // would be told that a name is missing.
            if (TRIM(value).empty()) return;  // no links at all
            for (const std::string& item : SPLIT_LIST(value)) {
                std::string why;
                if (!PARSE_NAME(item, name, why)) {
                    PROBLEM(line, why == "a name is missing" ? "a name is missing in the list of links" : why);
                    continue;
                }
                r->LINKS.push_back(name);
                r->LINKS_RAW.push_back(item);
            }
        } else if (key == "coast" || key == "curve") {
            COAST(line, key, value);
            if (FIRST_COAST_LINE == 0) FIRST_COAST_LINE = line;
        } else if (key == "picture") {
            if (!FIRST(OUT.PICTURE_LINE != 0, line, key, "the world")) return;
            OUT.PICTURE_LINE = line;
            std::string file = TRIM(value);
            // Only the outer quotes go; backslashes inside stay, unlike in a name. The size test
            // keeps a single quote mark from counting as both the first and the last.
            if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
            if (file.size() < 5 || LOWER(file.substr(file.size() - 4)) != ".png")
                PROBLEM(line, "the picture must be a PNG file, its name ending in \".png\"");
            else
                OUT.PICTURE = file;
        } else if (key == "colour" || key == "color") {
            REGION_IN* r = CURRENT_REGION(line, key);
            if (r == nullptr || !FIRST(r->COLOUR_LINE != 0, line, key, "this region")) return;
            r->COLOUR_LINE = line;
            std::string hex = TRIM(value);
            // std::from_chars does not take a 0x prefix in base 16, so it is removed first.
            if (hex.rfind("0x", 0) == 0 || hex.rfind("0X", 0) == 0) hex = hex.substr(2);
            long rgb = 0;
            const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
            // The length is checked apart from the parse: "3CB" is a valid number but too short,
            // and "3CB37G" is long enough but stops at G. 3CB371 gives 60 * 65536 + 179 * 256 +
            // 113 = 3978097.
            if (hex.size() != 6 || ec != std::errc() || end != hex.data() + hex.size())
                PROBLEM(line, QUOTED(key + ":") + " takes a colour as six hexadecimal digits, red, green and blue, "
                                                  "as in \"" + key + ": 3CB371\"");
            else
                r->COLOUR = static_cast<int32_t>(rgb);
        } else {
            PROBLEM(line, "unknown key " + QUOTED(key) +
                              " (the keys are world, map, picture, continent, bonus, region, in, at, second, links, "
                              "colour, coast, curve)");
        }
    }

    void READ_LINES(const std::string& text) {
        std::vector<std::string> lines;
        // Editors on some systems start a UTF-8 text with a byte order mark.
        std::size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        // The test is <= so that text after the last line break, even if empty, becomes a line.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            // Without this the step to end + 1 would wrap from npos to 0 and the loop would start
            // over for ever.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            start = end + 1;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Taken before a continued list moves i on, so an entry is reported at the line where
            // it starts.
            const int number = static_cast<int>(i) + 1;
            std::string content;
            if (!STRIP_COMMENT(lines[i], content)) {
                PROBLEM(number, "a quote is not closed");
                continue;
            }
            if (content.empty()) continue;
            // The first colon splits the line, so a value may hold colons of its own: "region:
            // North: Upper" names "North: Upper".
            const std::size_t colon = content.find(':');
            if (colon == std::string::npos) {
                PROBLEM(number, "expected a key, a colon and a value, as in \"region: Harbour\"");
                continue;
            }
            const std::string key = LOWER(TRIM(content.substr(0, colon)));
            std::string value = TRIM(content.substr(colon + 1));
            // A list that ends with a comma goes on on the next line that holds anything.
            if (key == "links" || key == "coast" || key == "curve") {
                // A quoted name that ends in a comma is not mistaken for an open list, as its last
                // character is the quote. Example: "links: A,", a comment line, then "B, C" become
                // the value "A, B, C".
                while (!value.empty() && value.back() == ',') {
                    std::string next;
                    // Moves the outer loop's own index, so the lines joined here are not read
                    // again as entries.
                    while (++i < lines.size()) {
                        if (!STRIP_COMMENT(lines[i], next)) {
                            PROBLEM(static_cast<int>(i) + 1, "a quote is not closed");
                            next.clear();
                        }
                        if (!next.empty()) break;
                    }
                    if (i >= lines.size()) {
                        PROBLEM(number, "the list ends with a comma, but no line follows to go on with it");
                        // The comma goes so that SPLIT_LIST does not give an empty last item and a
                        // second problem for the same slip.
                        value.pop_back();
                        break;
                    }
                    value += " " + next;
                }
            }
            ENTRY(number, key, value);
        }
    }

    // Resolves names first, then each region's references, then the links' return direction, since
    // every step uses the tables of the one before. Region and continent indexes here are 0-based
    // and in text order; the record's numbers, from 1, are given at the end.
    void ASSEMBLE() {
        if (WORLD_LINE == 0) PROBLEM(0, "no \"world:\" line gives the world's name");
        if (MAP_LINE == 0) PROBLEM(0, "no \"map:\" line gives the map file's name");
        if (CONTINENTS.empty()) PROBLEM(0, "the world has no continent");
        if (OUT.PICTURE_LINE != 0 && FIRST_COAST_LINE != 0)
            PROBLEM(FIRST_COAST_LINE, "a world with a picture of its own has no coasts: its picture shows the land");
        for (const REGION_IN& in : REGIONS)
            if (in.COLOUR_LINE != 0 && OUT.PICTURE_LINE == 0)
                PROBLEM(in.COLOUR_LINE, "a region's colour is that of its land in the world's own picture, and no "
                                        "\"picture:\" line names one");
        if (REGIONS.empty()) PROBLEM(0, "the world has no region");
        // Each of the fewest players, two, is dealt a region at the start.
        if (REGIONS.size() == 1) PROBLEM(0, "the world has one region; a game needs at least two");

        std::map<std::string, int> continent_of;
        for (std::size_t c = 0; c < CONTINENTS.size(); ++c) {
            const CONTINENT_IN& in = CONTINENTS[c];
            // Equality reports the excess once, at the first continent too many, rather than at
            // each one after it.
            if (static_cast<int>(c) == ABS_MAX_CONT)
                PROBLEM(in.LINE, "a world holds at most " + std::to_string(ABS_MAX_CONT) + " continents");
            if (!in.BONUS) PROBLEM(in.LINE, "the continent has no \"bonus:\" line");
            if (in.NAME.empty()) continue;
            // emplace keeps the first holder of a name, so references to a doubled name go to the
            // first one, and its line is the one quoted.
            auto [it, fresh] = continent_of.emplace(in.NAME, static_cast<int>(c));
            if (!fresh)
                PROBLEM(in.LINE, "a continent called " + QUOTED(CP437_TO_UTF8(in.NAME)) + " is already on line " +
                                     std::to_string(CONTINENTS[it->second].LINE));
        }
        std::map<std::string, int> region_of;
        for (std::size_t r = 0; r < REGIONS.size(); ++r) {
            const REGION_IN& in = REGIONS[r];
            if (static_cast<int>(r) == ABS_MAX_REG)
                PROBLEM(in.LINE, "a world holds at most " + std::to_string(ABS_MAX_REG) + " regions");
            if (in.NAME.empty()) continue;
            auto [it, fresh] = region_of.emplace(in.NAME, static_cast<int>(r));
            if (!fresh)
                PROBLEM(in.LINE, "a region called " + QUOTED(CP437_TO_UTF8(in.NAME)) + " is already on line " +
                                     std::to_string(REGIONS[it->second].LINE));
        }

        // A region whose continent is not known leaves that continent short of
        // it: an empty continent is then no fault of its own.
        bool orphaned = false;
        // members counts the regions placed in each continent, continent[r] is -1 while unknown,
        // and links[r] holds resolved region indexes without repeats, in the order written.
        std::vector<int> members(CONTINENTS.size(), 0);
        std::vector<int> continent(REGIONS.size(), -1);
        std::vector<std::vector<int>> links(REGIONS.size());
        for (std::size_t r = 0; r < REGIONS.size(); ++r) {
            const REGION_IN& in = REGIONS[r];
            const std::string who = in.NAME.empty() ? "the region" : "the region " + QUOTED(CP437_TO_UTF8(in.NAME));
            if (in.CONTINENT_REFUSED) orphaned = true;
            if (in.CONTINENT_LINE == 0) {
                PROBLEM(in.LINE, who + " has no \"in:\" line naming its continent");
            } else if (!in.CONTINENT.empty()) {
                auto it = continent_of.find(in.CONTINENT);
                if (it == continent_of.end()) {
                    orphaned = true;
                    if (!REFUSED(REFUSED_CONTINENTS, in.CONTINENT_RAW, in.CONTINENT))
                        PROBLEM(in.CONTINENT_LINE, "unknown continent " + QUOTED(CP437_TO_UTF8(in.CONTINENT)));
                } else {
                    continent[r] = it->second;
                    ++members[it->second];
                }
            }
            if (!in.AT) PROBLEM(in.LINE, who + " has no \"at:\" line giving its seed point");
            if (in.LINKS.size() > static_cast<std::size_t>(MAX_LINK))
                PROBLEM(in.LINKS_LINE, who + " has " + std::to_string(in.LINKS.size()) + " links; at most " +
                                           std::to_string(MAX_LINK) + " fit");
            for (std::size_t l = 0; l < in.LINKS.size(); ++l) {
                const std::string& name = in.LINKS[l];
                auto it = region_of.find(name);
                if (it == region_of.end()) {
                    if (!REFUSED(REFUSED_REGIONS, in.LINKS_RAW[l], name))
                        PROBLEM(in.LINKS_LINE, "a link to " + QUOTED(CP437_TO_UTF8(name)) + ", which is no region");
                } else if (it->second == static_cast<int>(r)) {
                    PROBLEM(in.LINKS_LINE, who + " links to itself");
                } else if (std::find(links[r].begin(), links[r].end(), it->second) != links[r].end()) {
                    PROBLEM(in.LINKS_LINE, "the link to " + QUOTED(CP437_TO_UTF8(name)) + " is listed twice");
                } else {
                    links[r].push_back(it->second);
                }
            }
        }
        // This needs a pass of its own, as a link may point to a region further down whose links
        // the loop above had not yet read. Example: region 0 lists 1 but 1 lists nothing, so
        // links[1] lacks 0 and the problem goes to region 0's "links:" line.
        for (std::size_t r = 0; r < REGIONS.size(); ++r)
            for (int other : links[r])
                // A region whose name was refused cannot be linked back to.
                if (!REGIONS[r].NAME.empty() &&
                    std::find(links[other].begin(), links[other].end(), static_cast<int>(r)) == links[other].end())
                    PROBLEM(REGIONS[r].LINKS_LINE,
                            "the link to " + QUOTED(CP437_TO_UTF8(REGIONS[other].NAME)) + " goes one way only: " +
                                QUOTED(CP437_TO_UTF8(REGIONS[other].NAME)) + " (line " +
                                std::to_string(REGIONS[other].LINE) + ") does not link back");
        for (std::size_t c = 0; c < CONTINENTS.size(); ++c)
            if (members[c] == 0 && !CONTINENTS[c].NAME.empty() && !orphaned)
                PROBLEM(CONTINENTS[c].LINE,
                        "the continent " + QUOTED(CP437_TO_UTF8(CONTINENTS[c].NAME)) + " has no region");
        // What follows depends on this return: it dereferences BONUS and AT unchecked, uses
        // continent[r] as known and writes to tables of fixed size. After a return here OUT still
        // has its coasts and picture, but WORLD is not filled.
        if (!PROBLEMS.empty() || CONTINENTS.size() > static_cast<std::size_t>(ABS_MAX_CONT) ||
            REGIONS.size() > static_cast<std::size_t>(ABS_MAX_REG))
            return;

        // Regions are numbered continent by continent, in the order of the text
        // within each: the game's continent bonus walks them in that order.
        std::vector<int> number(REGIONS.size(), 0);
        // Example: with continents X and Y and regions A in Y, B in X, C in Y, the walk gives B 1,
        // A 2 and C 3.
        int next = 1;
        for (std::size_t c = 0; c < CONTINENTS.size(); ++c)
            for (std::size_t r = 0; r < REGIONS.size(); ++r)
                if (continent[r] == static_cast<int>(c)) number[r] = next++;

        MAP_DEFINITION_RECORD& w = OUT.WORLD;
        OUT.WORLD_LINE = WORLD_LINE;
        OUT.MAP_LINE = MAP_LINE;
        w.M_WORLD_NAME = WORLD_NAME;
        w.M_MAP_FILE_NAME = MAP_NAME;
        w.M_MAX_CONT = static_cast<int16_t>(CONTINENTS.size());
        w.M_MAX_REG = static_cast<int16_t>(REGIONS.size());
        for (std::size_t c = 0; c < CONTINENTS.size(); ++c) {
            // The record's tables count from 1, hence c + 1 for a 0-based index.
            w.M_CONT_NAMES[c + 1] = CONTINENTS[c].NAME;
            w.M_CONT_VALUE[c + 1] = static_cast<uint8_t>(*CONTINENTS[c].BONUS);
            w.M_CONT_SIZES[c + 1] = static_cast<uint8_t>(members[c]);
            OUT.CONTINENT_LINE[c + 1] = CONTINENTS[c].LINE;
        }
        for (std::size_t r = 0; r < REGIONS.size(); ++r) {
            const int n = number[r];
            const REGION_IN& in = REGIONS[r];
            OUT.REGION_LINE[n] = in.LINE;
            w.M_REG_NAMES[n] = in.NAME;
            w.M_REG_CONTS[n] = static_cast<uint8_t>(continent[r] + 1);
            // Columns 1 and 2 hold x and y of the first seed point, 3 and 4 those of the second,
            // which are not written when there is none.
            w.M_POS[n][1] = static_cast<uint16_t>(in.AT->first);
            w.M_POS[n][2] = static_cast<uint16_t>(in.AT->second);
            if (in.SECOND) {
                w.M_POS[n][3] = static_cast<uint16_t>(in.SECOND->first);
                w.M_POS[n][4] = static_cast<uint16_t>(in.SECOND->second);
            }
            OUT.REGION_COLOUR[n] = in.COLOUR.value_or(-1);
            w.M_NUM_LINKS[n] = static_cast<uint8_t>(links[r].size());
            bool crosses = false;
            for (std::size_t l = 0; l < links[r].size(); ++l) {
                // Links turn from text indexes into final numbers here, which is possible because
                // the numbering above is complete. Their order stays that of the text.
                w.M_LINKS[n][l + 1] = static_cast<uint8_t>(number[links[r][l]]);
                if (continent[links[r][l]] != continent[r]) crosses = true;
            }
            // Set when at least one link leads to another continent.
            w.M_EDGE_CONT[n] = crosses ? 1 : 0;
        }
    }
};

// A name as the text writes it: quoted when it would not read back plainly.
std::string WRITTEN_NAME(const std::string& cp437) {
    const std::string s = CP437_TO_UTF8(cp437);
    // Each test is for something the reader would take away or misread: blanks at the ends are
    // trimmed, # starts a comment, a comma splits a list and a leading quote opens a quoted name.
    const bool plain = !s.empty() && TRIM(s) == s && s.find_first_of("#,\\") == std::string::npos && s[0] != '"';
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        // The backslash added here is the one PARSE_NAME drops. A name written A, "B" becomes "A,
        // \"B\"".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

void SORT_PROBLEMS(std::vector<WORLD_PROBLEM>& problems) {
    const auto order = [](const WORLD_PROBLEM& p) { return p.LINE > 0 ? p.LINE : INT_MAX; };
    std::stable_sort(problems.begin(), problems.end(),
                     [&](const WORLD_PROBLEM& a, const WORLD_PROBLEM& b) { return order(a) < order(b); });
}

WORLD_TEXT PARSE_WORLD_TEXT(const std::string& text, std::vector<WORLD_PROBLEM>& problems) {
    // A list of its own, so that problems the caller already holds do not stop ASSEMBLE. The new
    // ones are sorted among themselves and added after the old.
    std::vector<WORLD_PROBLEM> found;
    PARSER parser{found};
    parser.READ_LINES(text);
    parser.ASSEMBLE();
    SORT_PROBLEMS(found);
    problems.insert(problems.end(), found.begin(), found.end());
    return parser.OUT;
}

// Groups the regions that can be reached from one another by links, walking with a stack from the
// lowest region not yet placed. Parts come out in the order of their lowest region, with sorted
// members: links 1-2, 2-5 and 3-4 give {1, 2, 5} and {3, 4}. It relies on links going both ways; a
// link from 2 to 1 alone would leave them in two parts.
std::vector<std::vector<int>> LINKED_PARTS(const MAP_DEFINITION_RECORD& w) {
    std::vector<int> part(w.M_MAX_REG + 1, -1);
    std::vector<std::vector<int>> parts;
    for (int start = 1; start <= w.M_MAX_REG; ++start) {
        if (part[start] >= 0) continue;
        parts.emplace_back();
        std::vector<int> stack{start};
        part[start] = static_cast<int>(parts.size()) - 1;
        while (!stack.empty()) {
            const int r = stack.back();
            stack.pop_back();
            parts.back().push_back(r);
            for (int l = 1; l <= w.M_NUM_LINKS[r]; ++l) {
                const int other = w.M_LINKS[r][l];
                if (other >= 1 && other <= w.M_MAX_REG && part[other] < 0) {
                    // Marked when pushed, not when popped, or a region reached from two neighbours
                    // would be stacked and listed twice.
                    part[other] = part[start];
                    stack.push_back(other);
                }
            }
        }
        std::sort(parts.back().begin(), parts.back().end());
    }
    return parts;
}

bool WRITE_WORLD_TEXT(const MAP_DEFINITION_RECORD& w, const std::string& origin, std::string& text,
                      std::string& problem, const std::string& picture) {
    // The record is checked before the loops below take their counts and link numbers from it. On
    // a refusal `text` is left as it was.
    const std::string fault = WORLD_RECORD_FAULT(w);
    if (!fault.empty()) {
        problem = "it breaks a rule the game's worlds keep: " + fault;
        return false;
    }
    for (int a = 1; a <= w.M_MAX_REG; ++a)
        for (int b = a + 1; b <= w.M_MAX_REG; ++b)
            if (w.M_REG_NAMES[a] == w.M_REG_NAMES[b]) {
                problem = "regions " + std::to_string(a) + " and " + std::to_string(b) + " are both called " +
                          QUOTED(CP437_TO_UTF8(w.M_REG_NAMES[a].str())) + ", and links name regions";
                return false;
            }
    for (int a = 1; a <= w.M_MAX_CONT; ++a)
        for (int b = a + 1; b <= w.M_MAX_CONT; ++b)
            if (w.M_CONT_NAMES[a] == w.M_CONT_NAMES[b]) {
                problem = "continents " + std::to_string(a) + " and " + std::to_string(b) + " are both called " +
                          QUOTED(CP437_TO_UTF8(w.M_CONT_NAMES[a].str())) + ", and regions name their continent";
                return false;
            }
    text = "# " + CP437_TO_UTF8(w.M_WORLD_NAME.str()) + ", written by velmoria-world dump from " + origin + ".\n";
    text += "world: " + WRITTEN_NAME(w.M_WORLD_NAME.str()) + "\n";
    text += "map: " + WRITTEN_NAME(w.M_MAP_FILE_NAME.str()) + "\n";
    if (!picture.empty()) text += "picture: " + picture + "\n";
    // Regions are written under their continent in rising number, and reading the text back
    // numbers them in just this order.
    for (int c = 1; c <= w.M_MAX_CONT; ++c) {
        text += "\ncontinent: " + WRITTEN_NAME(w.M_CONT_NAMES[c].str()) + "\n";
        text += "bonus: " + std::to_string(w.M_CONT_VALUE[c]) + "\n";
        for (int r = 1; r <= w.M_MAX_REG; ++r) {
            if (w.M_REG_CONTS[r] != c) continue;
            text += "\nregion: " + WRITTEN_NAME(w.M_REG_NAMES[r].str()) + "\n";
            text += "in: " + WRITTEN_NAME(w.M_CONT_NAMES[c].str()) + "\n";
            text += "at: " + std::to_string(w.M_POS[r][1]) + " " + std::to_string(w.M_POS[r][2]) + "\n";
            if (w.M_POS[r][3] != 0)
                text += "second: " + std::to_string(w.M_POS[r][3]) + " " + std::to_string(w.M_POS[r][4]) + "\n";
            // A region without links gets a bare "links:", which ENTRY reads as no links.
            text += "links:";
            for (int l = 1; l <= w.M_NUM_LINKS[r]; ++l)
                text += std::string(l == 1 ? " " : ", ") + WRITTEN_NAME(w.M_REG_NAMES[w.M_LINKS[r][l]].str());
            text += "\n";
        }
    }
    return true;
}
