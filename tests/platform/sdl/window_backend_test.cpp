// The window backend itself, on SDL's offscreen video driver: events in,
// machine input out, the window's own keys, and closing the window.
#include <gtest/gtest.h>

#ifdef VELMORIA_HAVE_SDL
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "display/mouse.h"
#include "platform/libraries/system.h"
#include "platform/machine/machine.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/scripted_input.h"

namespace {

// Both handlers set this flag because a handler takes no arguments and returns nothing. SetUp
// clears it, so a test sees only what its own handler did.
bool exit_handler_ran = false;
// The flag is set before the loop, so it records that the handler was entered, however the wait
// ends.
void exit_handler_waiting_for_a_key() {
    exit_handler_ran = true;
    // As a "press space" screen does: wait for a key that will never come.
    while (!MACHINE_KEY_WAITING()) MACHINE_INPUT_WAIT();
}
void exit_handler() { exit_handler_ran = true; }

// Single-threaded tests: the helpers only queue SDL events, and nothing reaches the machine until
// the test pumps, delays or reads input. The order of pushes is therefore the order of input.
class WindowBackend : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads these variables when it starts up, so they must be in place before the backend
        // is made. The last argument replaces a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);  // plain memory, no OpenGL behind the window
        MACHINE_RESET();
        WINDOW_OPTIONS options;
        // Speed 0 is unthrottled: no test waits for real time to catch up with the machine's
        // clock.
        options.SPEED = 0;
        std::string error;
        backend = MAKE_WINDOW_BACKEND(options, error);
        ASSERT_TRUE(backend) << error;
        SET_BACKEND(backend.get());
        // Turns the end of the program into an exception, so a test can catch it and look at the
        // exit code.
        SET_HALT_HOOK([](int16_t code) { throw HALTED{code}; });
        exit_handler_ran = false;
        // A test that would otherwise wait for ever fails instead.
        alarm(30);
    }
    void TearDown() override {
        // The alarm belongs to the whole process, so one left pending would go off during a later
        // test.
        alarm(0);
        SET_HALT_HOOK({});
        EXITPROC = nullptr;
        EXITCODE = 0;
        // The machine was given a bare pointer while the fixture owns the object, so it is
        // detached before the backend is destroyed.
        SET_BACKEND(nullptr);
        backend.reset();
    }

    // Modifiers travel in the event itself, so Alt+Enter needs no separate press of Alt. No
    // release is sent.
    static void key_down(SDL_Scancode scancode, uint16_t modifiers = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        e.key.keysym.mod = modifiers;
        SDL_PushEvent(&e);
    }
    static void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event starts zeroed and the copy stops one byte short, so the text stays terminated
        // even when it is cut.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    // x and y are window coordinates, not pixels of the game's screen.
    static void mouse_button(uint8_t button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    // Empties the buffer as it reads: a second call returns only keys that came later.
    static std::vector<uint16_t> keys() {
        std::vector<uint16_t> words;
        while (MACHINE_KEY_WAITING()) words.push_back(MACHINE_POP_KEY());
        return words;
    }

    std::unique_ptr<BACKEND> backend;
};

// The scan code is the high byte and the character the low one: word(13, 0x1C) is 0x1C0D.
uint16_t word(uint8_t character, uint8_t scan) { return static_cast<uint16_t>(scan << 8 | character); }

}  // namespace

TEST_F(WindowBackend, KeyPressesAndTextArriveAsBiosKeyWords) {
    key_down(SDL_SCANCODE_A);  // the key itself gives nothing: its letter comes as text
    text("a");
    key_down(SDL_SCANCODE_RETURN);
    key_down(SDL_SCANCODE_UP);
    key_down(SDL_SCANCODE_UP, KMOD_NONE, true);  // held down: the key repeats
    text("\xC3\xA9");
    backend->PUMP(false);
    // Six events give five words, since the press of A adds none. The last text is é in UTF-8,
    // character 130 in code page 437, expected with scan code 0.
    EXPECT_EQ(keys(), (std::vector<uint16_t>{word('a', 0x1E), word(13, 0x1C), word(0, 0x48), word(0, 0x48), word(130, 0)}));
}

TEST_F(WindowBackend, WindowKeysNeverReachTheGame) {
    key_down(SDL_SCANCODE_RETURN, KMOD_LALT);
    key_down(SDL_SCANCODE_RETURN, KMOD_LALT);  // and back from fullscreen
    key_down(SDL_SCANCODE_F11);
    key_down(SDL_SCANCODE_F11);
    key_down(SDL_SCANCODE_F11);
    backend->PUMP(false);
    EXPECT_TRUE(keys().empty());
}

TEST_F(WindowBackend, TheKeyBufferHoldsWhatTheBiosHolds) {
    for (int i = 0; i < 20; ++i) text("x");
    backend->PUMP(false);
    // A ring buffer keeps one slot free, because equal head and tail mean empty. The 20 characters
    // pushed must outnumber this limit for the test to show anything.
    EXPECT_EQ(keys().size(), static_cast<std::size_t>(KEY_BUFFER_SLOTS - 1));
}

