// The window's title says whose turn it is, and for a moment a screenshot's
// name; the window keeps its minimum size and tells its state as it closes.
// All on SDL's offscreen video driver.
#include <gtest/gtest.h>

#ifdef VELMORIA_HAVE_SDL
#include <SDL.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "display/caption.h"
#include "game/world_data.h"
#include "platform/frontend/caption.h"
#include "platform/libraries/system.h"
#include "platform/machine/machine.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Each test opens its own backend through OPEN, which also installs it as the current one, so that
// SET_CAPTION and the turn captions reach a real SDL window. The tests then read the title back
// from SDL itself rather than from the program's own copy.
class WindowTitle : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads these variables when it starts up, so they have to be set before OPEN makes
        // the backend. The final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        MACHINE_RESET();
        SET_CAPTION(DEFAULT_CAPTION);
        // A test stuck in the window loop is ended by SIGALRM after 30 seconds; TearDown cancels
        // the alarm with alarm(0).
        alarm(30);
    }
    void TearDown() override {
        alarm(0);
        // The global pointer is taken away before the backend it points to is destroyed.
        // SET_BACKEND is given a raw pointer, and the fixture is the owner.
        SET_BACKEND(nullptr);
        backend.reset();
        SET_CAPTION(DEFAULT_CAPTION);
    }
    void OPEN(const WINDOW_OPTIONS& options, WINDOW_CLOSED closed = {}) {
        std::string error;
        backend = MAKE_WINDOW_BACKEND(options, error, std::move(closed));
        ASSERT_TRUE(backend) << error;
        SET_BACKEND(backend.get());
    }
    // The one window the backend has open.
    static SDL_Window* WINDOW() {
        for (Uint32 id = 1; id < 1000; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
        return nullptr;
    }
    static std::string TITLE() {
        SDL_Window* w = WINDOW();
        return w ? SDL_GetWindowTitle(w) : "(no window)";
    }

    std::unique_ptr<BACKEND> backend;
};

TEST_F(WindowTitle, SaysTheTurnThePlayerToMoveAndWhoYouAre) {
    OPEN(WINDOW_OPTIONS{});
    EXPECT_EQ(TITLE(), "Velmoria");
    GAME.NUM_PLAYERS = 4;
    GAME.TURN = 12;
    GAME.HUMAN_PLAYER = 1;
    GAME.SIMULATION_MODE = false;
    SHOW_TURN_CAPTION(3);
    EXPECT_EQ(TITLE(), "Velmoria \u2014 turn 12 \u2014 player 3 (light red) to move \u2014 you are player 1 (light cyan)");

    GAME.SIMULATION_MODE = true;
    GAME.HUMAN_PLAYER = 0;
    GAME.TURN = 13;
    SHOW_TURN_CAPTION(1);
    EXPECT_EQ(TITLE(), "Velmoria \u2014 turn 13 \u2014 player 1 (light cyan) to move \u2014 simulation");
    EXPECT_EQ(CURRENT_CAPTION(), TITLE());

    SHOW_PROGRAM_CAPTION();
    EXPECT_EQ(TITLE(), "Velmoria");
}

TEST_F(WindowTitle, AScreenshotIsConfirmedWithItsFileNameAfterTheCaption) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("velmoria-title-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path before = fs::current_path();
    fs::current_path(dir);
    OPEN(WINDOW_OPTIONS{});
    SET_CAPTION("Velmoria \u2014 turn 2");
    // A key press put into SDL's own queue reaches the backend by way of PUMP, as one from the
    // keyboard would.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    SDL_PushEvent(&e);
    backend->PUMP(false);
    // The screenshot is taken with the next frame, which a busy machine may show late.
    for (int i = 0; i < 100 && !fs::exists(dir / "velmoria-0001.png"); ++i) backend->DELAY(20);
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(dir / "velmoria-0001.png"));
    EXPECT_EQ(TITLE(), "Velmoria \u2014 turn 2 \u2014 screenshot saved as velmoria-0001.png");
    // The game's caption still goes on changing underneath.
    SET_CAPTION("Velmoria \u2014 turn 3");
    EXPECT_EQ(TITLE(), "Velmoria \u2014 turn 3 \u2014 screenshot saved as velmoria-0001.png");
    fs::remove_all(dir);
}

