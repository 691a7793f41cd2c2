// The window backend: presents the machine in an SDL window, feeds it the
// keyboard and the mouse, plays its tone, and keeps real time in step with
// the machine's clock.
#include "platform/sdl/sdl_backend.h"

#ifndef VELMORIA_HAVE_SDL

std::unique_ptr<BACKEND> MAKE_WINDOW_BACKEND(const WINDOW_OPTIONS&, std::string& error, WINDOW_CLOSED) {
    error = "this build has no window support, SDL2 was not found when it was built";
    return nullptr;
}

#else

#include <SDL.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/frontend/journal.h"
#include "platform/frontend/script_player.h"
#include "platform/frontend/paced_backend.h"
#include "platform/sdl/window_keys.h"
#include "platform/sdl/window_sound.h"
#include "platform/frontend/caption.h"
#include "platform/machine/snapshot.h"
#include "platform/libraries/system.h"

namespace {

constexpr int64_t EVENT_CHECK_US = 10'000;     // how often long work looks at the window's events
constexpr int64_t IDLE_POLL_REST_US = 20'000;  // the rest of an empty poll while the program idles
constexpr int64_t SYSTEM_CURSOR_RETURN_US = 300'000;
// How long the title confirms a screenshot.
constexpr int64_t SCREENSHOT_NOTE_US = 4'000'000;
constexpr int AUDIO_RATE = 44'100;
constexpr int16_t TONE_AMPLITUDE = 5'000;
// A replay lets each answer to a question be seen coming: the screen that asks
// stays this long (divided by the speed) before the program takes the keys.
constexpr int64_t REPLAY_ANSWER_US = 150'000;
// Inputs that arrive while the program works wait for its next input read;
// beyond this many the oldest keystrokes would have been lost in the BIOS anyway.
constexpr std::size_t PENDING_MOST = 64;

int64_t now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// OpenGL drawn on the processor (llvmpipe, softpipe: a desktop without a
// graphics card, or Xvfb) costs several times what SDL's own software
// renderer needs for the same frames, mostly in idle frames of a blinking
// cursor.
bool drawn_on_processor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GET_STRING = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GET_STRING>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    const char* name = reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME));
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer"));
}

SDL_Renderer* make_renderer(SDL_Window* window) {
    const char* chosen = std::getenv("SDL_RENDER_DRIVER");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer && !(chosen && *chosen) && drawn_on_processor(renderer)) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

// The window's title is UTF-8, and X's window managers take it through the
// C library's character type: in the "C" locale every program starts in, SDL
// can neither convert the title for WM_NAME nor set _NET_WM_NAME, and a title
// with a dash in it comes out as mojibake or not at all. So the character type
// becomes the user's where that is UTF-8, else C.UTF-8; a locale of another
// coding is not taken (it would change how file names are upper-cased), and
// where no UTF-8 locale exists the title keeps to ASCII. False in that case.
bool TAKE_UTF8_CHARACTER_TYPE() {
    const auto utf8 = [] {
        const char* codeset = nl_langinfo(CODESET);
        return codeset && (SDL_strcasecmp(codeset, "UTF-8") == 0 || SDL_strcasecmp(codeset, "utf8") == 0);
    };
    if (std::setlocale(LC_CTYPE, "") && utf8()) return true;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && utf8()) return true;
    std::setlocale(LC_CTYPE, "C");
    return false;
}

// Everything besides the machine's picture that decides what a frame shows.
// An input that arrived from the window while the program was not reading
// input: given to the machine at the program's next input read.
struct PENDING_INPUT {
    bool IS_KEY = false;
    KEY_CODE KEY{0, 0};
    int16_t X = 0, Y = 0;
    bool LEFT = false, RIGHT = false;
};

class WINDOW_BACKEND final : public PACED_BACKEND {
public:
    bool OPEN(const WINDOW_OPTIONS& options, std::string& error, WINDOW_CLOSED closed);
    ~WINDOW_BACKEND() override { CLOSE(); }

    void PUMP(bool wait) override;
    void TONE_CHANGED() override;
    void SHUTDOWN(int) override;
    void CAPTION_CHANGED() override { UPDATE_TITLE(); }

private:
    // The window's side of the pace. A closed window ends the program at its
    // next input read, not in a pause: a journal names the read at which the
    // session ended, and a replay ends at the same one.
    int64_t NOW_US() const override { return now_us(); }
    bool SHOWING() const override { return open_ && !closing_; }
    bool LOOK_ROUND() override;
    void REST(int64_t us) override;
    bool TAKE_INPUT() override;
    bool MOVES_WAITING() const override { return !pending_.empty(); }
    void BETWEEN_WAITS(int64_t now) override;
    void PRESENT(int64_t now) override;
    void PRESENT_IF_DUE(int64_t now) override;

