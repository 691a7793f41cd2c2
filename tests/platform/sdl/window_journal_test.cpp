// A session played in the window on SDL's offscreen driver, its keys and mouse
// arriving as SDL events at real times, recorded as a journal and replayed
// headless by the real program: the same trace, final screens and saved game.
// Also the window's side of journals: input that arrives while the program
// works waits for its next input read, and a replay in the window.
#include <gtest/gtest.h>

#ifdef VELMORIA_HAVE_SDL
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program/program.h"
#include "game/trace.h"
#include "platform/libraries/crt.h"
#include "platform/headless/headless.h"
#include "platform/frontend/journal.h"
#include "platform/machine/machine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/frontend/window_view.h"
#include "platform/machine/snapshot.h"
#include "platform/libraries/system.h"
#include "tests/support/scripted_input.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SESSION_OVER {};

std::string READ(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The window backend with a view of the program from the test's thread: the
// input taken by the last read at which the program waited for input, and a
// stop at such a read once the session is over.
class WATCHED_WINDOW final : public BACKEND {
public:
    explicit WATCHED_WINDOW(std::unique_ptr<BACKEND> window) : window_(std::move(window)) {}
    void PUMP(bool wait) override {
        if (wait || MACHINE.EMPTY_POLLS >= IDLE_POLLS) {
            if (STOP && !MACHINE_KEY_WAITING()) throw SESSION_OVER{};
            SETTLED_AT = MACHINE.INPUT_SERIAL;
        }
        window_->PUMP(wait);
    }
    void DELAY(unsigned ms) override { window_->DELAY(ms); }
    void TONE_CHANGED() override { window_->TONE_CHANGED(); }
    void CLOCK_ADVANCED() override { window_->CLOCK_ADVANCED(); }
    void SHUTDOWN(int code) override { window_->SHUTDOWN(code); }

    std::atomic<uint64_t> SETTLED_AT{UINT64_MAX};
    std::atomic<bool> STOP{false};

private:
    std::unique_ptr<BACKEND> window_;
};

void push_text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}
void push_key(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
}
void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}
void push_button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The window point that lands on a screen pixel.
struct WINDOW_POINT {
    int X, Y;
};
WINDOW_POINT window_point(int sx, int sy) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 100 && !window; ++id) window = SDL_GetWindowFromID(id);
    int w = 640, h = 480;
    if (window) SDL_GetWindowSize(window, &w, &h);
    VIEW_RECT view = FIT_VIEW(w, h);
    int x = view.X + sx * view.W / SCREEN_WIDTH, y = view.Y + sy * view.H / SCREEN_HEIGHT;
    while (WINDOW_TO_SCREEN(x, 0, w, h).X < sx) ++x;
    while (WINDOW_TO_SCREEN(0, y, w, h).Y < sy) ++y;
    return {x, y};
}

class WindowJournal : public ::testing::Test {
protected:
    fs::path root, before;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        std::string pattern = (fs::temp_directory_path() / "velmoria-window-journal-XXXXXX").string();
        root = mkdtemp(pattern.data());
        before = fs::current_path();
        SET_HALT_HOOK([](int16_t code) { throw HALTED{code}; });
        alarm(120);  // a session that would otherwise wait for ever fails instead
    }
    void TearDown() override {
        alarm(0);
        fs::current_path(before);
        JOURNAL_STOP();
        TRACE_CLOSE();
        SET_HALT_HOOK({});
        SET_BACKEND(nullptr);
        SET_FIXED_SEED(std::nullopt);
        EXITPROC = nullptr;
        EXITCODE = 0;
        if (!getenv("KEEP")) fs::remove_all(root);
    }
    fs::path FRESH_DIR(const std::string& name) const {
        fs::path dir = root / name;
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(VELMORIA_RUN_DIR))
            if (entry.is_regular_file() && entry.path().filename() != "velmoria")
                fs::copy_file(entry.path(), dir / entry.path().filename());
        return dir;
    }
};

// Plays a headless script's input lines into the window as a player would:
// `wait` holds until the program has taken the last input and waits again,
// then the next line's keys and mouse arrive as SDL events.
class PLAYER_AT_THE_WINDOW {
public:
    explicit PLAYER_AT_THE_WINDOW(WATCHED_WINDOW& window) : window_(window) {}

