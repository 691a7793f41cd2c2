// The window backend: presents the machine in an SDL window, feeds it the
// keyboard and the mouse, plays its tone, and keeps real time in step with
// the machine's clock.
#include "platform/sdl/sdl_backend.h"

#ifndef VELMORIA_HAVE_SDL

std::unique_ptr<BACKEND> MAKE_WINDOW_BACKEND(const WINDOW_OPTIONS&, std::string& error) {
    error = "this build has no window support, SDL2 was not found when it was built";
    return nullptr;
}

#else

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/window_keys.h"
#include "platform/sdl/window_pace.h"
#include "platform/sdl/window_sound.h"
#include "platform/sdl/window_view.h"
#include "platform/snapshot.h"
#include "platform/system.h"

namespace {

constexpr int64_t FRAME_US = 16'667;           // frames are shown at most 60 times a second
constexpr int64_t EVENT_CHECK_US = 10'000;     // how often long work looks at the window's events
constexpr int64_t IDLE_WAIT_MAX_US = 250'000;  // a wait for input wakes at least this often
constexpr int64_t SYSTEM_CURSOR_RETURN_US = 300'000;
constexpr int MIN_WINDOW_W = 320, MIN_WINDOW_H = 240;
constexpr int AUDIO_RATE = 44'100;
constexpr int16_t TONE_AMPLITUDE = 5'000;
constexpr int MESSAGE_LINE_TOP = (TEXT_ROWS - 1) * CELL_HEIGHT;
constexpr int MESSAGE_LINE_PIXELS = SCREEN_WIDTH * CELL_HEIGHT;

int64_t now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Everything besides the machine's picture that decides what a frame shows.
struct OVERLAY_STATE {
    bool CURSOR_LIT = false;
    uint8_t CURSOR_X = 0, CURSOR_Y = 0, CURSOR_START = 0, CURSOR_END = 0;
    bool POINTER = false;
    int16_t POINTER_X = 0, POINTER_Y = 0;
    bool HOLD = false;
    bool operator==(const OVERLAY_STATE&) const = default;
};

class WINDOW_BACKEND final : public BACKEND {
public:
    bool OPEN(const WINDOW_OPTIONS& options, std::string& error);
    ~WINDOW_BACKEND() override { CLOSE(); }

    void PUMP(bool wait) override;
    void DELAY(unsigned ms) override;
    void TONE_CHANGED() override;
    void CLOCK_ADVANCED() override;
    void SHUTDOWN(int) override { CLOSE(); }

private:
    void CLOSE();
    // Events
    bool HANDLE(const SDL_Event& event);  // true when it brought the machine input
    bool DRAIN_EVENTS();
    void SERVICE_UNTIL(int64_t deadline_us);
    void RUN_COMMAND(WINDOW_COMMAND command);
    void REQUEST_CLOSE();
    void HALT_IF_CLOSING();
    void SET_MOUSE(int window_x, int window_y);
    void NOTE_INPUT_TAKEN();
    // Frames
    OVERLAY_STATE OVERLAY(int64_t now) const;
    bool NEEDS_PRESENT(int64_t now) const;
    void PRESENT_IF_DUE(int64_t now);
    void PRESENT(int64_t now);
    bool MAKE_TEXTURES();
    void SAVE_SCREENSHOT(const SDL_Rect& view);
    void UPDATE_SYSTEM_CURSOR(bool pointer_shown, int64_t now);
    void UPDATE_TITLE();
    // Pace
    void WATCH_MESSAGE_LINE_NOW(int64_t now, bool may_hold);
    void KEEP_PACE();
    static void AUDIO_CALLBACK(void* self, Uint8* stream, int bytes);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screen_texture_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;  // null where the renderer cannot draw into textures
    WINDOW_SIZE prescaled_size_;
    bool targets_supported_ = false;
    bool open_ = false;

    SDL_AudioDeviceID audio_ = 0;
    int audio_rate_ = AUDIO_RATE;
    std::atomic<uint16_t> tone_hz_{0};
    SQUARE_WAVE wave_;  // used by the audio thread only