    void CLOSE();
    // Events
    bool HANDLE(const SDL_Event& event);  // true when it brought the machine input
    bool DRAIN_EVENTS();
    void RUN_COMMAND(WINDOW_COMMAND command);
    void REQUEST_CLOSE();
    void SET_CLOSE_QUESTION(bool asking);
    void SHOW_SETTINGS(bool shown);
    void SETTINGS_KEY(SDL_Scancode scancode);
    std::vector<std::string> SETTINGS_LINES() const;
    void HALT_IF_CLOSING();
    void SET_MOUSE(int window_x, int window_y);
    void GIVE_KEY(KEY_CODE key);
    void GIVE_MOUSE(int16_t x, int16_t y, bool left, bool right);
    bool GIVE_PENDING();
    bool REPLAY_PUMP(bool wait);
    void END_REPLAY();
    // Frames
    void BUILD_PICTURE(const OVERLAY_STATE& overlay, const VIEW_RECT& view);
    SDL_Texture* TARGET_TEXTURE(SDL_Texture*& texture, WINDOW_SIZE& size, WINDOW_SIZE wanted, SDL_ScaleMode mode);
    bool MAKE_TEXTURES();
    void SAVE_SCREENSHOT(const SDL_Rect& view);
    void UPDATE_SYSTEM_CURSOR(bool pointer_shown, int64_t now);
    void UPDATE_TITLE();
    void NOTE_WINDOWED_GEOMETRY();
    static void AUDIO_CALLBACK(void* self, Uint8* stream, int bytes);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screen_texture_ = nullptr;
    // The screen enlarged by whole factors, and then scaled to the view: kept
    // between frames, so that a frame in which only the cursor blinks costs a
    // copy. Both null where the renderer cannot draw into textures.
    SDL_Texture* prescaled_ = nullptr;
    WINDOW_SIZE prescaled_size_;
    SDL_Texture* picture_ = nullptr;
    WINDOW_SIZE picture_size_;
    bool picture_valid_ = false;
    bool targets_supported_ = false;
    bool open_ = false;

    SDL_AudioDeviceID audio_ = 0;
    int audio_rate_ = AUDIO_RATE;
    std::atomic<uint16_t> tone_hz_{0};
    SQUARE_WAVE wave_;  // used by the audio thread only

    bool system_cursor_shown_ = true;
    int64_t pointer_last_shown_us_ = 0;
    bool screenshot_pending_ = false;

    int64_t last_events_us_ = 0;

    bool mouse_left_ = false, mouse_right_ = false;
    bool closing_ = false;

    // The machine takes input only at its input reads, so that a journal can
    // say at which read each input arrived and a replay gives it at the same one.
    bool in_read_ = false;
    std::vector<PENDING_INPUT> pending_;

    std::shared_ptr<SCRIPT_PLAYER> replay_;  // null once the replay is over or handed over
    bool replay_over_ = false;               // used up: waiting for the player's choice
    WINDOW_CLOSED closed_;
    WINDOW_STATE windowed_;            // the last size and place out of fullscreen
    std::function<bool()> ask_before_closing_;
    bool asking_close_ = false;        // the close question is on the window
    bool answer_text_ = false;         // the text of the key that answered it is still to come
    // The settings page (F10): whether it is up, its marked line, and its choices.
    bool settings_page_ = false;
    int page_line_ = 0;
    bool comfort_ = true, high_contrast_ = false, sharp_ = false;
    bool comfort_at_start_ = true, high_contrast_at_start_ = false;
    std::string screenshot_note_;      // shown in the title until screenshot_note_until_us_
    bool utf8_titles_ = true;          // false: the title keeps to ASCII
    int64_t screenshot_note_until_us_ = 0;
};

