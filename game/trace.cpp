#include "game/trace.h"

#include <array>
#include <charconv>
#include <cstring>
#include <cstdio>

#include "game/world_data.h"

namespace {

std::FILE* TRACE_FILE = nullptr;
TURN_WATCHER WATCHER = nullptr;

// Whole lines go out in blocks of this size. The platform flushes every open
// file when the program waits for input and when it ends, on a run-time error
// too, so what was played before a prompt or a crash is on disk.
constexpr std::size_t TRACE_BUFFER = 1 << 16;

// The longest line: two counters, 52 regions of an owner and up to 999 armies,
// 10 players of three card counts, each field a space and at most eleven
// characters, and room for the last field's four places.
constexpr std::size_t LONGEST_LINE = (2 + 2 * ABS_MAX_REG + 3 * ABS_MAX_PLAYER + 2) * 12 + 4;

// The text of 0..999, which nearly every field is, each with a space before it.
struct SMALL_NUMBER {
    char TEXT[4];
    uint8_t LENGTH;
};
const auto SMALL_NUMBERS = [] {
    std::array<SMALL_NUMBER, 1000> numbers{};
    for (int v = 0; v < 1000; ++v) {
        numbers[v].TEXT[0] = ' ';
        numbers[v].LENGTH = static_cast<uint8_t>(std::to_chars(numbers[v].TEXT + 1, numbers[v].TEXT + 4, v).ptr - numbers[v].TEXT);
    }
    return numbers;
}();

// Writes the line for `player` into `out`, which holds LONGEST_LINE; returns its end.
char* WRITE_LINE(char* out, int16_t player) {
    char* const start = out;
    char* const end = out + LONGEST_LINE;
    auto add = [&](int32_t value) {
        if (value >= 0 && value < 1000) {
            std::memcpy(out, SMALL_NUMBERS[value].TEXT, 4);  // a field takes at least four places
            out += SMALL_NUMBERS[value].LENGTH;
        } else {
            *out++ = ' ';
            out = std::to_chars(out, end, value).ptr;
        }
    };
    add(GAME.TURN);
    add(player);
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        add(REGIONS[r].PLAYER);
        add(REGIONS[r].ARMIES);
    }
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
        for (int16_t k = 1; k <= 3; ++k) add(PLAYERS[p].CARD_ARRAY[k]);
    add(GAME.MEGAPOWER);
    add(GAME.MEGA_COUNT);
    // Every field came with a space before it; the line starts with none.
    std::memmove(start, start + 1, static_cast<std::size_t>(out - start - 1));
    return out - 1;
}

}  // namespace

bool TRACE_OPEN(const std::string& path) {
    TRACE_CLOSE();
    TRACE_FILE = std::fopen(path.c_str(), "w");
    if (TRACE_FILE != nullptr) std::setvbuf(TRACE_FILE, nullptr, _IOFBF, TRACE_BUFFER);
    return TRACE_FILE != nullptr;
}

std::string TRACE_LINE(int16_t player) {
    char line[LONGEST_LINE];
    return std::string(line, WRITE_LINE(line, player));
}

void TRACE_TURN(int16_t player) {
    if (TRACE_FILE != nullptr) {
        char line[LONGEST_LINE + 1];
        char* end = WRITE_LINE(line, player);
        *end++ = '\n';
        std::fwrite(line, 1, static_cast<std::size_t>(end - line), TRACE_FILE);
    }
    if (WATCHER != nullptr) WATCHER(player);
}

void TRACE_FLUSH() {
    if (TRACE_FILE != nullptr) std::fflush(TRACE_FILE);
}

void TRACE_CLOSE() {
    if (TRACE_FILE == nullptr) return;
    std::fclose(TRACE_FILE);
    TRACE_FILE = nullptr;
}

void SET_TURN_WATCHER(TURN_WATCHER watcher) { WATCHER = watcher; }
