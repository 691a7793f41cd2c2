#pragma once
// The emulated PC that the game runs on: one machine state that every platform
// operation reads and writes, and the backend that presents it and feeds it input.
// Backends only present and feed; every rule of the machine lives here, so a
// headless run sees exactly what a window would show.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 350;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int TEXT_MEMORY_SIZE = TEXT_COLUMNS * TEXT_ROWS * 2;  // 4,000 bytes
constexpr int CELL_WIDTH = 8;    // console cells on the graphics screen
constexpr int CELL_HEIGHT = 14;
// The BIOS keyboard buffer has 16 slots of which 15 can hold a keystroke.
constexpr int KEY_BUFFER_SLOTS = 16;

// The palette registers after a mode set: the 16 standard colours.
constexpr std::array<uint8_t, 16> DEFAULT_PALETTE = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// BIOS video modes the machine knows.
constexpr uint8_t VIDEO_MODE_TEXT_COLOUR = 3;   // 80x25 colour text
constexpr uint8_t VIDEO_MODE_TEXT_MONO = 7;     // 80x25 monochrome text
constexpr uint8_t VIDEO_MODE_EGA_HIGH = 0x10;   // 640x350, 16 colours

struct MACHINE_STATE {
    // Video
    uint8_t VIDEO_MODE = VIDEO_MODE_TEXT_COLOUR;
    bool MONO_DISPLAY = false;      // a monochrome adapter: text mode is always mode 7
    bool GRAPHICS_ON = false;       // the graphics library's mode is active
    bool BIOS_ROUTE = false;        // console output goes through the BIOS (set at first graphics start)
    std::array<uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> FRAMEBUFFER{};  // colour numbers 0..15
    std::array<uint8_t, 16> PALETTE = DEFAULT_PALETTE;                 // 6-bit EGA palette values
    std::array<uint8_t, TEXT_MEMORY_SIZE> TEXT_MEMORY{};               // colour text memory (B800h)
    std::array<uint8_t, TEXT_MEMORY_SIZE> MONO_MEMORY{};               // monochrome text memory (B000h)
    // Console text drawn on the graphics screen, cell by cell, so that a snapshot
    // can read the message line back as text. Cleared whenever the screen is.
    std::array<uint8_t, TEXT_MEMORY_SIZE> GRAPHICS_TEXT{};
    // What the console last painted in each cell of the graphics screen, while no
    // other drawing has reached the cell's rows: 1 + character + 256 * attribute;
    // 0 where the pixels may show anything (platform/libraries/crt.cpp).
    std::array<uint16_t, TEXT_ROWS * TEXT_COLUMNS> CELL_PAINTED{};
    uint32_t PAINTED_ROWS = 0;  // bit r: row r may hold a cell of CELL_PAINTED not 0
    uint8_t CURSOR_X = 0, CURSOR_Y = 0;            // hardware cursor, 0-based
    uint8_t CURSOR_START = 6, CURSOR_END = 7;      // scan lines; start bit 5 set hides it

    // Keyboard: BIOS key words, low byte the character, high byte the scan code.
    std::array<uint16_t, KEY_BUFFER_SLOTS> KEY_BUFFER{};
    uint8_t KEY_HEAD = 0, KEY_TAIL = 0;

    // Mouse driver
    bool MOUSE_INSTALLED = true;
    int16_t MOUSE_X = 0, MOUSE_Y = 0;              // screen pixels
    bool MOUSE_LEFT = false, MOUSE_RIGHT = false;
    // A press not yet seen by a read: reported down by the next read even when the
    // button was let go before it, as the driver's press counts keep a quick tap.
    bool MOUSE_LEFT_PRESSED = false, MOUSE_RIGHT_PRESSED = false;
    int16_t MOUSE_SHOW_COUNT = -1;                 // 0 = visible; the driver starts hidden
    uint32_t MOUSE_READS = 0;                      // position/button reads (function 3) so far

    // Time and sound
    uint64_t CLOCK_US = 0;                         // machine time in microseconds
    uint32_t CLOCK_NS = 0;                         // part of a microsecond charged but not yet counted
    uint16_t TONE_HZ = 0;                          // 0 = silent