bool WINDOW_BACKEND::OPEN(const WINDOW_OPTIONS& options, std::string& error, WINDOW_CLOSED closed) {
    closed_ = std::move(closed);
    ask_before_closing_ = options.ASK_BEFORE_CLOSING;
    comfort_ = comfort_at_start_ = options.COMFORT;
    high_contrast_ = high_contrast_at_start_ = options.HIGH_CONTRAST;
    sharp_ = options.SHARP_SCALING;
    utf8_titles_ = TAKE_UTF8_CHARACTER_TYPE();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    bool chosen_by_user = requested && *requested;
#ifdef __linux__
    // Left to itself SDL tries every driver it has, lets those that find no
    // display complain on the terminal, and ends on one that shows nothing.
    if (!chosen_by_user) {
        std::string drivers;
        if (std::getenv("DISPLAY")) drivers += "x11,";
        if (std::getenv("WAYLAND_DISPLAY")) drivers += "wayland,";
        drivers += "kmsdrm";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = chosen_by_user ? SDL_GetError() : "no display found";
        SDL_Quit();
        return false;
    }
    open_ = true;

    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    WINDOW_SIZE size = INITIAL_WINDOW_SIZE(usable.w, usable.h);
    if (options.WIDTH && options.HEIGHT) {
        // A remembered size larger than the desktop (a desktop since made
        // smaller) would run off the screen: it shrinks to the desktop.
        size = {std::min(*options.WIDTH, usable.w), std::min(*options.HEIGHT, usable.h)};
    }
    size.W = std::max(size.W, MIN_WINDOW_WIDTH);
    size.H = std::max(size.H, MIN_WINDOW_HEIGHT);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.FULLSCREEN) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A remembered place is taken only while it still lies on a display, so that
    // a window last shown on a monitor since unplugged does not open out of sight.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options.X && options.Y) {
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect bounds;
            SDL_Point corner{*options.X, *options.Y};
            if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
                x = *options.X;
                y = *options.Y;
            }
        }
    }
    window_ = SDL_CreateWindow(CURRENT_CAPTION().c_str(), x, y, size.W, size.H, flags);
    if (!window_) {
        error = SDL_GetError();
        CLOSE();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    windowed_ = {size.W, size.H, std::nullopt, std::nullopt, false, options.SPEED};
    if (!options.FULLSCREEN) NOTE_WINDOWED_GEOMETRY();
    renderer_ = make_renderer(window_);
    if (!renderer_) {
        error = SDL_GetError();
        CLOSE();
        return false;
    }
    SDL_RendererInfo info;
    targets_supported_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    if (!MAKE_TEXTURES()) {
        error = SDL_GetError();
        CLOSE();
        return false;
    }
    SDL_StartTextInput();

    // The game runs silent where there is no sound device. Without a sound
    // card only a sound server can play, and the ALSA library would fill the
    // terminal with its complaints.
    const char* audio_driver = std::getenv("SDL_AUDIODRIVER");
    if (!(audio_driver && *audio_driver) && ::access("/dev/snd", F_OK) != 0)
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = AUDIO_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = AUDIO_CALLBACK;
        want.userdata = this;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audio_ != 0) audio_rate_ = have.freq;
    }

    replay_ = options.REPLAY;
    int64_t now = now_us();
    START_PACE(options.SPEED, now);
    last_events_us_ = now;
    UPDATE_TITLE();
    PRESENT(now);
    return true;
}

void WINDOW_BACKEND::SHUTDOWN(int) {
    if (open_ && closed_) {
        if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) NOTE_WINDOWED_GEOMETRY();
        WINDOW_STATE state = windowed_;
        state.FULLSCREEN = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        state.SPEED = SPEED();
        state.COMFORT = comfort_;
        state.HIGH_CONTRAST = high_contrast_;
        state.SHARP_SCALING = sharp_;
        closed_(state);
    }
    CLOSE();
}

// Remembered while the window is out of fullscreen: a fullscreen window's size
// is the desktop's, which is not the size to come back to.
void WINDOW_BACKEND::NOTE_WINDOWED_GEOMETRY() {
    if (!window_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Without a window manager, X leaves a window that comes out of fullscreen
    // at the whole display's size for a moment (or for good): that is the
    // fullscreen size, never one to open at again.
    SDL_Rect display;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index >= 0 && SDL_GetDisplayBounds(index, &display) == 0 && w >= display.w && h >= display.h) return;
    windowed_.WIDTH = w;
    windowed_.HEIGHT = h;
    // The place of the window's frame, which is what a window manager places
    // a new window by: the inner corner would bring the window down by its
    // title bar on every start.
    int x = 0, y = 0, top = 0, left = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    windowed_.X = x - left;
    windowed_.Y = y - top;
}

void WINDOW_BACKEND::CLOSE() {
    if (!open_) return;
    open_ = false;
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (picture_) SDL_DestroyTexture(picture_);
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (screen_texture_) SDL_DestroyTexture(screen_texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    picture_ = prescaled_ = screen_texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

bool WINDOW_BACKEND::MAKE_TEXTURES() {
    if (picture_) SDL_DestroyTexture(picture_);
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (screen_texture_) SDL_DestroyTexture(screen_texture_);
    picture_ = prescaled_ = nullptr;
    picture_size_ = prescaled_size_ = {};
    picture_valid_ = false;
    screen_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!screen_texture_) return false;
    SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeNearest);
    FORCE_PRESENT();
    return true;
}

