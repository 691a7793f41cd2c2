#pragma once
// Shared by the rules and computer-player tests: a scripted random source that
// records every draw, small hand-built worlds, and a view that records the
// message line instead of drawing it.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/computer_player.h"
#include "game/view.h"
#include "game/world_data.h"
#include "platform/libraries/system.h"
#include "tests/support/invariants.h"

// Answers Random(n) from a script of values and records the n of every call.
// Values queued for one n with answer() come first; then the common script;
// once that is used up it answers `then` if given, else the test fails.
class SCRIPTED_RANDOM {
public:
    explicit SCRIPTED_RANDOM(std::initializer_list<int16_t> values = {}, std::optional<int16_t> then = std::nullopt)
        : values_(values), then_(then) {
        SET_RANDOM_HOOK([this](int16_t n) { return next(n); });
    }
    ~SCRIPTED_RANDOM() { SET_RANDOM_HOOK({}); }
    SCRIPTED_RANDOM(const SCRIPTED_RANDOM&) = delete;
    SCRIPTED_RANDOM& operator=(const SCRIPTED_RANDOM&) = delete;

    void add(std::initializer_list<int16_t> values) { values_.insert(values_.end(), values); }
    // After the script, draw from a generator of our own instead of `then`.
    void then_generate(uint32_t seed) { generator_ = seed; }
    void answer(int16_t n, std::initializer_list<int16_t> values) {
        auto& queue = by_n_[n];
        queue.insert(queue.end(), values);
    }
    const std::vector<int16_t>& requests() const { return requests_; }
    std::size_t left() const { return values_.size(); }

private:
    int16_t next(int16_t n) {
        requests_.push_back(n);
        int16_t v;
        auto own = by_n_.find(n);
        if (own != by_n_.end() && !own->second.empty()) {
            v = own->second.front();
            own->second.pop_front();
        } else if (!values_.empty()) {
            v = values_.front();
            values_.pop_front();
        } else if (generator_) {
            *generator_ = *generator_ * 134775813u + 1u;
            v = static_cast<int16_t>((static_cast<uint64_t>(*generator_) * static_cast<uint64_t>(n)) >> 32);
        } else if (then_) {
            v = *then_;
        } else {
            ADD_FAILURE() << "unscripted Random(" << n << ") after " << requests_.size() - 1 << " draws";
            return 0;
        }
        if (v < 0 || v >= n) {
            ADD_FAILURE() << "scripted value " << v << " is outside Random(" << n << ")";
            return 0;
        }
        return v;
    }
    std::deque<int16_t> values_;
    std::map<int16_t, std::deque<int16_t>> by_n_;
    std::optional<int16_t> then_;
    std::optional<uint32_t> generator_;
    std::vector<int16_t> requests_;
};