    // Bumped by everything that changes what is shown; a backend presents when it moves.
    // Direct writes into the text memory are noticed at the next input read.
    uint64_t FRAME_SERIAL = 0;
    // Bumped by every input read that found nothing (polls) and reset by any output:
    // a long run of these means the program is idling in a polling loop.
    uint32_t EMPTY_POLLS = 0;
    // Bumped whenever a backend brings input (a keystroke, a mouse move or button change).
    uint64_t INPUT_SERIAL = 0;
    // Input reads begun so far (KEYPRESSED, a blocking READKEY, a mouse read): the
    // moment at which a journal says an input arrived, the same in every backend.
    uint64_t INPUT_READS = 0;
};

extern MACHINE_STATE MACHINE;

// Resets the machine to power-on state (text mode 3, default palette, empty buffers),
// and the console, graphics and DOS layers with it. Started in mode 7 the machine
// has a monochrome adapter: its text mode is always mode 7.
void MACHINE_RESET(uint8_t video_mode = VIDEO_MODE_TEXT_COLOUR);

// The layers above the machine keep state of their own, and MACHINE_RESET brings
// it back with the machine's: each layer hands its reset over with a
// RESET_WITH_MACHINE that stands beside the state it resets, in the same unit. A
// static library links a unit only when something uses it, so the state and the
// reset come into a program together, or neither does. The resets run after the
// machine's own, in the order of their step, which the machine fixes here: it
// names the layers, and includes nothing of theirs.
enum class RESET_STEP : uint8_t { CONSOLE, GRAPHICS, STROKE_FONTS, DOS, COUNT };
struct RESET_WITH_MACHINE {
    RESET_WITH_MACHINE(RESET_STEP step, void (*reset)());
};

// --- Input arriving from a backend.
// Returns false when the buffer is full (the keystroke is lost, as on the PC).
bool MACHINE_PUSH_KEY(uint8_t character, uint8_t scan_code);
void MACHINE_SET_MOUSE(int16_t x, int16_t y, bool left, bool right);
bool MACHINE_KEY_WAITING();
uint16_t MACHINE_POP_KEY();  // precondition: MACHINE_KEY_WAITING()
// How many keys the buffer holds.
std::size_t MACHINE_KEYS_WAITING();
// Takes the key that follows the `older` oldest ones out of the buffer, leaving
// those where they are: a question can take the first key typed after it
// appeared, and the keys typed before stay for whatever reads them next.
// Precondition: MACHINE_KEYS_WAITING() > older.
uint16_t MACHINE_TAKE_KEY_AFTER(std::size_t older);

// Told of every input the machine takes, as it takes it: a keystroke that found
// room in the buffer (its BIOS key word), or a change of the mouse's position or
// buttons (the new state is in MACHINE). The journal listens here; null for none.
enum class INPUT_KIND : uint8_t { KEY, MOUSE };
using INPUT_LISTENER = void (*)(INPUT_KIND kind, uint16_t key_word);
void SET_INPUT_LISTENER(INPUT_LISTENER listener);

// The text memory the display shows in the current text mode (colour or monochrome).
uint8_t* ACTIVE_TEXT_MEMORY();
// A BIOS mode set into a text mode: leaves graphics, clears the text screen to
// grey on black, restores the palette and puts the cursor home in its default shape.
void MACHINE_SET_TEXT_MODE(uint8_t video_mode);

// --- Time: platform operations charge the work they do, so that a throttled
// backend can keep the pace of a machine of the period; headless runs never wait.
void MACHINE_CHARGE(uint64_t microseconds);
// The kinds of work the platform charges for; their costs are one table in machine.cpp.
enum class WORK : uint8_t {
    EMPTY_POLL,          // an input poll that found nothing (the program idles)
    MODE_SET,            // a BIOS video mode set
    CLEAR_DEVICE,        // clearing the whole graphics screen
    PIXEL,               // PUTPIXEL / GETPIXEL
    LINE_CALL,           // setting up a line or one side of a rectangle
    LINE_PIXEL,          // each pixel a line paints
    FILL_CALL,           // setting up a flood fill
    FILL_SPAN,           // each horizontal run a flood fill paints
    FILL_PIXEL,          // each pixel a flood fill paints
    IMAGE_CALL,          // setting up GETIMAGE / PUTIMAGE
    IMAGE_PIXEL,         // each pixel saved or restored
    PALETTE,             // one palette register set
    GRAPH_TEXT_CALL,     // setting up OUTTEXTXY
    GRAPH_TEXT_PIXEL,    // each pixel of a glyph cell drawn by OUTTEXTXY
    CONSOLE_CHAR_TEXT,   // one console character into the text memory
    CONSOLE_CHAR_GRAPH,  // one console character drawn on the graphics screen by the BIOS
    CONSOLE_SCROLL_TEXT, // the text screen scrolled up a row
    CONSOLE_SCROLL_GRAPH,// the graphics screen scrolled up a cell row
    CONSOLE_CLEAR_TEXT,  // CLRSCR on the text screen
    CONSOLE_CLEAR_GRAPH, // CLRSCR on the graphics screen
    COUNT
};
struct WORK_COST {
    WORK KIND;
    std::string_view NAME;
    uint32_t NANOSECONDS;  // per unit of work
};
extern const std::array<WORK_COST, static_cast<std::size_t>(WORK::COUNT)> WORK_COSTS;
inline uint64_t WORK_NANOSECONDS(WORK kind, uint64_t units = 1) {
    return units * WORK_COSTS[static_cast<std::size_t>(kind)].NANOSECONDS;
}
// Several works charged in one step, their nanoseconds summed: the clock moves on
// as it would for each in turn, and a throttled backend hears of it once.
void MACHINE_CHARGE_NANOSECONDS(uint64_t nanoseconds);
inline void MACHINE_CHARGE_WORK(WORK kind, uint64_t units = 1);  // defined below
// Something visible changed. Every drawing operation ends with this, so it is
// kept inline, and the count of empty polls is written only when it has to change.
inline void MACHINE_CHANGED() {
    ++MACHINE.FRAME_SERIAL;
    if (MACHINE.EMPTY_POLLS != 0) MACHINE.EMPTY_POLLS = 0;
}