TEST_F(WindowTitle, TheWindowKeepsItsMinimumSizeAndTellsItsStateAsItCloses) {
    WINDOW_OPTIONS small;
    small.WIDTH = 100;
    small.HEIGHT = 80;
    small.SPEED = 3;
    // Stays empty until the closing callback runs, so the ASSERT on it proves that SHUTDOWN made
    // the call.
    std::optional<WINDOW_STATE> told;
    OPEN(small, [&](const WINDOW_STATE& s) { told = s; });
    int w = 0, h = 0;
    SDL_GetWindowSize(WINDOW(), &w, &h);
    // The 100 x 80 asked for is raised to the minimum in both directions.
    EXPECT_EQ(w, MIN_WINDOW_WIDTH);
    EXPECT_EQ(h, MIN_WINDOW_HEIGHT);
    EXPECT_EQ(TITLE(), "Velmoria (speed 3)");
    SDL_SetWindowSize(WINDOW(), 800, 600);
    SDL_PumpEvents();
    backend->PUMP(false);
    backend->SHUTDOWN(0);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->WIDTH, 800);
    EXPECT_EQ(told->HEIGHT, 600);
    EXPECT_TRUE(told->X.has_value());
    EXPECT_FALSE(told->FULLSCREEN);
    EXPECT_EQ(told->SPEED, 3);
}

// The window's title reaches a window manager only when the C library's
// character type is UTF-8 (SDL converts it for WM_NAME and _NET_WM_NAME through
// it): a program started in the "C" locale, as every program is, takes one.
TEST_F(WindowTitle, TheTitleIsTakenAsUtf8EvenWhenTheProgramStartsInTheCLocale) {
    std::setlocale(LC_CTYPE, "C");
    OPEN(WINDOW_OPTIONS{});
    EXPECT_STRCASEEQ(nl_langinfo(CODESET), "UTF-8");
    SET_CAPTION("Velmoria \u2014 turn 2");
    EXPECT_EQ(TITLE(), "Velmoria \u2014 turn 2");
    std::setlocale(LC_CTYPE, "C");
}

TEST(AsciiCaption, KeepsAsciiAndMakesDashesHyphensAndEveryOtherCharacterAQuestionMark) {
    EXPECT_EQ(ASCII_CAPTION("Velmoria \u2014 turn 2 \u2013 x"), "Velmoria - turn 2 - x");
    EXPECT_EQ(ASCII_CAPTION("caf\u00e9 \U0001F600!"), "caf? ?!");
    EXPECT_EQ(ASCII_CAPTION("cut \xE2\x80"), "cut ?");  // a character cut short at the end
    EXPECT_EQ(ASCII_CAPTION("\x80x"), "?x");
}

void PRESS_ALT_ENTER(BACKEND& backend) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    backend.PUMP(false);
    SDL_PumpEvents();
    backend.PUMP(false);
}

// Alt+Enter twice and out: the window is back at its size, which is what it
// remembers, never the display's; a size the display cannot hold shrinks to it.
TEST_F(WindowTitle, FullscreenAndBackLeavesTheWindowAtItsOwnSizeAndRemembersThat) {
    WINDOW_OPTIONS options;
    options.WIDTH = 800;
    options.HEIGHT = 600;
    std::optional<WINDOW_STATE> told;
    OPEN(options, [&](const WINDOW_STATE& s) { told = s; });
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    PRESS_ALT_ENTER(*backend);
    EXPECT_TRUE(SDL_GetWindowFlags(WINDOW()) & SDL_WINDOW_FULLSCREEN);
    PRESS_ALT_ENTER(*backend);
    EXPECT_FALSE(SDL_GetWindowFlags(WINDOW()) & SDL_WINDOW_FULLSCREEN);
    int w = 0, h = 0;
    SDL_GetWindowSize(WINDOW(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // A window left at the display's whole size out of fullscreen (X with no
    // window manager does that) is not remembered at it.
    SDL_SetWindowSize(WINDOW(), display.w, display.h);
    SDL_PumpEvents();
    backend->PUMP(false);
    backend->SHUTDOWN(0);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->WIDTH, 800);
    EXPECT_EQ(told->HEIGHT, 600);
    EXPECT_FALSE(told->FULLSCREEN);

    SET_BACKEND(nullptr);
    backend.reset();
    WINDOW_OPTIONS huge;
    huge.WIDTH = display.w * 2;
    huge.HEIGHT = display.h * 2;
    OPEN(huge);
    SDL_GetWindowSize(WINDOW(), &w, &h);
    EXPECT_LE(w, display.w);
    EXPECT_LE(h, display.h);
}

void PUSH_KEY(BACKEND& backend, SDL_Scancode scancode, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::strncpy(t.text.text, text, sizeof t.text.text - 1);
        SDL_PushEvent(&t);
    }
    backend.PUMP(false);
}