    std::string PLAY(const std::string& script) {
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string command;
            words >> command;
            if (command == "sleep") {  // not a script command: real time between two lines
                int ms = 0;
                words >> ms;
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            } else if (command == "wait") {
                if (!settle()) return "the program did not come to wait for input after: " + last_;
            } else if (command == "type" && line.size() > 5) {
                for (char c : line.substr(5)) push_text(std::string(1, c));
                sent(line);
            } else if (command == "key") {
                for (std::string name; words >> name;) {
                    if (name == "Enter") push_key(SDL_SCANCODE_RETURN);
                    else if (name == "Space") push_text(" ");
                    else if (name.size() == 1) push_text(name);
                    else return "no SDL event for key " + name;
                }
                sent(line);
            } else if (command == "mouse") {
                int x, y;
                words >> x >> y;
                WINDOW_POINT p = window_point(x, y);
                push_motion(p.X, p.Y);
                sent(line);
            } else if (command == "click") {
                std::string button;
                int x, y;
                words >> button >> x >> y;
                WINDOW_POINT p = window_point(x, y);
                push_button(true, p.X, p.Y);
                std::this_thread::sleep_for(40ms);  // as long as a finger holds a button
                push_button(false, p.X, p.Y);
                sent(line);
            }
        }
        if (!settle()) return "the program did not come to wait for input at the end";
        return {};
    }