// --- Input

void WINDOW_BACKEND::PUMP(bool wait) {
    HALT_IF_CLOSING();
    if (!open_) return;
    struct READING {
        bool& FLAG;
        explicit READING(bool& flag) : FLAG(flag) { FLAG = true; }
        ~READING() { FLAG = false; }
    } reading(in_read_);
    NOTE_INPUT_TAKEN();
    if (replay_ && REPLAY_PUMP(wait)) return;
    if (!wait) {
        // A polling loop keeps the machine's pace like any other work.
        bool input = POLL();
        // A poll that finds nothing lets the process rest a millisecond, so a
        // program that polls without pause does not keep a core busy. Once it
        // counts as waiting for input (a prompt, a wait for a click) it rests
        // longer: any event still ends the rest at once, and a frame that is due
        // is not held up.
        if (!input) {
            int64_t rest_us = 1000;
            if (MACHINE.EMPTY_POLLS >= IDLE_POLLS) {
                int64_t now = now_us();
                rest_us = IDLE_POLL_REST_US;
                if (NEEDS_PRESENT(now)) rest_us = std::clamp<int64_t>(UNTIL_FRAME_US(now), 1000, rest_us);
            }
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>(rest_us / 1000))) DRAIN_EVENTS();
        }
        HALT_IF_CLOSING();
        return;
    }

    bool input = BEGIN_INPUT_WAIT();
    while (!input && !closing_) {
        int64_t now = now_us();
        PRESENT_IF_DUE(now);
        SDL_Event event;
        int timeout_ms = static_cast<int>((INPUT_REST_US(now) + 999) / 1000);
        if (SDL_WaitEventTimeout(&event, std::max(timeout_ms, 1))) {
            input = HANDLE(event);
            input = DRAIN_EVENTS() || input;
        }
    }
    RESTART_PACE();
    HALT_IF_CLOSING();
}

bool WINDOW_BACKEND::TAKE_INPUT() {
    bool input = GIVE_PENDING();
    return DRAIN_EVENTS() || input;
}

bool WINDOW_BACKEND::DRAIN_EVENTS() {
    bool input = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) input = HANDLE(event) || input;
    last_events_us_ = now_us();
    return input;
}

// While the pace waits the window's events are taken (keys typed meanwhile
// are buffered, as by the PC's keyboard interrupt).
bool WINDOW_BACKEND::LOOK_ROUND() {
    DRAIN_EVENTS();
    return !closing_;
}

void WINDOW_BACKEND::REST(int64_t us) {
    if (us >= 1000) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(us / 1000))) HANDLE(event);
    } else if (us > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
    }
}