void PUSH_QUIT(BACKEND& backend) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    backend.PUMP(false);
}

// A close that would end a game asks first, on the window's own overlay: N
// plays on, Y closes (the program ends as by its own exit); the answer never
// reaches the game. A close that would end nothing closes at once.
TEST_F(WindowTitle, AClosingWindowAsksFirstWhenItWouldEndAGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WINDOW_OPTIONS options;
    options.ASK_BEFORE_CLOSING = [] { return true; };
    OPEN(options);
    SET_CAPTION("Velmoria \u2014 turn 2");
    PUSH_QUIT(*backend);
    EXPECT_EQ(TITLE(), "Velmoria \u2014 turn 2 \u2014 " + std::string(CLOSE_QUESTION));
    PUSH_KEY(*backend, SDL_SCANCODE_N, "n");
    EXPECT_EQ(TITLE(), "Velmoria \u2014 turn 2");
    EXPECT_FALSE(MACHINE_KEY_WAITING()) << "the answer is not the game's";
    PUSH_KEY(*backend, SDL_SCANCODE_A, "a");
    EXPECT_TRUE(MACHINE_KEY_WAITING()) << "the game hears its keys again";
    PUSH_QUIT(*backend);
    EXPECT_EXIT(PUSH_KEY(*backend, SDL_SCANCODE_Y, "y"), ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowTitle, AClosingWindowWithNothingToLoseClosesAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WINDOW_OPTIONS options;
    options.ASK_BEFORE_CLOSING = [] { return false; };
    OPEN(options);
    EXPECT_EXIT(PUSH_QUIT(*backend), ::testing::ExitedWithCode(0), "");
}

// F10: the window's settings page, over the picture, with keys the game never
// hears. Pace and scaling change at once; the comfort layer and its contrast
// are told as the window closes, for the next start.
TEST_F(WindowTitle, TheSettingsPageChangesPaceScalingAndTheComfortOptions) {
    WINDOW_OPTIONS options;
    options.WIDTH = 1280;
    options.HEIGHT = 1050;
    std::optional<WINDOW_STATE> told;
    OPEN(options, [&](const WINDOW_STATE& s) { told = s; });
    PUSH_KEY(*backend, SDL_SCANCODE_F10, nullptr);
    EXPECT_EQ(TITLE(), "Velmoria \u2014 settings (F10 goes back)");
    PUSH_KEY(*backend, SDL_SCANCODE_RETURN, nullptr);  // comfort off
    PUSH_KEY(*backend, SDL_SCANCODE_DOWN, nullptr);
    PUSH_KEY(*backend, SDL_SCANCODE_SPACE, " ");       // high contrast on
    PUSH_KEY(*backend, SDL_SCANCODE_DOWN, nullptr);
    PUSH_KEY(*backend, SDL_SCANCODE_RETURN, nullptr);  // the next pace
    PUSH_KEY(*backend, SDL_SCANCODE_DOWN, nullptr);
    PUSH_KEY(*backend, SDL_SCANCODE_RETURN, nullptr);  // sharp
    PUSH_KEY(*backend, SDL_SCANCODE_X, "x");
    EXPECT_FALSE(MACHINE_KEY_WAITING()) << "the page's keys are not the game's";
    PUSH_KEY(*backend, SDL_SCANCODE_F10, nullptr);
    EXPECT_EQ(TITLE().find("settings"), std::string::npos);
    PUSH_KEY(*backend, SDL_SCANCODE_A, "a");
    EXPECT_TRUE(MACHINE_KEY_WAITING());
    backend->SHUTDOWN(0);
    ASSERT_TRUE(told);
    EXPECT_FALSE(told->COMFORT);
    EXPECT_TRUE(told->HIGH_CONTRAST);
    EXPECT_TRUE(told->SHARP_SCALING);
    EXPECT_NE(told->SPEED, 1);
}

}  // namespace
#endif