    std::vector<uint32_t> frame_;  // the machine's picture as last rendered
    std::vector<uint32_t> shown_;  // with the overlays, as last presented
    uint64_t rendered_serial_ = 0;
    bool rendered_ = false;
    uint64_t presented_serial_ = 0;
    OVERLAY_STATE presented_overlay_;
    bool force_present_ = true;
    int64_t last_present_us_ = 0;
    int64_t blink_origin_us_ = 0;
    bool system_cursor_shown_ = true;
    int64_t pointer_last_shown_us_ = 0;
    bool screenshot_pending_ = false;

    PACE pace_;
    int start_speed_ = 1;
    int64_t last_events_us_ = 0;
    MESSAGE_LINE_WATCH message_watch_;
    std::array<uint8_t, MESSAGE_LINE_PIXELS> message_pixels_{};  // the line's pixels at the last look
    bool holding_message_ = false;
    uint64_t input_epoch_ = 0;
    uint8_t seen_key_head_ = 0;

    bool mouse_left_ = false, mouse_right_ = false;
    bool closing_ = false;
};

bool WINDOW_BACKEND::OPEN(const WINDOW_OPTIONS& options, std::string& error) {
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
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.FULLSCREEN) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Velmoria", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.W, size.H, flags);
    if (!window_) {
        error = SDL_GetError();
        CLOSE();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, MIN_WINDOW_W, MIN_WINDOW_H);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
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

    // The game runs silent where there is no sound device.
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

    start_speed_ = options.SPEED;
    int64_t now = now_us();
    PACE_SET_SPEED(pace_, options.SPEED, MACHINE.CLOCK_US, now);
    blink_origin_us_ = now;
    last_events_us_ = now;
    UPDATE_TITLE();
    PRESENT(now);
    return true;
}

void WINDOW_BACKEND::CLOSE() {
    if (!open_) return;
    open_ = false;
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (screen_texture_) SDL_DestroyTexture(screen_texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    prescaled_ = screen_texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

bool WINDOW_BACKEND::MAKE_TEXTURES() {
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (screen_texture_) SDL_DestroyTexture(screen_texture_);
    prescaled_ = nullptr;
    prescaled_size_ = {};
    screen_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!screen_texture_) return false;
    SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeNearest);
    force_present_ = true;
    return true;
}

// --- Input

void WINDOW_BACKEND::PUMP(bool wait) {
    HALT_IF_CLOSING();
    if (!open_) return;
    NOTE_INPUT_TAKEN();
    if (!wait) {
        // A polling loop keeps the machine's pace like any other work.
        KEEP_PACE();
        bool input = DRAIN_EVENTS();
        int64_t now = now_us();
        if (MACHINE.GRAPHICS_ON) WATCH_MESSAGE_LINE_NOW(now, true);
        PRESENT_IF_DUE(now);
        // A poll that finds nothing lets the process rest a millisecond, so a
        // program that polls without pause does not keep a core busy.
        if (!input && SDL_WaitEventTimeout(nullptr, 1)) DRAIN_EVENTS();
        HALT_IF_CLOSING();
        return;
    }

    ++input_epoch_;  // the player is being asked: whatever is on the message line has been read
    int64_t now = now_us();
    if (MACHINE.GRAPHICS_ON) WATCH_MESSAGE_LINE_NOW(now, false);
    bool input = DRAIN_EVENTS();
    while (!input && !closing_) {
        now = now_us();
        PRESENT_IF_DUE(now);
        int64_t timeout = IDLE_WAIT_MAX_US;
        if (NEEDS_PRESENT(now)) {
            timeout = std::max<int64_t>(0, last_present_us_ + FRAME_US - now);
        } else if (!MACHINE.GRAPHICS_ON && TEXT_CURSOR_SHOWN(MACHINE.CURSOR_START, MACHINE.CURSOR_END)) {
            int64_t into_phase = (now - blink_origin_us_) % CURSOR_BLINK_US;
            timeout = std::min(timeout, CURSOR_BLINK_US - into_phase);
        }
        SDL_Event event;
        int timeout_ms = static_cast<int>((timeout + 999) / 1000);
        if (SDL_WaitEventTimeout(&event, std::max(timeout_ms, 1))) {
            input = HANDLE(event);
            input = DRAIN_EVENTS() || input;
        }
    }
    PACE_RESET(pace_, MACHINE.CLOCK_US, now_us());
    HALT_IF_CLOSING();
}