// The draw requests n repeated `count` times, for building expected sequences.
inline std::vector<int16_t> REPEATED(int16_t n, std::size_t count) { return std::vector<int16_t>(count, n); }
inline std::vector<int16_t> JOINED(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Empties every table of the game and the world.
inline void CLEAR_GAME_STATE() {
    GAME = GAME_DATA_REC{};
    GAME.PLAYER_ATTRIBS = DEFAULT_PLAYER_ATTRIBS;
    REGIONS = REG_REC_ARRAY{};
    PLAYERS = PLAYER_REC_ARRAY{};
    REG_DANGER.fill(0);
    CONTS.fill(0);
    TOTAL_CONTS.fill(0);
    AVERAGE_CONTS.fill(0);
    PROFILE_CONTS = PROFILE_CONTS_ARRAY{};
    GAME_HISTORY = GAME_HISTORY_ARRAY{};
    PLAYER_ATTACK = false;
    CARD_GIVEN = false;
    WAITS = false;
    QUIT = false;
    DEL_FACTOR = 0;
    RECOUNT_HOLDINGS();
}

// A small world: `conts[r-1]` is the continent of region r, links are given once
// and entered in both directions unless one-sided. Continent sizes, edge flags
// and names ("R1", "C1", ...) follow from them; every continent is worth its number.
struct LINK {
    int16_t A, B;
    bool ONE_SIDED = false;  // only B is entered in A's list
};
inline void BUILD_WORLD(const std::vector<int16_t>& conts, const std::vector<LINK>& links) {
    MAX_REG = static_cast<int16_t>(conts.size());
    MAX_CONT = 0;
    REG_CONTS.fill(0);
    NUM_LINKS.fill(0);
    EDGE_CONT.fill(0);
    LINKS = REG_LINKS_ARRAY{};
    CONT_SIZES.fill(0);
    CONT_VALUE.fill(0);
    int16_t r = 0;
    for (int16_t c : conts) {
        ++r;
        REG_CONTS[r] = static_cast<uint8_t>(c);
        ++CONT_SIZES[c];
        if (c > MAX_CONT) MAX_CONT = c;
        REG_NAMES[r] = "R" + std::to_string(r);
    }
    for (int16_t c = 1; c <= MAX_CONT; ++c) {
        CONT_VALUE[c] = static_cast<uint8_t>(c);
        CONT_NAMES[c] = "C" + std::to_string(c);
    }
    auto enter = [](int16_t from, int16_t to) {
        LINKS[from][++NUM_LINKS[from]] = static_cast<uint8_t>(to);
        if (REG_CONTS[from] != REG_CONTS[to]) EDGE_CONT[from] = 1;
    };
    for (const LINK& l : links) {
        enter(l.A, l.B);
        if (!l.ONE_SIDED) enter(l.B, l.A);
    }
    RECOUNT_HOLDINGS();
}

// Owners and armies of regions 1.., with every player's totals counted from them.
inline void SET_MAP(const std::vector<std::pair<int16_t, int16_t>>& owner_armies) {
    int16_t r = 0;
    for (auto [owner, armies] : owner_armies) {
        ++r;
        REGIONS[r].PLAYER = owner;
        REGIONS[r].ARMIES = armies;
    }
    RECOUNT_HOLDINGS();
}
inline void RECOUNT_PLAYERS() {
    for (auto& p : PLAYERS) {
        p.REGS = 0;
        p.ARMIES = 0;
    }
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        if (REGIONS[r].PLAYER == 0) continue;
        ++PLAYERS[REGIONS[r].PLAYER].REGS;
        PLAYERS[REGIONS[r].PLAYER].ARMIES += REGIONS[r].ARMIES;
    }
    // The rules' sets of regions follow REGIONS too.
    RECOUNT_HOLDINGS();
}

// A view that keeps what the rules write on the message line, one entry per
// cleared line, and counts the map redraws.
struct RECORDED_VIEW {
    static inline std::vector<std::string> LINES;
    static inline int REDRAWS = 0;
    static void START() {
        LINES.assign(1, {});
        REDRAWS = 0;
        GAME_VIEW v = NO_VIEW;
        v.CLEAR_LINE = [](int16_t line) {
            if (line == 25 && !LINES.back().empty()) LINES.emplace_back();
        };
        v.WRITE = [](const GAME_MESSAGE& m) { LINES.back() += MESSAGE_TEXT(m); };
        v.DISPLAY_REGIONS = [] { ++REDRAWS; };
        SET_VIEW(v);
    }
    // Every non-empty message written.
    static std::vector<std::string> MESSAGES() {
        std::vector<std::string> out;
        for (const auto& l : LINES)
            if (!l.empty()) out.push_back(l);
        return out;
    }
};

// Answers the rules' yes-or-no questions from a script, as the human player
// would, and keeps the questions asked.
struct SCRIPTED_ANSWERS {
    static inline std::vector<bool> ANSWERS;
    static inline std::vector<std::string> ASKED;
    static void START(std::vector<bool> answers) {
        ANSWERS = std::move(answers);
        ASKED.clear();
        GAME_PROMPTS p = PROMPTS;
        p.YES_OR_NO = [](const std::string& question) {
            ASKED.push_back(question);
            if (ASKED.size() > ANSWERS.size()) return false;
            return static_cast<bool>(ANSWERS[ASKED.size() - 1]);
        };
        SET_PROMPTS(p);
    }
};

// Every test starts from empty state with nothing drawn and the real generator.
class RULES_TEST : public ::testing::Test {
protected:
    void SetUp() override {
        CLEAR_GAME_STATE();
        SAVED_VIEW = VIEW;
        SAVED_PROMPTS = PROMPTS;
        SAVED_COMPUTER_PLAYER = *COMPUTER_PLAYER;
        SET_VIEW(NO_VIEW);
        SET_RANDOM_HOOK({});
    }
    void TearDown() override {
        SET_VIEW(SAVED_VIEW);
        SET_PROMPTS(SAVED_PROMPTS);
        SET_COMPUTER_PLAYER(SAVED_COMPUTER_PLAYER);
        SET_RANDOM_HOOK({});
        INSTALL_BUILT_IN_WORLD();
    }
    GAME_VIEW SAVED_VIEW = NO_VIEW;
    GAME_PROMPTS SAVED_PROMPTS = NO_PROMPTS;
    GAME_COMPUTER_PLAYER SAVED_COMPUTER_PLAYER = BUILT_IN_COMPUTER_PLAYER;
};
