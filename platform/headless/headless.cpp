// The headless backend: plays a script into the machine's keyboard and mouse at
// the program's input reads, takes snapshots on request and ends the run when
// the script is used up and the program waits for input.
#include "platform/headless/headless.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include "platform/frontend/journal.h"
#include "platform/host/host_files.h"
#include "platform/host/terminal_text.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/system.h"
#include "platform/machine/cp437.h"
#include "platform/machine/keys.h"
#include "platform/machine/snapshot.h"

namespace {

enum class OP { KEYS, MOUSE, CLICK, TAP, PRESS, RELEASE, CLOSE, AT, PAUSE, WAIT, SNAP_TEXT, SNAP_PNG };

struct COMMAND {
    OP KIND;
    int64_t LINE;
    std::vector<KEY_CODE> KEYS;  // KEYS: the keystrokes, in order
    int16_t X = 0, Y = 0;        // MOUSE, CLICK, TAP
    bool RIGHT = false;          // CLICK, TAP, PRESS, RELEASE: which button
    uint64_t MS = 0;             // PAUSE
    uint64_t READ = 0;           // AT: the input read the lines after it arrive at
    std::string PATH;            // SNAP_TEXT, SNAP_PNG
};

// The lines that bring the program input; the lines of an `at` are these.
bool is_input(OP kind) {
    return kind == OP::KEYS || kind == OP::MOUSE || kind == OP::CLICK || kind == OP::TAP || kind == OP::PRESS ||
           kind == OP::RELEASE || kind == OP::CLOSE;
}

// What a script says besides its commands, as far as it has been read. A
// script is read line by line as it is played, so that a journal of any length
// takes the memory of one line: only this is kept of the lines gone by.
struct SCRIPT_STATE {
    std::optional<uint32_t> SEED;         // seed N
    bool JOURNAL = false;                 // begins with a journal line
    std::optional<bool> USE_MOUSE;        // use-mouse yes|no
    std::optional<bool> COMFORT;          // comfort yes|no
    std::optional<uint16_t> CHALLENGERS;  // challengers P[,P...]
    std::optional<uint64_t> LAST_AT;      // the read of the last at line: the next may not go back
    std::optional<uint32_t> CLOCK_SEED;   // clock-seed N, when the line just read is one
};

// The longest line a script may have: far past any line of keys typed or
// written by hand, and a damaged file that never breaks its line is refused
// rather than held in memory.
constexpr std::size_t MAX_SCRIPT_LINE = 1 << 20;
// A script from a pipe or a device cannot be read twice (once to check it
// whole before the run, once as it is played), so it is held in memory, up to this.
constexpr std::size_t MAX_PIPED_SCRIPT = 64 << 20;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> words_of(std::string_view s) {
    std::vector<std::string> words;
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < s.size();) {
        if (blank(s[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && !blank(s[end])) ++end;
        words.emplace_back(s.substr(i, end - i));
        i = end;
    }
    return words;
}

bool big_number(const std::string& word, uint64_t high, uint64_t& value) {
    if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0]))) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > high) return false;
    value = v;
    return true;
}