TEST_F(WindowBackend, MouseButtonsArriveSeparatelyInScreenPixels) {
    mouse_button(SDL_BUTTON_LEFT, true, 0, 0);
    backend->PUMP(false);
    EXPECT_TRUE(MACHINE.MOUSE_LEFT);
    EXPECT_FALSE(MACHINE.MOUSE_RIGHT);
    EXPECT_EQ(MACHINE.MOUSE_X, 0);
    EXPECT_EQ(MACHINE.MOUSE_Y, 0);
    mouse_button(SDL_BUTTON_RIGHT, true, 100000, 100000);  // far beyond the window: the screen's corner
    // Left goes up while right stays down, so the checks below also show that the buttons do not
    // disturb each other.
    mouse_button(SDL_BUTTON_LEFT, false, 100000, 100000);
    backend->PUMP(false);
    EXPECT_FALSE(MACHINE.MOUSE_LEFT);
    EXPECT_TRUE(MACHINE.MOUSE_RIGHT);
    EXPECT_EQ(MACHINE.MOUSE_X, SCREEN_WIDTH - 1);
    EXPECT_EQ(MACHINE.MOUSE_Y, SCREEN_HEIGHT - 1);
}

// A tap: pressed and let go again before the program reads the mouse. The read
// that follows still sees the button down, once; the next one sees it up.
TEST_F(WindowBackend, APressAndReleaseBetweenTwoReadsIsReadAsOnePress) {
    uint16_t x, y, left, right;
    for (uint8_t button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        SCOPED_TRACE(int{button});
        mouse_button(button, true, 30, 40);
        mouse_button(button, false, 30, 40);
        // No PUMP comes first: the read itself has to collect the queued events.
        READ_MOUSE(x, y, left, right);
        EXPECT_EQ(left, button == SDL_BUTTON_LEFT ? 1 : 0);
        EXPECT_EQ(right, button == SDL_BUTTON_RIGHT ? 1 : 0);
        READ_MOUSE(x, y, left, right);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(right, 0);
    }
}

TEST_F(WindowBackend, F12WritesA43ScreenshotUnderANewName) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("velmoria-window-" + std::to_string(::getpid()));
    // A process number can come round again, so an older run's directory may still be here.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path before = fs::current_path();
    fs::current_path(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before F12
    // is pressed.
    std::ofstream("velmoria-0001.png") << "earlier";
    key_down(SDL_SCANCODE_F12);
    backend->PUMP(false);
    backend->DELAY(20);  // the screenshot is taken with the next frame
    // Restored before the checks, so a failing assertion cannot leave later tests in this
    // directory.
    fs::current_path(before);
    EXPECT_TRUE(keys().empty());

    std::ifstream earlier(dir / "velmoria-0001.png");
    std::string kept;
    std::getline(earlier, kept);
    EXPECT_EQ(kept, "earlier");
    std::ifstream png(dir / "velmoria-0002.png", std::ios::binary);
    ASSERT_TRUE(png.good());
    // A PNG has an 8-byte signature, then the header chunk's length and type, 4 bytes each. Width
    // therefore starts at byte 16 and height at 20, both with the high byte first: 0, 0, 2, 128 is
    // 640.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(std::memcmp(header + 1, "PNG", 3), 0);
    uint32_t width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
    uint32_t height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
    // A size of 0x0 would pass the ratio check below.
    ASSERT_GT(height, 0u);
    // Multiplied crosswise to stay in whole numbers: for 640x480 both sides are 1920.
    EXPECT_EQ(width * 3, height * 4) << width << "x" << height;
    fs::remove_all(dir);
}

TEST_F(WindowBackend, InputArrivingWhileTheProgramWorksWaitsForItsNextInputRead) {
    // So that a journal can say at which read each input arrived.
    text("a");
    mouse_button(SDL_BUTTON_LEFT, true, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));  // long enough that work looks at the events
    backend->CLOCK_ADVANCED();
    text("b");
    backend->DELAY(5);
    EXPECT_FALSE(MACHINE_KEY_WAITING());
    EXPECT_FALSE(MACHINE.MOUSE_LEFT);
    // Taken right before the poll and compared before keys() reads again, so the difference is
    // this one read.
    const uint64_t reads = MACHINE.INPUT_READS;
    MACHINE_INPUT_POLL();
    EXPECT_EQ(MACHINE.INPUT_READS, reads + 1);
    EXPECT_TRUE(MACHINE.MOUSE_LEFT);
    EXPECT_EQ(keys(), (std::vector<uint16_t>{word('a', 0x1E), word('b', 0x30)}));
}

TEST_F(WindowBackend, ClosingTheWindowRunsTheExitChainWithCodeZero) {
    EXITPROC = exit_handler;
    quit();
    try {
        // The quit event is already queued, so even a waiting pump has something to act on.
        backend->PUMP(true);
        FAIL() << "closing the window did not end the program";
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 0);
    }
    EXPECT_TRUE(exit_handler_ran);
}

TEST_F(WindowBackend, AnExitHandlerWaitingForAKeyDoesNotHangOnceTheWindowIsClosed) {
    EXITPROC = exit_handler_waiting_for_a_key;
    quit();
    try {
        // The handler runs from inside this call, so its wait must end before HALTED can come out
        // here.
        backend->PUMP(false);
        FAIL() << "closing the window did not end the program";
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 0);
    }
    EXPECT_TRUE(exit_handler_ran);
}

TEST(WindowWithoutDisplay, TheProgramSaysSoInOneLineAndSuggestsHeadless) {
    // The fixture's SetUp leaves SDL_VIDEODRIVER set in this process, and the child would inherit
    // it and find the offscreen driver. Error output is joined to standard output because the pipe
    // carries only the latter.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '") + VELMORIA_PROGRAM +
                          "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    // The exit status has a meaning only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("--headless"), std::string::npos) << output;
}
#endif