bool WINDOW_BACKEND::HANDLE(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // A close asked for again while the question is up closes.
        if (!asking_close_ && !replay_ && ask_before_closing_ && ask_before_closing_()) {
            SET_CLOSE_QUESTION(true);
            return false;
        }
        REQUEST_CLOSE();
        return true;
    case SDL_KEYDOWN: {
        SDL_Scancode scancode = event.key.keysym.scancode;
        uint16_t modifiers = event.key.keysym.mod;
        WINDOW_COMMAND command = WINDOW_COMMAND_FOR(scancode, modifiers);
        if (settings_page_ && command != WINDOW_COMMAND::SETTINGS) {
            if (!event.key.repeat || scancode == SDL_SCANCODE_UP || scancode == SDL_SCANCODE_DOWN) SETTINGS_KEY(scancode);
            return false;
        }
        if (asking_close_) {
            // The answer is the window's: the game hears nothing of it.
            if (event.key.repeat) return false;
            if (scancode == SDL_SCANCODE_Y) {
                SET_CLOSE_QUESTION(false);
                REQUEST_CLOSE();
                return true;
            }
            if (scancode == SDL_SCANCODE_N || scancode == SDL_SCANCODE_ESCAPE) {
                SET_CLOSE_QUESTION(false);
                answer_text_ = scancode == SDL_SCANCODE_N;  // its "n" follows as text
            }
            return false;
        }
        if (command != WINDOW_COMMAND::NONE) {
            if (!event.key.repeat) RUN_COMMAND(command);
            return false;
        }
        if (replay_) {
            // While a replay runs the game hears only the journal: Enter hands
            // the game over to the player, Esc ends the program.
            if (event.key.repeat || (modifiers & (KMOD_ALT | KMOD_CTRL | KMOD_SHIFT))) return false;
            if (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) END_REPLAY();
            else if (scancode == SDL_SCANCODE_ESCAPE) REQUEST_CLOSE();
            return false;
        }
        if (auto key = DOS_KEY_FOR(scancode, modifiers)) {
            GIVE_KEY(*key);
            return true;
        }
        return false;
    }
    case SDL_TEXTINPUT: {
        if (settings_page_) return false;
        if (answer_text_) {
            answer_text_ = false;
            if (event.text.text[0] == 'n' || event.text.text[0] == 'N') return false;
        }
        if (replay_ || asking_close_) return false;
        bool any = false;
        for (const KEY_CODE& key : DOS_KEYS_FOR_TEXT(event.text.text)) {
            GIVE_KEY(key);
            any = true;
        }
        return any;
    }
    case SDL_MOUSEMOTION:
        if (replay_) return false;
        SET_MOUSE(event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (replay_ || asking_close_ || settings_page_) return false;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT) mouse_left_ = down;
        else if (event.button.button == SDL_BUTTON_RIGHT) mouse_right_ = down;
        else return false;
        NOTE_INPUT();
        SET_MOUSE(event.button.x, event.button.y);
        return true;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (mouse_left_ || mouse_right_) && !replay_) {
            // A button released outside the window is never reported.
            mouse_left_ = mouse_right_ = false;
            GIVE_MOUSE(pointer_x_, pointer_y_, false, false);
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            NOTE_WINDOWED_GEOMETRY();
        FORCE_PRESENT();  // exposed, resized, restored: show the frame again
        return false;
    case SDL_RENDER_DEVICE_RESET:
        MAKE_TEXTURES();
        return false;
    case SDL_RENDER_TARGETS_RESET:
        picture_valid_ = false;
        FORCE_PRESENT();
        return false;
    default:
        return false;
    }
}

void WINDOW_BACKEND::SET_MOUSE(int window_x, int window_y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // In the renderer's pixels, which the view is laid out in (more than the
    // window's points on a display of high density).
    int out_w = w, out_h = h;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (w > 0 && h > 0) {
        window_x = static_cast<int>(int64_t{window_x} * out_w / w);
        window_y = static_cast<int>(int64_t{window_y} * out_h / h);
    }
    SCREEN_POINT p = WINDOW_TO_SCREEN(window_x, window_y, out_w, out_h, sharp_);
    GIVE_MOUSE(p.X, p.Y, mouse_left_, mouse_right_);
}

void WINDOW_BACKEND::GIVE_KEY(KEY_CODE key) {
    if (in_read_) {
        MACHINE_PUSH_KEY(key.CHARACTER, key.SCAN);
        return;
    }
    if (pending_.size() < PENDING_MOST) pending_.push_back({true, key});
}

void WINDOW_BACKEND::GIVE_MOUSE(int16_t x, int16_t y, bool left, bool right) {
    pointer_x_ = x;
    pointer_y_ = y;
    if (in_read_) {
        MACHINE_SET_MOUSE(x, y, left, right);
        return;
    }
    // Moves in a row come to the same as the last of them; a button change is kept.
    PENDING_INPUT move{false, {0, 0}, x, y, left, right};
    if (!pending_.empty() && !pending_.back().IS_KEY && pending_.back().LEFT == left && pending_.back().RIGHT == right)
        pending_.back() = move;
    else if (pending_.size() < PENDING_MOST)
        pending_.push_back(move);
}

// At an input read: what arrived while the program worked, in the order it came.
bool WINDOW_BACKEND::GIVE_PENDING() {
    if (pending_.empty()) return false;
    for (const PENDING_INPUT& in : pending_) {
        if (in.IS_KEY) MACHINE_PUSH_KEY(in.KEY.CHARACTER, in.KEY.SCAN);
        else MACHINE_SET_MOUSE(in.X, in.Y, in.LEFT, in.RIGHT);
    }
    pending_.clear();
    return true;
}