void WINDOW_BACKEND::DELAY(unsigned ms) {
    if (!open_) return;
    HALT_IF_CLOSING();
    SERVICE_UNTIL(now_us() + static_cast<int64_t>(ms) * 1000);
    PACE_RESET(pace_, MACHINE.CLOCK_US, now_us());
    HALT_IF_CLOSING();
}

bool WINDOW_BACKEND::DRAIN_EVENTS() {
    bool input = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) input = HANDLE(event) || input;
    last_events_us_ = now_us();
    return input;
}

// Waits until the deadline, showing frames as they are due and taking the
// window's events (keys typed meanwhile are buffered, as by the PC's keyboard
// interrupt).
void WINDOW_BACKEND::SERVICE_UNTIL(int64_t deadline_us) {
    for (;;) {
        DRAIN_EVENTS();
        int64_t now = now_us();
        if (now >= deadline_us || closing_) return;
        PRESENT_IF_DUE(now);
        int64_t wait = deadline_us - now;
        if (NEEDS_PRESENT(now)) wait = std::min(wait, std::max<int64_t>(0, last_present_us_ + FRAME_US - now));
        if (wait >= 1000) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(wait / 1000))) HANDLE(event);
        } else if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
        }
    }
}

bool WINDOW_BACKEND::HANDLE(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        REQUEST_CLOSE();
        return true;
    case SDL_KEYDOWN: {
        SDL_Scancode scancode = event.key.keysym.scancode;
        uint16_t modifiers = event.key.keysym.mod;
        WINDOW_COMMAND command = WINDOW_COMMAND_FOR(scancode, modifiers);
        if (command != WINDOW_COMMAND::NONE) {
            if (!event.key.repeat) RUN_COMMAND(command);
            return false;
        }
        if (auto key = DOS_KEY_FOR(scancode, modifiers)) {
            MACHINE_PUSH_KEY(key->CHARACTER, key->SCAN);
            return true;
        }
        return false;
    }
    case SDL_TEXTINPUT: {
        bool any = false;
        for (const KEY_CODE& key : DOS_KEYS_FOR_TEXT(event.text.text)) {
            MACHINE_PUSH_KEY(key.CHARACTER, key.SCAN);
            any = true;
        }
        return any;
    }
    case SDL_MOUSEMOTION:
        SET_MOUSE(event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT) mouse_left_ = down;
        else if (event.button.button == SDL_BUTTON_RIGHT) mouse_right_ = down;
        else return false;
        ++input_epoch_;
        SET_MOUSE(event.button.x, event.button.y);
        return true;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (mouse_left_ || mouse_right_)) {
            // A button released outside the window is never reported.
            mouse_left_ = mouse_right_ = false;
            MACHINE_SET_MOUSE(MACHINE.MOUSE_X, MACHINE.MOUSE_Y, false, false);
            return true;
        }
        force_present_ = true;  // exposed, resized, restored: show the frame again
        return false;
    case SDL_RENDER_DEVICE_RESET:
        MAKE_TEXTURES();
        return false;
    case SDL_RENDER_TARGETS_RESET:
        force_present_ = true;
        return false;
    default:
        return false;
    }
}

void WINDOW_BACKEND::SET_MOUSE(int window_x, int window_y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SCREEN_POINT p = WINDOW_TO_SCREEN(window_x, window_y, w, h);
    MACHINE_SET_MOUSE(p.X, p.Y, mouse_left_, mouse_right_);
}