// --- The backend: chosen once at start-up, never asked about by game code.
class BACKEND {
public:
    virtual ~BACKEND() = default;
    // Bring in whatever input has arrived. With `wait`, block until some input
    // (or a backend event) arrives; without, return at once. A backend that blocks
    // in real time moves MACHINE.CLOCK_US on by the time it waited.
    virtual void PUMP(bool wait) = 0;
    // Let `ms` milliseconds of machine time pass: the backend moves MACHINE.CLOCK_US
    // on by ms * 1000 (a window backend also sleeps to keep the pace).
    virtual void DELAY(unsigned ms) = 0;
    // The tone changed (MACHINE.TONE_HZ).
    virtual void TONE_CHANGED() {}
    // Machine time was charged (MACHINE.CLOCK_US moved on). A throttled backend
    // lets real time catch up here and shows what has been drawn meanwhile.
    virtual void CLOCK_ADVANCED() {}
    // The program is ending with this exit code.
    virtual void SHUTDOWN(int /*exit_code*/) {}
    // The caption changed (CURRENT_CAPTION, platform/frontend/caption.h): a window shows it
    // in its title bar.
    virtual void CAPTION_CHANGED() {}
};

// Installs the backend (not owned). Until one is installed a null backend is used:
// it brings no input and lets time pass instantly.
void SET_BACKEND(BACKEND* backend);
BACKEND& CURRENT_BACKEND();

// What the inline charge needs of the machine: each cost split at the microsecond,
// and the installed backend.
namespace machine_detail {
extern const std::array<uint32_t, static_cast<std::size_t>(WORK::COUNT)> WHOLE_MICROSECONDS;
extern const std::array<uint32_t, static_cast<std::size_t>(WORK::COUNT)> PART_NANOSECONDS;
extern BACKEND* ACTIVE_BACKEND;
}  // namespace machine_detail

// Drawing charges for every character and every image, so the charge is inline.
// Whole microseconds leave the part of a microsecond as it is, and then the clock
// is not held up by a division.
inline void MACHINE_CHARGE_WORK(WORK kind, uint64_t units) {
    const std::size_t k = static_cast<std::size_t>(kind);
    if (machine_detail::PART_NANOSECONDS[k] == 0 && MACHINE.CLOCK_NS < 1000) {
        MACHINE.CLOCK_US += units * machine_detail::WHOLE_MICROSECONDS[k];
        machine_detail::ACTIVE_BACKEND->CLOCK_ADVANCED();
    } else {
        MACHINE_CHARGE_NANOSECONDS(WORK_NANOSECONDS(kind, units));
    }
}

// Input read points used by the console and the mouse driver.
// A poll pumps once; when the backend brought nothing it counts an empty poll and
// charges WORK::EMPTY_POLL (about a millisecond), so an idling program lets time pass.
void MACHINE_INPUT_POLL();
void MACHINE_INPUT_WAIT();   // a blocking read found nothing: pumps with wait
// Polls in a row that found nothing, with no output between them, after which a
// program counts as waiting for input.
constexpr uint32_t IDLE_POLLS = 200;