// An input read while a replay runs: the journal gives the input. True when
// the read is done; false when the game is the player's from here on.
bool WINDOW_BACKEND::REPLAY_PUMP(bool wait) {
    if (!replay_over_) {
        if (!wait) KEEP_PACE();
        DRAIN_EVENTS();
        HALT_IF_CLOSING();
        if (!replay_) return false;  // the player took over meanwhile
        const uint8_t tail = MACHINE.KEY_TAIL;
        bool used_up = replay_->PLAY(wait);
        if (wait && MACHINE.KEY_TAIL != tail && SPEED() > 0) {
            // The question stays on the screen a moment before the program
            // takes its recorded answer.
            SERVICE_UNTIL(now_us() + REPLAY_ANSWER_US / SPEED());
            HALT_IF_CLOSING();
        }
        PRESENT_IF_DUE(now_us());
        if (wait) RESTART_PACE();
        if (!used_up) return true;
        replay_over_ = true;
        UPDATE_TITLE();
    }
    // The journal is used up and the program waits for input: the game stays
    // as it is until the player chooses to play on (Enter) or to stop (Esc).
    while (replay_ && !closing_) {
        int64_t now = now_us();
        PRESENT_IF_DUE(now);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(FRAME_US / 1000))) {
            HANDLE(event);
            DRAIN_EVENTS();
        }
    }
    HALT_IF_CLOSING();
    RESTART_PACE();
    return false;
}

void WINDOW_BACKEND::END_REPLAY() {
    replay_.reset();
    replay_over_ = false;
    UPDATE_TITLE();
}

void WINDOW_BACKEND::RUN_COMMAND(WINDOW_COMMAND command) {
    switch (command) {
    case WINDOW_COMMAND::TOGGLE_FULLSCREEN: {
        bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        if (!fullscreen) NOTE_WINDOWED_GEOMETRY();
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (fullscreen) {
            // Back at the size and place it had: X without a window manager
            // leaves it at the display's size, the picture cut off.
            SDL_SetWindowSize(window_, windowed_.WIDTH, windowed_.HEIGHT);
            if (windowed_.X && windowed_.Y) SDL_SetWindowPosition(window_, *windowed_.X, *windowed_.Y);
        }
        picture_valid_ = false;
        FORCE_PRESENT();
        break;
    }
    case WINDOW_COMMAND::SCREENSHOT:
        screenshot_pending_ = true;
        FORCE_PRESENT();
        break;
    case WINDOW_COMMAND::NEXT_PACE:
        NEXT_PACE();
        UPDATE_TITLE();
        break;
    case WINDOW_COMMAND::SETTINGS:
        SHOW_SETTINGS(!settings_page_);
        break;
    case WINDOW_COMMAND::NONE:
        break;
    }
}

// --- The settings page: the window's own, over the picture; the game goes on
// underneath and hears none of its keys.

void WINDOW_BACKEND::SHOW_SETTINGS(bool shown) {
    settings_page_ = shown;
    picture_valid_ = false;
    FORCE_PRESENT();
    UPDATE_TITLE();
}

std::vector<std::string> WINDOW_BACKEND::SETTINGS_LINES() const {
    const auto on = [](bool b) { return std::string(b ? "on" : "off"); };
    const auto later = [&](bool now, bool at_start) {
        return now == at_start ? std::string() : std::string(" (from the next start)");
    };
    const std::string pace = SPEED() == 0   ? "unthrottled"
                             : SPEED() == 1 ? "a machine of 1990"
                                            : std::to_string(SPEED()) + " times faster";
    return {
        "Velmoria settings",
        "",
        "Comfort layer: " + on(comfort_) + later(comfort_, comfort_at_start_),
        "High contrast: " + on(high_contrast_) + later(high_contrast_, high_contrast_at_start_),
        "Pace: " + pace,
        std::string("Scaling: ") + (sharp_ ? "sharp, whole multiples only" : "smooth, as a monitor of 1990"),
        "",
        "Up, Down: choose   Enter, Space: change   F10, Esc: back",
    };
}

void WINDOW_BACKEND::SETTINGS_KEY(SDL_Scancode scancode) {
    constexpr int FIRST = 2, LAST = 5;  // the lines that can be changed
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
        SHOW_SETTINGS(false);
        return;
    case SDL_SCANCODE_UP:
        page_line_ = std::max(0, page_line_ - 1);
        break;
    case SDL_SCANCODE_DOWN:
        page_line_ = std::min(LAST - FIRST, page_line_ + 1);
        break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_SPACE:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
        switch (page_line_ + FIRST) {
        case 2: comfort_ = !comfort_; break;
        case 3: high_contrast_ = !high_contrast_; break;
        case 4: NEXT_PACE(); break;
        case 5: sharp_ = !sharp_; break;
        default: break;
        }
        break;
    default:
        return;
    }
    SHOW_SETTINGS(true);
}

void WINDOW_BACKEND::SET_CLOSE_QUESTION(bool asking) {
    asking_close_ = asking;
    picture_valid_ = false;
    FORCE_PRESENT();
    UPDATE_TITLE();
}