void WINDOW_BACKEND::RUN_COMMAND(WINDOW_COMMAND command) {
    switch (command) {
    case WINDOW_COMMAND::TOGGLE_FULLSCREEN: {
        bool fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        force_present_ = true;
        break;
    }
    case WINDOW_COMMAND::SCREENSHOT:
        screenshot_pending_ = true;
        force_present_ = true;
        break;
    case WINDOW_COMMAND::NEXT_PACE:
        PACE_SET_SPEED(pace_, NEXT_PACE_SPEED(pace_.SPEED, start_speed_), MACHINE.CLOCK_US, now_us());
        UPDATE_TITLE();
        break;
    case WINDOW_COMMAND::NONE:
        break;
    }
}

void WINDOW_BACKEND::REQUEST_CLOSE() {
    if (closing_) return;
    closing_ = true;
    // The window goes at once; the program ends at its next read of input.
    SDL_HideWindow(window_);
    tone_hz_ = 0;
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, 1);
}

// Closing the window ends the program as its own exit would: the exit chain
// runs with the exit code so far (0 in play). A handler of that chain that
// waits for a key ends up here again and ends the program instead of waiting
// for a window that is gone.
void WINDOW_BACKEND::HALT_IF_CLOSING() {
    if (closing_) HALT(EXITCODE);
}

void WINDOW_BACKEND::NOTE_INPUT_TAKEN() {
    if (MACHINE.KEY_HEAD != seen_key_head_) {
        seen_key_head_ = MACHINE.KEY_HEAD;
        ++input_epoch_;
    }
}

// --- Pace

void WINDOW_BACKEND::CLOCK_ADVANCED() {
    if (!open_ || closing_) return;
    int64_t now = now_us();
    NOTE_INPUT_TAKEN();
    if (MACHINE.GRAPHICS_ON)
        WATCH_MESSAGE_LINE_NOW(now, true);
    else if (message_watch_.VALID)
        FORGET_MESSAGE_LINE(message_watch_);
    int64_t wait = PACE_WAIT_US(pace_, MACHINE.CLOCK_US, now);
    if (wait >= 1000) {
        SERVICE_UNTIL(now + wait);
    } else if (now - last_events_us_ >= EVENT_CHECK_US) {
        DRAIN_EVENTS();
        PRESENT_IF_DUE(now);
    }
}

void WINDOW_BACKEND::KEEP_PACE() {
    int64_t now = now_us();
    int64_t wait = PACE_WAIT_US(pace_, MACHINE.CLOCK_US, now);
    if (wait >= 1000) SERVICE_UNTIL(now + wait);
}

void WINDOW_BACKEND::WATCH_MESSAGE_LINE_NOW(int64_t now, bool may_hold) {
    MESSAGE_ROW row;
    const uint8_t* cells = &MACHINE.GRAPHICS_TEXT[(TEXT_ROWS - 1) * TEXT_COLUMNS * 2];
    for (int i = 0; i < TEXT_COLUMNS; ++i) row[i] = cells[i * 2];
    MESSAGE_LINE_CHANGE change =
        WATCH_MESSAGE_LINE(message_watch_, row, now, input_epoch_, may_hold ? pace_.SPEED : 0);
    if (!change.CHANGED) return;
    if (change.HOLD_US > 0) {
        // The frame keeps the message as it was until its time is up; the
        // machine waits meanwhile.
        holding_message_ = true;
        SERVICE_UNTIL(now + change.HOLD_US);
        holding_message_ = false;
        PACE_RESET(pace_, MACHINE.CLOCK_US, now_us());
    }
    std::memcpy(message_pixels_.data(), &MACHINE.FRAMEBUFFER[MESSAGE_LINE_TOP * SCREEN_WIDTH], MESSAGE_LINE_PIXELS);
}

// --- Frames

