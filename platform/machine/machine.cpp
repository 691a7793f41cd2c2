// The emulated machine: its state, the key buffer, the clock with the cost of
// each kind of work, and the input read points that pump the backend.
#include "platform/machine/machine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

MACHINE_STATE MACHINE;

// What each kind of work costs on a 286/386 of 1990 with an EGA card, so that a
// paced window shows the game at the speed it was made for. A full-screen flood
// fill comes to about 35 ms, a console character on the graphics screen to
// 0.3 ms, an idle poll to 1 ms.
namespace {
constexpr std::array<WORK_COST, static_cast<std::size_t>(WORK::COUNT)> COST_TABLE = {{
    // kind                        name                     ns per unit
    {WORK::EMPTY_POLL,           "empty input poll",        1'000'000},
    {WORK::MODE_SET,             "video mode set",         30'000'000},
    {WORK::CLEAR_DEVICE,         "clear graphics screen",   8'000'000},
    {WORK::PIXEL,                "pixel put or get",           10'000},
    {WORK::LINE_CALL,            "line set-up",                20'000},
    {WORK::LINE_PIXEL,           "line pixel",                    500},
    {WORK::FILL_CALL,            "flood fill set-up",         100'000},
    {WORK::FILL_SPAN,            "flood fill run",              4'000},
    {WORK::FILL_PIXEL,           "flood fill pixel",              150},
    {WORK::IMAGE_CALL,           "image set-up",               30'000},
    {WORK::IMAGE_PIXEL,          "image pixel",                   100},
    {WORK::PALETTE,              "palette register",           50'000},
    {WORK::GRAPH_TEXT_CALL,      "graphics text set-up",       20'000},
    {WORK::GRAPH_TEXT_PIXEL,     "graphics text glyph pixel",   1'000},
    {WORK::CONSOLE_CHAR_TEXT,    "console char, text mode",    15'000},
    {WORK::CONSOLE_CHAR_GRAPH,   "console char, graphics",    300'000},
    {WORK::CONSOLE_SCROLL_TEXT,  "console scroll, text mode", 300'000},
    {WORK::CONSOLE_SCROLL_GRAPH, "console scroll, graphics", 12'000'000},
    {WORK::CONSOLE_CLEAR_TEXT,   "console clear, text mode",  400'000},
    {WORK::CONSOLE_CLEAR_GRAPH,  "console clear, graphics", 10'000'000},
}};

constexpr bool rows_in_order() {
    for (std::size_t i = 0; i < COST_TABLE.size(); ++i)
        if (static_cast<std::size_t>(COST_TABLE[i].KIND) != i) return false;
    return true;
}
static_assert(rows_in_order(), "the cost table is indexed by WORK");
}  // namespace

const std::array<WORK_COST, static_cast<std::size_t>(WORK::COUNT)> WORK_COSTS = COST_TABLE;

namespace {
using COST_PARTS = std::array<uint32_t, static_cast<std::size_t>(WORK::COUNT)>;
constexpr COST_PARTS split_costs(bool whole) {
    COST_PARTS parts{};
    for (std::size_t i = 0; i < COST_TABLE.size(); ++i)
        parts[i] = whole ? COST_TABLE[i].NANOSECONDS / 1000 : COST_TABLE[i].NANOSECONDS % 1000;
    return parts;
}
}  // namespace

const COST_PARTS machine_detail::WHOLE_MICROSECONDS = split_costs(true);
const COST_PARTS machine_detail::PART_NANOSECONDS = split_costs(false);

namespace {

// Brings no input and lets time pass at once.
class NULL_BACKEND final : public BACKEND {
public:
    void PUMP(bool wait) override {
        if (!wait) return;
        // No key can ever come: waiting would hang the run for good.
        std::fputs("velmoria: a key was wanted but no input backend is installed\n", stderr);
        std::signal(SIGABRT, SIG_DFL);
        std::abort();
    }
    void DELAY(unsigned ms) override { MACHINE_CHARGE(uint64_t{ms} * 1000); }
};

NULL_BACKEND null_backend;

}  // namespace

BACKEND* machine_detail::ACTIVE_BACKEND = &null_backend;

namespace {

BACKEND*& backend = machine_detail::ACTIVE_BACKEND;
INPUT_LISTENER input_listener = nullptr;

// What the display last showed of the text memory: the screen kit writes the
// memory directly, and such a write must reach the display like any output.
std::array<uint8_t, TEXT_MEMORY_SIZE> shown_text{};

void notice_direct_text_writes() {
    if (MACHINE.GRAPHICS_ON) return;
    const uint8_t* memory = ACTIVE_TEXT_MEMORY();
    if (std::memcmp(memory, shown_text.data(), TEXT_MEMORY_SIZE) != 0) {
        std::memcpy(shown_text.data(), memory, TEXT_MEMORY_SIZE);
        MACHINE_CHANGED();
    }
}

void blank_text(std::array<uint8_t, TEXT_MEMORY_SIZE>& memory) {
    for (int i = 0; i < TEXT_MEMORY_SIZE; i += 2) {
        memory[i] = ' ';
        memory[i + 1] = 0x07;
    }
}

// The layers' resets by their step. Constant-initialised, so that a layer's
// RESET_WITH_MACHINE, made while the program starts, finds it whatever the order
// in which the units start.
constinit std::array<void (*)(), static_cast<std::size_t>(RESET_STEP::COUNT)> layer_resets{};

}  // namespace

RESET_WITH_MACHINE::RESET_WITH_MACHINE(RESET_STEP step, void (*reset)()) {
    layer_resets[static_cast<std::size_t>(step)] = reset;
}

void MACHINE_RESET(uint8_t video_mode) {
    // Copied over the one machine rather than replacing it: the arrays stay where
    // they are, because the screen kit keeps a pointer to the text memory for the
    // whole run. The power-on state is a static, not a temporary: it is too big
    // for the stack.
    static const MACHINE_STATE POWER_ON{};
    MACHINE = POWER_ON;
    MACHINE.MONO_DISPLAY = video_mode == VIDEO_MODE_TEXT_MONO;
    MACHINE.VIDEO_MODE = video_mode;
    blank_text(MACHINE.TEXT_MEMORY);
    blank_text(MACHINE.MONO_MEMORY);
    if (MACHINE.MONO_DISPLAY) {
        // The monochrome adapter's cursor sits on its 14-line cell.
        MACHINE.CURSOR_START = 12;
        MACHINE.CURSOR_END = 13;
    }
    std::memcpy(shown_text.data(), ACTIVE_TEXT_MEMORY(), TEXT_MEMORY_SIZE);
    for (auto reset : layer_resets)
        if (reset) reset();
}

uint8_t* ACTIVE_TEXT_MEMORY() {
    return MACHINE.VIDEO_MODE == VIDEO_MODE_TEXT_MONO ? MACHINE.MONO_MEMORY.data() : MACHINE.TEXT_MEMORY.data();
}

bool MACHINE_PUSH_KEY(uint8_t character, uint8_t scan_code) {
    uint8_t next = static_cast<uint8_t>((MACHINE.KEY_TAIL + 1) % KEY_BUFFER_SLOTS);
    if (next == MACHINE.KEY_HEAD) return false;  // the PC beeps and drops the keystroke
    MACHINE.KEY_BUFFER[MACHINE.KEY_TAIL] = static_cast<uint16_t>(character | (scan_code << 8));
    MACHINE.KEY_TAIL = next;
    ++MACHINE.INPUT_SERIAL;
    if (input_listener) input_listener(INPUT_KIND::KEY, static_cast<uint16_t>(character | (scan_code << 8)));
    return true;
}

void MACHINE_SET_MOUSE(int16_t x, int16_t y, bool left, bool right) {
    if (x < 0) x = 0;
    if (x >= SCREEN_WIDTH) x = SCREEN_WIDTH - 1;
    if (y < 0) y = 0;
    if (y >= SCREEN_HEIGHT) y = SCREEN_HEIGHT - 1;
    if (x == MACHINE.MOUSE_X && y == MACHINE.MOUSE_Y && left == MACHINE.MOUSE_LEFT && right == MACHINE.MOUSE_RIGHT)
        return;
    MACHINE.MOUSE_X = x;
    MACHINE.MOUSE_Y = y;
    if (left && !MACHINE.MOUSE_LEFT) MACHINE.MOUSE_LEFT_PRESSED = true;
    if (right && !MACHINE.MOUSE_RIGHT) MACHINE.MOUSE_RIGHT_PRESSED = true;
    MACHINE.MOUSE_LEFT = left;
    MACHINE.MOUSE_RIGHT = right;
    ++MACHINE.INPUT_SERIAL;
    if (MACHINE.MOUSE_SHOW_COUNT >= 0) ++MACHINE.FRAME_SERIAL;  // the pointer moved on screen
    if (input_listener) input_listener(INPUT_KIND::MOUSE, 0);
}

void SET_INPUT_LISTENER(INPUT_LISTENER listener) { input_listener = listener; }

bool MACHINE_KEY_WAITING() { return MACHINE.KEY_HEAD != MACHINE.KEY_TAIL; }

std::size_t MACHINE_KEYS_WAITING() {
    return static_cast<std::size_t>((MACHINE.KEY_TAIL + KEY_BUFFER_SLOTS - MACHINE.KEY_HEAD) % KEY_BUFFER_SLOTS);
}

uint16_t MACHINE_TAKE_KEY_AFTER(std::size_t older) {
    const auto slot = [](std::size_t i) { return (MACHINE.KEY_HEAD + i) % KEY_BUFFER_SLOTS; };
    const uint16_t key = MACHINE.KEY_BUFFER[slot(older)];
    for (std::size_t i = older; i > 0; --i) MACHINE.KEY_BUFFER[slot(i)] = MACHINE.KEY_BUFFER[slot(i - 1)];
    MACHINE.KEY_HEAD = static_cast<uint8_t>((MACHINE.KEY_HEAD + 1) % KEY_BUFFER_SLOTS);
    return key;
}

uint16_t MACHINE_POP_KEY() {
    uint16_t key = MACHINE.KEY_BUFFER[MACHINE.KEY_HEAD];
    MACHINE.KEY_HEAD = static_cast<uint8_t>((MACHINE.KEY_HEAD + 1) % KEY_BUFFER_SLOTS);
    return key;
}

void MACHINE_CHARGE(uint64_t microseconds) {
    MACHINE.CLOCK_US += microseconds;
    backend->CLOCK_ADVANCED();
}

void MACHINE_CHARGE_NANOSECONDS(uint64_t nanoseconds) {
    const uint64_t ns = MACHINE.CLOCK_NS + nanoseconds;
    MACHINE.CLOCK_US += ns / 1000;
    MACHINE.CLOCK_NS = static_cast<uint32_t>(ns % 1000);
    backend->CLOCK_ADVANCED();
}

void SET_BACKEND(BACKEND* b) { backend = b ? b : &null_backend; }

BACKEND& CURRENT_BACKEND() { return *backend; }

void MACHINE_INPUT_POLL() {
    ++MACHINE.INPUT_READS;
    notice_direct_text_writes();
    uint64_t before = MACHINE.INPUT_SERIAL;
    backend->PUMP(false);
    if (MACHINE.INPUT_SERIAL == before) {
        // From now on the program counts as waiting for input: what it has written
        // to files (the turn trace) goes out, so a kill at a prompt loses none of it.
        if (++MACHINE.EMPTY_POLLS == IDLE_POLLS) std::fflush(nullptr);
        MACHINE_CHARGE_WORK(WORK::EMPTY_POLL);
    } else {
        MACHINE.EMPTY_POLLS = 0;
    }
}

void MACHINE_INPUT_WAIT() {
    ++MACHINE.INPUT_READS;
    notice_direct_text_writes();
    std::fflush(nullptr);  // as at the start of an idle spell above
    backend->PUMP(true);
    MACHINE.EMPTY_POLLS = 0;
}

void MACHINE_SET_TEXT_MODE(uint8_t video_mode) {
    MACHINE.GRAPHICS_ON = false;
    MACHINE.VIDEO_MODE = video_mode;
    uint8_t* memory = ACTIVE_TEXT_MEMORY();
    for (int i = 0; i < TEXT_MEMORY_SIZE; i += 2) {
        memory[i] = ' ';
        memory[i + 1] = 0x07;
    }
    MACHINE.PALETTE = DEFAULT_PALETTE;
    MACHINE.CURSOR_X = MACHINE.CURSOR_Y = 0;
    const bool mono = video_mode == VIDEO_MODE_TEXT_MONO;
    MACHINE.CURSOR_START = mono ? 12 : 6;
    MACHINE.CURSOR_END = mono ? 13 : 7;
    MACHINE_CHARGE_WORK(WORK::MODE_SET);
    MACHINE_CHANGED();
}