private:
    void sent(const std::string& line) {
        last_ = line;
        pending_ = true;
    }
    // Until a read at which the program waits has taken what was sent.
    bool settle() {
        const uint64_t before = taken_;
        for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
            uint64_t settled = window_.SETTLED_AT.load();
            if (settled != UINT64_MAX && (!pending_ || settled > before)) {
                taken_ = settled;
                pending_ = false;
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    WATCHED_WINDOW& window_;
    uint64_t taken_ = 0;
    bool pending_ = false;
    std::string last_;
};

// A window that replays a journal in front of a program reading keys.
class WindowReplay : public WindowJournal {
protected:
    void OPEN(const std::string& journal) {
        MACHINE_RESET();
        WINDOW_OPTIONS options;
        options.SPEED = 0;
        std::string error;
        options.REPLAY = READ_SCRIPT_TEXT(journal, "journal", error);
        ASSERT_TRUE(options.REPLAY) << error;
        window_ = MAKE_WINDOW_BACKEND(options, error);
        ASSERT_TRUE(window_) << error;
        SET_BACKEND(window_.get());
    }
    void TearDown() override {
        SET_BACKEND(nullptr);
        window_.reset();
        WindowJournal::TearDown();
    }
    std::unique_ptr<BACKEND> window_;
};

const std::string JOURNAL_AB = "journal velmoria " + std::string(JOURNAL_PROGRAM_VERSION) + "\nat 1\nkey a\nat 3\nkey b\n";

int run_program(const fs::path& dir, const std::string& options) {
    const std::string command = "cd '" + dir.string() + "' && '" VELMORIA_PROGRAM "' " + options + " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

TEST_F(WindowJournal, ASessionInTheWindowReplaysHeadlessToTheSameRun) {
    // The keyboard game of full_game.script up to the resumed game after the
    // load (setup, placement, attacks, a card trade, a save, a load), with
    // mouse moves and a click made meanwhile, and mouse moves while the map
    // screen is being built.
    std::string script = READ(VELMORIA_SOURCE_DIR "/tests/e2e/full_game.script");
    const std::size_t resumed = script.find("snap-text 29-resumed.txt\n");
    const std::size_t map_built = script.find("snap-text 03-initial-placement.txt\n");
    ASSERT_NE(resumed, std::string::npos);
    ASSERT_NE(map_built, std::string::npos);
    script.resize(resumed);
    script.insert(map_built, "mouse 10 10\nmouse 320 175\nwait\nclick left 600 300\nwait\n");
    const std::size_t setup_done = script.rfind("key y\n", map_built);
    ASSERT_NE(setup_done, std::string::npos);
    script.insert(setup_done + 6, "sleep 3\nmouse 200 100\nsleep 3\nmouse 201 102\nsleep 5\nmouse 400 300\n");

    const fs::path played = FRESH_DIR("played"), replayed = FRESH_DIR("replayed");
    fs::current_path(played);
    MACHINE_RESET();
    SET_FIXED_SEED(7);
    WINDOW_OPTIONS options;
    options.SPEED = 0;
    std::string error;
    auto window = MAKE_WINDOW_BACKEND(options, error);
    ASSERT_TRUE(window) << error;
    WATCHED_WINDOW watched(std::move(window));
    ASSERT_TRUE(TRACE_OPEN("trace.txt"));
    ASSERT_TRUE(JOURNAL_START("../window.journal", true, false, error)) << error;
    SET_BACKEND(&watched);

    std::string problem;
    std::thread player([&] {
        PLAYER_AT_THE_WINDOW at_the_window(watched);
        problem = at_the_window.PLAY(script);
        watched.STOP = true;
        push_motion(0, 0);  // wakes a program waiting for a key; the move is recorded like any other
    });
    try {
        START_UNITS();
        PROGRAM_BODY();
    } catch (const SESSION_OVER&) {
        EXPECT_TRUE(WRITE_TEXT_SNAPSHOT("final.txt"));
        EXPECT_TRUE(WRITE_PNG_SNAPSHOT("final.png"));
    } catch (const HALTED& h) {
        ADD_FAILURE() << "the program ended with code " << h.CODE;
    }
    player.join();
    JOURNAL_STOP();
    TRACE_CLOSE();
    SET_BACKEND(nullptr);
    fs::current_path(before);
    ASSERT_TRUE(problem.empty()) << problem;

    // The session went the way of the script.
    EXPECT_EQ(READ(played / "VELGAME.SAV").size(), 992u);
    EXPECT_NE(READ(played / "final.txt").find("(A)ttack  trade (C)ards"), std::string::npos) << READ(played / "final.txt");
    const std::string journal = READ(root / "window.journal");
    EXPECT_NE(journal.find("\npress left\n"), std::string::npos);
    EXPECT_NE(journal.find("\nmouse "), std::string::npos);

    EXPECT_EQ(run_program(replayed, "--headless --script ../window.journal --trace trace.txt --final-text final.txt "
                                    "--final-png final.png"),
              HEADLESS_SCRIPT_DONE)
        << READ(replayed / "err.txt");
    for (const char* file : {"trace.txt", "final.txt", "final.png", "VELGAME.SAV"}) {
        EXPECT_FALSE(READ(played / file).empty()) << file;
        EXPECT_TRUE(READ(played / file) == READ(replayed / file)) << file << " differs";
    }
}

TEST_F(WindowReplay, TheJournalPlaysThePlayersKeysAreIgnoredAndEnterHandsTheGameOver) {
    OPEN(JOURNAL_AB);
    push_text("x");  // the player's key during the replay does not reach the game
    push_key(SDL_SCANCODE_F11);  // the window's own keys work: a faster pace
    EXPECT_EQ(READKEY(), 'a');
    EXPECT_EQ(READKEY(), 'b');
    std::thread player([] {
        std::this_thread::sleep_for(100ms);
        push_key(SDL_SCANCODE_RETURN);  // play on
        std::this_thread::sleep_for(50ms);
        push_text("z");
    });
    EXPECT_EQ(READKEY(), 'z');  // the journal is used up, the game waited for the choice
    player.join();
    EXPECT_FALSE(MACHINE_KEY_WAITING());
}

TEST_F(WindowReplay, EscEndsTheProgramAndAJournalOfTheReplaySaysWhere) {
    OPEN(JOURNAL_AB);
    const fs::path journal = root / "again.journal";
    std::string error;
    ASSERT_TRUE(JOURNAL_START(journal.string(), true, false, error)) << error;
    EXPECT_EQ(READKEY(), 'a');
    std::thread player([] {
        std::this_thread::sleep_for(50ms);
        push_key(SDL_SCANCODE_ESCAPE);
    });
    try {
        READKEY();
        READKEY();
        ADD_FAILURE() << "Esc did not end the program";
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 0);
    }
    player.join();
    JOURNAL_STOP();
    const std::string again = READ(journal);
    EXPECT_NE(again.find("\nat 1\nkey a\nat 3\nkey b\nat 4\nclose\n"), std::string::npos) << again;
}

#endif