OVERLAY_STATE WINDOW_BACKEND::OVERLAY(int64_t now) const {
    OVERLAY_STATE o;
    bool phase_on = ((now - blink_origin_us_) / CURSOR_BLINK_US) % 2 == 0;
    if (!MACHINE.GRAPHICS_ON && phase_on && TEXT_CURSOR_SHOWN(MACHINE.CURSOR_START, MACHINE.CURSOR_END)) {
        o.CURSOR_LIT = true;
        o.CURSOR_X = MACHINE.CURSOR_X;
        o.CURSOR_Y = MACHINE.CURSOR_Y;
        o.CURSOR_START = MACHINE.CURSOR_START;
        o.CURSOR_END = MACHINE.CURSOR_END;
    }
    if (MACHINE.MOUSE_INSTALLED && MACHINE.MOUSE_SHOW_COUNT == 0) {
        o.POINTER = true;
        o.POINTER_X = MACHINE.MOUSE_X;
        o.POINTER_Y = MACHINE.MOUSE_Y;
    }
    o.HOLD = holding_message_;
    return o;
}

bool WINDOW_BACKEND::NEEDS_PRESENT(int64_t now) const {
    return force_present_ || MACHINE.FRAME_SERIAL != presented_serial_ || !(OVERLAY(now) == presented_overlay_);
}

void WINDOW_BACKEND::PRESENT_IF_DUE(int64_t now) {
    if (now - last_present_us_ >= FRAME_US && NEEDS_PRESENT(now)) PRESENT(now);
    UPDATE_SYSTEM_CURSOR(presented_overlay_.POINTER, now);
}

void WINDOW_BACKEND::PRESENT(int64_t now) {
    if (!rendered_ || MACHINE.FRAME_SERIAL != rendered_serial_) {
        RENDER_SCREEN(frame_);
        rendered_serial_ = MACHINE.FRAME_SERIAL;
        rendered_ = true;
    }
    shown_ = frame_;
    if (shown_.size() != static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT)) return;
    OVERLAY_STATE overlay = OVERLAY(now);
    if (overlay.HOLD && MACHINE.GRAPHICS_ON)
        for (int i = 0; i < MESSAGE_LINE_PIXELS; ++i)
            shown_[MESSAGE_LINE_TOP * SCREEN_WIDTH + i] = EGA_RGB(MACHINE.PALETTE[message_pixels_[i] & 0x0F]);
    DRAW_OVERLAYS(shown_, MACHINE, overlay.CURSOR_LIT);
    SDL_UpdateTexture(screen_texture_, nullptr, shown_.data(), SCREEN_WIDTH * 4);

    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    VIEW_RECT view = FIT_VIEW(out_w, out_h);
    SDL_Rect dst{view.X, view.Y, view.W, view.H};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (view.W > 0) {
        WINDOW_SIZE wanted = PRESCALE_SIZE(view);
        if (targets_supported_ && (!prescaled_ || wanted.W != prescaled_size_.W || wanted.H != prescaled_size_.H)) {
            if (prescaled_) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, wanted.W, wanted.H);
            if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
            prescaled_size_ = wanted;
        }
        if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
            SDL_RenderCopy(renderer_, screen_texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &dst);
        } else {
            SDL_RenderCopy(renderer_, screen_texture_, nullptr, &dst);
        }
        if (screenshot_pending_) SAVE_SCREENSHOT(dst);
    }
    screenshot_pending_ = false;
    SDL_RenderPresent(renderer_);

    presented_serial_ = MACHINE.FRAME_SERIAL;
    presented_overlay_ = overlay;
    force_present_ = false;
    last_present_us_ = now;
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

void WINDOW_BACKEND::UPDATE_TITLE() {
    std::string title = "Velmoria";
    if (pace_.SPEED == 0) title += " (unthrottled)";
    else if (pace_.SPEED != 1) title += " (speed " + std::to_string(pace_.SPEED) + ")";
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

std::unique_ptr<BACKEND> MAKE_WINDOW_BACKEND(const WINDOW_OPTIONS& options, std::string& error) {
    auto backend = std::make_unique<WINDOW_BACKEND>();
    if (!backend->OPEN(options, error)) return nullptr;
    return backend;
}

#endif