void WINDOW_BACKEND::REQUEST_CLOSE() {
    if (closing_) return;
    closing_ = true;
    // The window goes at once; the program ends at its next read of input.
    SDL_HideWindow(window_);
    tone_hz_ = 0;
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, 1);
}

// Closing the window ends the program as its own exit would, with the exit
// chain and code 0. A handler of the chain that waits for a key (the fatal
// error screen's "press space") ends up here again and ends the run instead
// of waiting for a window that is gone.
void WINDOW_BACKEND::HALT_IF_CLOSING() {
    if (!closing_) return;
    JOURNAL_NOTE_CLOSE();
    if (EXIT_CHAIN_RUNNING()) CUT_EXIT_CHAIN();
    HALT(0);
}

// --- Pace

// Long work that keeps pace with real time still looks at the window now and then.
void WINDOW_BACKEND::BETWEEN_WAITS(int64_t now) {
    if (now - last_events_us_ < EVENT_CHECK_US) return;
    DRAIN_EVENTS();
    PRESENT_IF_DUE(now);
}

// --- Frames

void WINDOW_BACKEND::PRESENT_IF_DUE(int64_t now) {
    if (!screenshot_note_.empty() && now >= screenshot_note_until_us_) {
        screenshot_note_.clear();
        UPDATE_TITLE();
    }
    PACED_BACKEND::PRESENT_IF_DUE(now);
    UPDATE_SYSTEM_CURSOR(presented_overlay_.POINTER, now);
}

void WINDOW_BACKEND::PRESENT(int64_t now) {
    OVERLAY_STATE overlay = OVERLAY(now);
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    VIEW_RECT view = FIT_VIEW(out_w, out_h, sharp_);
    bool picture_changed = !picture_valid_ || MACHINE.FRAME_SERIAL != presented_serial_ ||
                           overlay.POINTER != presented_overlay_.POINTER ||
                           overlay.POINTER_X != presented_overlay_.POINTER_X ||
                           overlay.POINTER_Y != presented_overlay_.POINTER_Y || overlay.HOLD != presented_overlay_.HOLD ||
                           view.W != picture_size_.W || view.H != picture_size_.H;
    if (picture_changed && view.W > 0) BUILD_PICTURE(overlay, view);

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (view.W > 0) {
        SDL_Rect dst{view.X, view.Y, view.W, view.H};
        SDL_RenderCopy(renderer_, picture_ ? picture_ : screen_texture_, nullptr, &dst);
        CURSOR_BAR bar = TEXT_CURSOR_BAR(MACHINE);
        if (overlay.CURSOR_LIT && bar.SHOWN) {
            VIEW_RECT r = SCREEN_RECT_IN_VIEW(bar.RECT, view);
            SDL_Rect rect{r.X, r.Y, r.W, r.H};
            SDL_SetRenderDrawColor(renderer_, bar.RGB >> 16 & 0xFF, bar.RGB >> 8 & 0xFF, bar.RGB & 0xFF, 255);
            SDL_RenderFillRect(renderer_, &rect);
        }
        if (screenshot_pending_) SAVE_SCREENSHOT(dst);
    }
    screenshot_pending_ = false;
    SDL_RenderPresent(renderer_);
    NOTE_PRESENTED(overlay, now);
}

// The machine's picture with the pointer (and a message line held for
// reading), enlarged sharply to the view.
void WINDOW_BACKEND::BUILD_PICTURE(const OVERLAY_STATE& overlay, const VIEW_RECT& view) {
    // The text cursor is drawn over the view, sharp at any size.
    COMPOSE_FRAME(overlay, false);
    if (asking_close_) DRAW_BANNER(shown_, CLOSE_QUESTION);
    else if (settings_page_) DRAW_PAGE(shown_, SETTINGS_LINES(), page_line_ + 2);
    SDL_UpdateTexture(screen_texture_, nullptr, shown_.data(), SCREEN_WIDTH * 4);

    picture_valid_ = true;
    if (!targets_supported_) return;  // the screen texture is scaled straight to the view
    SDL_Texture* prescaled = TARGET_TEXTURE(prescaled_, prescaled_size_, PRESCALE_SIZE(view), SDL_ScaleModeLinear);
    SDL_Texture* picture = TARGET_TEXTURE(picture_, picture_size_, {view.W, view.H}, SDL_ScaleModeNearest);
    if (prescaled && picture && SDL_SetRenderTarget(renderer_, prescaled) == 0) {
        SDL_RenderCopy(renderer_, screen_texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, picture);
        SDL_RenderCopy(renderer_, prescaled, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
    } else {
        // No texture to draw into after all: fall back on plain scaling.
        SDL_SetRenderTarget(renderer_, nullptr);
        targets_supported_ = false;
        if (picture_) SDL_DestroyTexture(picture_);
        picture_ = nullptr;
    }
}

SDL_Texture* WINDOW_BACKEND::TARGET_TEXTURE(SDL_Texture*& texture, WINDOW_SIZE& size, WINDOW_SIZE wanted,
                                            SDL_ScaleMode mode) {
    if (texture && size.W == wanted.W && size.H == wanted.H) return texture;
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, wanted.W, wanted.H);
    if (texture) SDL_SetTextureScaleMode(texture, mode);
    size = texture ? wanted : WINDOW_SIZE{};
    return texture;
}