// A BIOS key word written in hexadecimal, 0xSSCC: scan code SS, character CC.
std::optional<KEY_CODE> key_word(const std::string& word) {
    if (word.size() != 6 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return std::nullopt;
    for (std::size_t i = 2; i < word.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(word[i]))) return std::nullopt;
    const unsigned long v = std::strtoul(word.c_str() + 2, nullptr, 16);
    return KEY_CODE{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
}

bool number(const std::string& word, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || end == word.c_str() || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// A word of the script as an error message quotes it: a damaged file's word
// may run on for the rest of a long line.
std::string shown(const std::string& word) { return word.substr(0, 40); }

// Parses one line: a command into `command`, what else it says into `script`.
// Returns an error text, empty when the line is good.
std::string parse_line(const std::string& raw, int64_t line_number, SCRIPT_STATE& script, std::optional<COMMAND>& command) {
    command.reset();
    script.CLOCK_SEED.reset();
    std::size_t start = 0;
    while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t')) ++start;
    if (start == raw.size() || raw[start] == '#') return {};
    std::size_t end = start;
    while (end < raw.size() && !std::isspace(static_cast<unsigned char>(raw[end]))) ++end;
    const std::string word = lower(std::string_view(raw).substr(start, end - start));
    const std::string rest_raw = end < raw.size() ? raw.substr(end + 1) : std::string();  // after one separator
    const std::vector<std::string> args = words_of(std::string_view(raw).substr(end));
    COMMAND c{};
    c.LINE = line_number;

    auto coordinates = [&](std::size_t first) -> std::string {
        long x, y;
        if (args.size() != first + 2) return "expects X and Y";
        if (!number(args[first], 0, 639, x) || !number(args[first + 1], 0, 349, y))
            return "X must be 0..639 and Y 0..349";
        c.X = static_cast<int16_t>(x);
        c.Y = static_cast<int16_t>(y);
        return {};
    };
    auto button = [&](const std::string& b) -> bool {
        std::string l = lower(b);
        if (l != "left" && l != "right") return false;
        c.RIGHT = l == "right";
        return true;
    };

    if (word == "type") {
        if (rest_raw.empty()) return "type needs the text to type";
        c.KIND = OP::KEYS;
        for (char ch : UTF8_TO_CP437(rest_raw)) c.KEYS.push_back(KEY_FOR_CHARACTER(static_cast<uint8_t>(ch)));
    } else if (word == "key") {
        if (args.empty()) return "key needs at least one key name";
        c.KIND = OP::KEYS;
        for (const std::string& name : args) {
            if (auto k = KEY_BY_NAME(name)) {
                c.KEYS.push_back(*k);
                continue;
            }
            if (auto k = key_word(name)) {
                c.KEYS.push_back(*k);
                continue;
            }
            std::string one = UTF8_TO_CP437(name);
            if (one.size() != 1) return "unknown key name \"" + shown(name) + "\"";
            c.KEYS.push_back(KEY_FOR_CHARACTER(static_cast<uint8_t>(one[0])));
        }
    } else if (word == "mouse") {
        c.KIND = OP::MOUSE;
        if (std::string e = coordinates(0); !e.empty()) return "mouse " + e;
    } else if (word == "click" || word == "tap") {
        c.KIND = word == "click" ? OP::CLICK : OP::TAP;
        if (args.empty() || !button(args[0])) return word + " expects left or right, then X and Y";
        if (std::string e = coordinates(1); !e.empty()) return word + " " + e;
    } else if (word == "press" || word == "release") {
        c.KIND = word == "press" ? OP::PRESS : OP::RELEASE;
        if (args.size() > 1 || (args.size() == 1 && !button(args[0]))) return word + " expects left or right";
    } else if (word == "pause") {
        long ms;
        if (args.size() != 1 || !number(args[0], 0, 86'400'000, ms)) return "pause expects milliseconds, 0..86400000";
        c.KIND = OP::PAUSE;
        c.MS = static_cast<uint64_t>(ms);
    } else if (word == "wait") {
        if (!args.empty()) return "wait takes nothing after it";
        c.KIND = OP::WAIT;
    } else if (word == "close") {
        if (!args.empty()) return "close takes nothing after it";
        c.KIND = OP::CLOSE;
    } else if (word == "at") {
        uint64_t read;
        if (args.size() != 1 || !big_number(args[0], JOURNAL_MAX_READ, read))
            return "at expects the number of an input read, 0.." + std::to_string(JOURNAL_MAX_READ);
        if (script.LAST_AT && read < *script.LAST_AT)
            return "at " + args[0] + " comes after at " + std::to_string(*script.LAST_AT);
        script.LAST_AT = read;
        c.KIND = OP::AT;
        c.READ = read;
    } else if (word == "seed" || word == "clock-seed") {
        uint64_t seed;
        if (args.size() != 1 || !big_number(args[0], 4294967295u, seed)) return word + " expects a number, 0..4294967295";
        if (word == "seed") {
            if (script.SEED) return "a script has one seed line at most";
            script.SEED = static_cast<uint32_t>(seed);
        } else {
            script.CLOCK_SEED = static_cast<uint32_t>(seed);
        }
        return {};
    } else if (word == "use-mouse") {
        if (args.size() != 1 || (lower(args[0]) != "yes" && lower(args[0]) != "no")) return "use-mouse expects yes or no";
        script.USE_MOUSE = lower(args[0]) == "yes";
        return {};
    } else if (word == "comfort") {
        if (args.size() != 1 || (lower(args[0]) != "yes" && lower(args[0]) != "no")) return "comfort expects yes or no";
        script.COMFORT = lower(args[0]) == "yes";
        return {};
    } else if (word == "challengers") {
        // Players 1 to 10, as the command line's --challenger takes them.
        const std::string bad = "challengers expects players 1 to 10, such as 3 or 2,5";
        if (args.size() != 1) return bad;
        uint16_t players = 0;
        std::string_view list = args[0];
        for (;;) {
            const std::size_t comma = list.find(',');
            const std::string_view one = list.substr(0, comma);
            uint64_t player;
            if (one.empty() || one.size() > 2 || !big_number(std::string(one), 10, player) || player == 0) return bad;
            players = static_cast<uint16_t>(players | (1U << player));
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
        script.CHALLENGERS = players;
        return {};
    } else if (word == "journal") {
        if (line_number != 1) return "journal belongs on the first line";
        if (args.size() != 2 || lower(args[0]) != "velmoria") return "journal expects velmoria and its version";
        if (args[1] != JOURNAL_PROGRAM_VERSION)
            return "a journal of velmoria " + shown(args[1]) + ", which this velmoria " + std::string(JOURNAL_PROGRAM_VERSION) +
                   " cannot replay";
        script.JOURNAL = true;
        return {};
    } else if (word == "snap-text" || word == "snap-png") {
        c.KIND = word == "snap-text" ? OP::SNAP_TEXT : OP::SNAP_PNG;
        c.PATH = trim(rest_raw);
        if (c.PATH.empty()) return word + " needs a file name";
    } else {
        return "unknown command \"" + shown(word) + "\"";
    }
    command = std::move(c);
    return {};
}

// Where the lines of a script come from: a file, read as it is needed, or a
// text already in memory. Either gives its lines as std::getline would.
class LINES {
public:
    virtual ~LINES() = default;
    virtual LINE_READ NEXT(std::string& line) = 0;
};

class FILE_LINES final : public LINES {
public:
    explicit FILE_LINES(std::FILE* file) : file_(file) {}
    ~FILE_LINES() override { std::fclose(file_); }
    FILE_LINES(const FILE_LINES&) = delete;
    FILE_LINES& operator=(const FILE_LINES&) = delete;
    LINE_READ NEXT(std::string& line) override { return READ_LINE(file_, line, MAX_SCRIPT_LINE); }

private:
    std::FILE* file_;
};

class TEXT_LINES final : public LINES {
public:
    explicit TEXT_LINES(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}
    LINE_READ NEXT(std::string& line) override {
        if (at_ >= text_->size()) return LINE_READ::END;
        std::size_t end = text_->find('\n', at_);
        if (end == std::string::npos) end = text_->size();
        const std::size_t length = end - at_;
        line.assign(*text_, at_, std::min(length, MAX_SCRIPT_LINE));
        at_ = end + 1;
        return length > MAX_SCRIPT_LINE ? LINE_READ::TOO_LONG : LINE_READ::LINE;
    }

private:
    std::shared_ptr<const std::string> text_;
    std::size_t at_ = 0;
};

// A script read line by line: each line parsed as it is read, with what the
// lines before it said.
class SCRIPT_READER {
public:
    SCRIPT_READER(std::unique_ptr<LINES> lines, std::string name) : lines_(std::move(lines)), name_(std::move(name)) {}

    enum class STEP { LINE, END, BAD };
    // Reads and parses the next line; a command it gives goes into `command`.
    // BAD with the one-line message in `error` when the line is damaged or
    // cannot be read.
    STEP NEXT(std::optional<COMMAND>& command, std::string& error) {
        command.reset();
        state_.CLOCK_SEED.reset();
        const LINE_READ read = lines_->NEXT(line_);
        if (read == LINE_READ::END) return STEP::END;
        if (read == LINE_READ::FAILED) {
            error = "cannot read the script " + name_;
            return STEP::BAD;
        }
        ++number_;
        std::string problem;
        if (read == LINE_READ::TOO_LONG) {
            problem = "a line holds at most " + std::to_string(MAX_SCRIPT_LINE) + " bytes";
        } else {
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            problem = parse_line(line_, number_, state_, command);
            if (problem.empty()) return STEP::LINE;
        }
        error = name_ + " line " + std::to_string(number_) + ": " + (state_.JOURNAL ? "damaged journal: " : "") + problem;
        return STEP::BAD;
    }

    const SCRIPT_STATE& STATE() const { return state_; }

private:
    std::unique_ptr<LINES> lines_;
    std::string name_;
    SCRIPT_STATE state_;
    std::string line_;
    int64_t number_ = 0;
};

class PLAYER final : public SCRIPT_PLAYER {
public:
    PLAYER(std::unique_ptr<SCRIPT_READER> reader, bool journal, std::optional<bool> use_mouse,
           std::optional<bool> comfort, std::optional<uint16_t> challengers)
        : reader_(std::move(reader)), journal_(journal), use_mouse_(use_mouse), comfort_(comfort),
          challengers_(challengers) {}

    bool PLAY(bool wait) override {
        const bool idle = wait || MACHINE.EMPTY_POLLS >= IDLE_POLLS;
        if (typing_ < typed_.size()) {  // the rest of a line of keys, as the buffer drains
            type_more();
            return false;
        }
        if (holding_click_) {
            // Released once the program has seen the button down, or when it waits
            // for something else and so never will.
            if (MACHINE.MOUSE_READS != reads_at_press_ || idle) {
                holding_click_ = false;
                set_buttons(false, false);
            }
            return false;
        }
        // Commands wait for the program to take every key sent before. A program
        // that idles without reading the keys left over does not hold them up.
        // An input of a journal arrives at its own read, taken or not: the
        // player typed ahead.
        const bool keys_left = MACHINE_KEY_WAITING() || CONSOLE_CODE_PENDING();
        const bool at_next = next() && next()->KIND == OP::AT;
        if (keys_left && !idle && !at_next) return false;
        while (COMMAND* command = next()) {
            COMMAND& c = *command;
            switch (c.KIND) {
                case OP::SNAP_TEXT:
                    if (!WRITE_TEXT_SNAPSHOT(c.PATH)) warn(c, "cannot write " + c.PATH);
                    done();
                    continue;
                case OP::SNAP_PNG:
                    if (!WRITE_PNG_SNAPSHOT(c.PATH)) warn(c, "cannot write " + c.PATH);
                    done();
                    continue;
                case OP::PAUSE:
                    if (!pause_until_) pause_until_ = MACHINE.CLOCK_US + c.MS * 1000;
                    if (MACHINE.CLOCK_US < *pause_until_) {
                        if (!wait) return false;
                        MACHINE.CLOCK_US = *pause_until_;  // the program sleeps through it
                    }
                    pause_until_.reset();
                    done();
                    continue;
                case OP::WAIT:
                    if (!idle) return false;
                    done();
                    continue;
                case OP::AT:
                    if (MACHINE.INPUT_READS < c.READ) {
                        if (!wait) return false;
                        // A program blocked on a key reads again and again with
                        // nothing else happening between the reads, so the reads
                        // up to this one may as well have been made.
                        MACHINE.INPUT_READS = c.READ;
                    }
                    done();
                    while (next() && is_input(next()->KIND)) {
                        const COMMAND input = std::move(*next());
                        done();
                        deliver(input);
                    }
                    return false;
                default:
                    deliver(c);
                    done();
                    return false;
            }
        }
        return idle;
    }

    bool FINISHED() const override { return !next() && typing_ == typed_.size() && !holding_click_; }

    bool IS_JOURNAL() const override { return journal_; }

    std::optional<bool> USE_MOUSE() const override { return use_mouse_; }
    std::optional<bool> COMFORT() const override { return comfort_; }
    std::optional<uint16_t> CHALLENGERS() const override { return challengers_; }

private:
    // The command the script stands at, read when it is first wanted; null
    // once the script is used up.
    COMMAND* next() const {
        while (!next_ && reader_) {
            std::string error;
            const SCRIPT_READER::STEP step = reader_->NEXT(next_, error);
            if (step == SCRIPT_READER::STEP::LINE) continue;
            // Every line was read sound before the run: the file has changed since.
            if (step == SCRIPT_READER::STEP::BAD)
                std::fprintf(stderr, "velmoria: %s; the script changed while it played, and ends here\n",
                             ESCAPED(error).c_str());
            reader_.reset();
        }
        return next_ ? &*next_ : nullptr;
    }
    // The command the script stood at is done with.
    void done() { next_.reset(); }

    void deliver(const COMMAND& c) {
        switch (c.KIND) {
            case OP::KEYS:
                typed_ = c.KEYS;
                typing_ = 0;
                type_more();
                break;
            case OP::MOUSE:
                MACHINE_SET_MOUSE(c.X, c.Y, MACHINE.MOUSE_LEFT, MACHINE.MOUSE_RIGHT);
                break;
            case OP::CLICK:
                MACHINE_SET_MOUSE(c.X, c.Y, !c.RIGHT, c.RIGHT);
                holding_click_ = true;
                reads_at_press_ = MACHINE.MOUSE_READS;
                break;
            case OP::TAP:  // pressed and let go before the program reads the mouse
                MACHINE_SET_MOUSE(c.X, c.Y, !c.RIGHT, c.RIGHT);
                MACHINE_SET_MOUSE(c.X, c.Y, false, false);
                break;
            case OP::PRESS:
            case OP::RELEASE: {
                bool down = c.KIND == OP::PRESS;
                bool left = c.RIGHT ? MACHINE.MOUSE_LEFT : down;
                bool right = c.RIGHT ? down : MACHINE.MOUSE_RIGHT;
                set_buttons(left, right);
                break;
            }
            case OP::CLOSE:
                // The window was closed here: the program ends as by its own exit.
                JOURNAL_NOTE_CLOSE();
                if (EXIT_CHAIN_RUNNING()) CUT_EXIT_CHAIN();
                HALT(0);
            default:
                break;
        }
    }

    void type_more() {
        while (typing_ < typed_.size() && MACHINE_PUSH_KEY(typed_[typing_].CHARACTER, typed_[typing_].SCAN)) ++typing_;
        if (typing_ == typed_.size()) {
            typed_.clear();
            typing_ = 0;
        }
    }

    void set_buttons(bool left, bool right) { MACHINE_SET_MOUSE(MACHINE.MOUSE_X, MACHINE.MOUSE_Y, left, right); }

    void warn(const COMMAND& c, const std::string& text) {
        std::fprintf(stderr, "velmoria: script line %lld: %s\n", static_cast<long long>(c.LINE), ESCAPED(text).c_str());
    }

    mutable std::unique_ptr<SCRIPT_READER> reader_;  // null once used up
    mutable std::optional<COMMAND> next_;
    bool journal_;
    std::optional<bool> use_mouse_;
    std::optional<bool> comfort_;
    std::optional<uint16_t> challengers_;
    std::vector<KEY_CODE> typed_;
    std::size_t typing_ = 0;
    bool holding_click_ = false;
    uint32_t reads_at_press_ = 0;
    std::optional<uint64_t> pause_until_;
};

class HEADLESS_BACKEND final : public BACKEND {
public:
    HEADLESS_BACKEND(std::shared_ptr<SCRIPT_PLAYER> player, HEADLESS_OPTIONS options)
        : player_(std::move(player)), options_(std::move(options)) {}

    void PUMP(bool wait) override {
        if (player_->PLAY(wait)) script_done();
    }

    void DELAY(unsigned ms) override { MACHINE.CLOCK_US += uint64_t{ms} * 1000; }

    void SHUTDOWN(int) override {
        // A replay that went another way than the session it replays (another
        // world or saved game in the directory, say) ends before its journal does.
        if (player_->IS_JOURNAL() && !player_->FINISHED())
            std::fputs("velmoria: the program ended before the journal did: the replay went another way than the "
                       "recorded session\n",
                       stderr);
        write_final_snapshots();
    }

private:
    void write_final_snapshots() {
        if (!options_.FINAL_TEXT.empty() && !WRITE_TEXT_SNAPSHOT(options_.FINAL_TEXT))
            std::fprintf(stderr, "velmoria: cannot write %s\n", ESCAPED(options_.FINAL_TEXT).c_str());
        if (!options_.FINAL_PNG.empty() && !WRITE_PNG_SNAPSHOT(options_.FINAL_PNG))
            std::fprintf(stderr, "velmoria: cannot write %s\n", ESCAPED(options_.FINAL_PNG).c_str());
    }

public:
    [[noreturn]] void END_RUN(int status) {
        // Inside the exit chain the run is ending anyway: end it with the code it
        // is ending with, so that a run-time error is not hidden by the script.
        if (EXIT_CHAIN_RUNNING()) CUT_EXIT_CHAIN();
        write_final_snapshots();
        END_PROCESS(status);
    }

private:
    [[noreturn]] void script_done() { END_RUN(HEADLESS_SCRIPT_DONE); }

    std::shared_ptr<SCRIPT_PLAYER> player_;
    HEADLESS_OPTIONS options_;
};

// Reads a script: every line is checked, and the seeds and the mouse choice it
// records are taken, before the run; its commands and clock seeds are then read
// again, each when it is wanted. `open` gives the lines from the start; all
// three readers are opened at once, so that they read the same file.
std::unique_ptr<SCRIPT_PLAYER> read_script(const std::function<std::unique_ptr<LINES>()>& open,
                                           const std::string& name, std::string& error) {
    std::unique_ptr<LINES> check = open(), play = open(), seeds = open();
    if (!check || !play || !seeds) {
        error = "cannot read the script " + name;
        return nullptr;
    }
    SCRIPT_READER checking(std::move(check), name);
    std::optional<COMMAND> command;
    uint64_t clock_seeds = 0;
    for (;;) {
        const SCRIPT_READER::STEP step = checking.NEXT(command, error);
        if (step == SCRIPT_READER::STEP::BAD) return nullptr;
        if (step == SCRIPT_READER::STEP::END) break;
        clock_seeds += checking.STATE().CLOCK_SEED.has_value();
    }
    const SCRIPT_STATE& script = checking.STATE();
    // The seeds of a recorded session; a --seed given on the command line is set
    // after this and wins.
    if (script.SEED) SET_FIXED_SEED(script.SEED);
    // Read no further than the last of them: past it, the clock takes over at once.
    auto clock = std::make_shared<SCRIPT_READER>(std::move(seeds), name);
    SET_CLOCK_SEED_SOURCE([clock, clock_seeds]() mutable -> std::optional<uint32_t> {
        std::optional<COMMAND> ignored;
        std::string ignored_error;
        while (clock_seeds > 0 && clock->NEXT(ignored, ignored_error) == SCRIPT_READER::STEP::LINE)
            if (clock->STATE().CLOCK_SEED) {
                --clock_seeds;
                return clock->STATE().CLOCK_SEED;
            }
        clock_seeds = 0;
        return std::nullopt;
    });
    return std::make_unique<PLAYER>(std::make_unique<SCRIPT_READER>(std::move(play), name), script.JOURNAL,
                                    script.USE_MOUSE, script.COMFORT, script.CHALLENGERS);
}

}  // namespace

std::unique_ptr<SCRIPT_PLAYER> READ_SCRIPT_TEXT(const std::string& text, const std::string& name,
                                               std::string& error) {
    auto shared = std::make_shared<const std::string>(text);
    return read_script([&] { return std::make_unique<TEXT_LINES>(shared); }, name, error);
}

std::unique_ptr<SCRIPT_PLAYER> READ_SCRIPT(const std::string& path, std::string& error) {
    // A directory opens as a stream that reads nothing; only an ordinary file
    // (or a pipe or terminal the user points at) is a script.
    struct stat st{};
    const bool found = stat(path.c_str(), &st) == 0;
    if (found && S_ISDIR(st.st_mode)) {
        error = "cannot read the script " + path;
        return nullptr;
    }
    if (found && S_ISREG(st.st_mode))
        return read_script(
            [&]() -> std::unique_ptr<LINES> {
                std::FILE* file = std::fopen(path.c_str(), "rb");
                if (!file) return nullptr;
                return std::make_unique<FILE_LINES>(file);
            },
            path, error);
    std::string text, why;
    if (!READ_BOUNDED_FILE(path, MAX_PIPED_SCRIPT, text, why)) {
        error = "cannot read the script " + path + " (" + why + ")";
        return nullptr;
    }
    return READ_SCRIPT_TEXT(text, path, error);
}

void END_HEADLESS_RUN(int status) {
    if (auto* headless = dynamic_cast<HEADLESS_BACKEND*>(&CURRENT_BACKEND())) headless->END_RUN(status);
    END_PROCESS(status);
}

std::unique_ptr<BACKEND> MAKE_HEADLESS_BACKEND_FOR(std::shared_ptr<SCRIPT_PLAYER> script, const HEADLESS_OPTIONS& options) {
    return std::make_unique<HEADLESS_BACKEND>(std::move(script), options);
}

std::unique_ptr<BACKEND> MAKE_HEADLESS_BACKEND_FROM_TEXT(const std::string& script, const HEADLESS_OPTIONS& options,
                                                         std::string& error) {
    auto player = READ_SCRIPT_TEXT(script, options.SCRIPT_PATH.empty() ? "script" : options.SCRIPT_PATH, error);
    if (!player) return nullptr;
    return std::make_unique<HEADLESS_BACKEND>(std::move(player), options);
}

std::unique_ptr<BACKEND> MAKE_HEADLESS_BACKEND(const HEADLESS_OPTIONS& options, std::string& error) {
    auto player = READ_SCRIPT(options.SCRIPT_PATH, error);
    if (!player) return nullptr;
    return std::make_unique<HEADLESS_BACKEND>(std::move(player), options);
}