void WINDOW_BACKEND::SAVE_SCREENSHOT(const SDL_Rect& view) {
    std::vector<uint32_t> pixels(static_cast<std::size_t>(view.w) * view.h);
    if (SDL_RenderReadPixels(renderer_, &view, SDL_PIXELFORMAT_RGB888, pixels.data(), view.w * 4) != 0) {
        std::fprintf(stderr, "velmoria: cannot read the window for a screenshot (%s)\n", SDL_GetError());
        return;
    }
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    std::string path = RESERVE_SCREENSHOT_NAME(".");
    if (path.empty() || !WRITE_PNG(path, pixels, view.w, view.h)) {
        std::fprintf(stderr, "velmoria: cannot write a screenshot in the current directory\n");
        return;
    }
    std::printf("velmoria: screenshot saved as %s\n", path.c_str() + 2);
    std::fflush(stdout);
    screenshot_note_ = "screenshot saved as " + path.substr(2);
    screenshot_note_until_us_ = now_us() + SCREENSHOT_NOTE_US;
    UPDATE_TITLE();
}

// The system's arrow gives way to the game's pointer while the game shows it,
// and comes back only once the game has kept its pointer hidden for a moment,
// so that the short hides around every drawing do not make it flicker.
void WINDOW_BACKEND::UPDATE_SYSTEM_CURSOR(bool pointer_shown, int64_t now) {
    if (pointer_shown) pointer_last_shown_us_ = now;
    bool want = !pointer_shown && now - pointer_last_shown_us_ >= SYSTEM_CURSOR_RETURN_US;
    if (want != system_cursor_shown_) {
        SDL_ShowCursor(want ? SDL_ENABLE : SDL_DISABLE);
        system_cursor_shown_ = want;
    }
}

// The game's caption, the pace when it is not the normal one, and for a moment
// the name of a screenshot just saved.
void WINDOW_BACKEND::UPDATE_TITLE() {
    if (!window_) return;
    std::string title = CURRENT_CAPTION();
    if (SPEED() == 0) title += " (unthrottled)";
    else if (SPEED() != 1) title += " (speed " + std::to_string(SPEED()) + ")";
    if (replay_over_) title += " \u2014 replay over: Enter plays on, Esc stops";
    else if (replay_) title += " \u2014 replay: Enter takes over, Esc stops";
    if (!screenshot_note_.empty()) title += " \u2014 " + screenshot_note_;
    if (asking_close_) title += " \u2014 " + std::string(CLOSE_QUESTION);
    else if (settings_page_) title += " \u2014 settings (F10 goes back)";
    if (!utf8_titles_) title = ASCII_CAPTION(title);
    SDL_SetWindowTitle(window_, title.c_str());
}

// --- Sound

void WINDOW_BACKEND::TONE_CHANGED() {
    if (!open_ || closing_) return;
    uint16_t hz = MACHINE.TONE_HZ;
    tone_hz_ = hz;
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, hz == 0 ? 1 : 0);
}

void WINDOW_BACKEND::AUDIO_CALLBACK(void* self, Uint8* stream, int bytes) {
    auto* backend = static_cast<WINDOW_BACKEND*>(self);
    FILL_SQUARE_WAVE(backend->wave_, reinterpret_cast<int16_t*>(stream), bytes / 2, backend->audio_rate_,
                     backend->tone_hz_.load(), TONE_AMPLITUDE);
}

}  // namespace

std::unique_ptr<BACKEND> MAKE_WINDOW_BACKEND(const WINDOW_OPTIONS& options, std::string& error,
                                             WINDOW_CLOSED closed) {
    auto backend = std::make_unique<WINDOW_BACKEND>();
    if (!backend->OPEN(options, error, std::move(closed))) return nullptr;
    return backend;
}

#endif
