// The browser backend. The program runs on the page's only thread, so every
// wait (for a key, for the pace, for a pause) hands the thread back to the
// browser: Asyncify unwinds the program's stack into the page and winds it up
// again when the wait is over. Between waits the page neither draws nor hears
// the keyboard, so long work yields now and then even when unthrottled.
#include "platform/browser/browser_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/browser/browser_keys.h"
#include "platform/machine/cp437.h"
#include "platform/frontend/paced_backend.h"
#include "platform/machine/snapshot.h"

// --- The page's side (platform/browser/page.js defines the Module.velmoria* functions).

// Waits up to `ms` milliseconds, or until the page brings input.
EM_ASYNC_JS(void, page_wait, (int ms), {
    await new Promise(function(resolve) {
        var timer = setTimeout(function() { Module.velmoriaWake = null; resolve(); }, ms);
        Module.velmoriaWake = function() { clearTimeout(timer); Module.velmoriaWake = null; resolve(); };
    });
});
EM_JS(void, page_present, (const uint8_t* rgba, int width, int height, int graphics), {
    Module.velmoriaPresent(HEAPU8.subarray(rgba, rgba + width * height * 4), graphics != 0);
});
// The program waits for input (1) or goes on (0): for the page's tests.
EM_JS(void, page_waiting, (int waiting), { Module.velmoriaWaiting(waiting != 0); });
EM_JS(void, page_tone, (int hz), { Module.velmoriaTone(hz); });
EM_JS(void, page_pace, (const char* text), { Module.velmoriaPace(UTF8ToString(text)); });
EM_JS(void, page_toggle_fullscreen, (), { Module.velmoriaToggleFullscreen(); });
EM_JS(void, page_ended, (int code), { Module.velmoriaEnded(code); });
EM_JS(void, page_wake, (), { if (Module.velmoriaWake) Module.velmoriaWake(); });
EM_JS(void, page_unlock_sound, (), { Module.velmoriaUnlockSound(); });
// Where the screen's picture lies on the page: left, top, width, height.
EM_JS(void, page_screen_rect, (double* out), {
    var r = Module.velmoriaScreenRect();
    HEAPF64[(out >> 3) + 0] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});

namespace {

constexpr int64_t YIELD_EVERY_US = 20'000;  // long work hands the page its thread this often
constexpr std::size_t EVENTS_MOST = 64;  // input kept for the next read; the BIOS keeps only 15 keys anyway

int64_t now_us() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

// Input as the page's handlers saw it, taken by the machine at its next read.
struct PAGE_EVENT {
    enum KIND : uint8_t { KEY, MOUSE } TYPE = KEY;
    KEY_CODE CODE{0, 0};
    int16_t X = 0, Y = 0;
    bool LEFT = false, RIGHT = false;
    bool CLICK = false;  // a button changed
};

class BROWSER_BACKEND final : public PACED_BACKEND {
public:
    void OPEN(const BROWSER_OPTIONS& options);

    void PUMP(bool wait) override;
    void TONE_CHANGED() override { page_tone(MACHINE.TONE_HZ); }
    void SHUTDOWN(int exit_code) override;

    // The page's handlers.
    static EM_BOOL ON_KEY(int, const EmscriptenKeyboardEvent* event, void* self);
    static EM_BOOL ON_MOUSE(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL ON_BLUR(int, const EmscriptenFocusEvent*, void* self);

private:
    // The page's side of the pace.
    int64_t NOW_US() const override { return now_us(); }
    bool SHOWING() const override { return !ended_; }
    bool LOOK_ROUND() override { return true; }  // the handlers queue what comes as it comes
    void REST(int64_t us) override { WAIT_REAL(us); }
    bool TAKE_INPUT() override { return DRAIN_EVENTS(); }
    bool MOVES_WAITING() const override { return !events_.empty(); }
    void BETWEEN_WAITS(int64_t) override {
        if (MACHINE.EMPTY_POLLS < IDLE_POLLS) SET_WAITING(false);  // it has gone on drawing
        YIELD_IF_DUE();
    }
    void PRESENT(int64_t now) override;

    bool DRAIN_EVENTS();  // true when it brought the machine input
    void WAIT_REAL(int64_t us);
    void YIELD_IF_DUE();
    void ANNOUNCE_WAIT();
    void SET_WAITING(bool waiting);
    void WATCH_POLLING(bool input);
    void SHOW_PACE();
    void QUEUE(const PAGE_EVENT& event);
    void QUEUE_MOUSE(const EmscriptenMouseEvent& event, bool click);

    // Input arrives at the program's input reads only, as in the window, so that
    // a journal of the session would say when it came the same way.
    std::vector<PAGE_EVENT> events_;
    bool mouse_left_ = false, mouse_right_ = false;

    std::vector<uint8_t> rgba_;
    int64_t last_yield_us_ = 0;
    bool ended_ = false;
    bool waiting_ = false;  // as the page was last told
};

void BROWSER_BACKEND::OPEN(const BROWSER_OPTIONS& options) {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, this, true, ON_KEY);
    emscripten_set_mousemove_callback(window, this, true, ON_MOUSE);
    emscripten_set_mousedown_callback(window, this, true, ON_MOUSE);
    emscripten_set_mouseup_callback(window, this, true, ON_MOUSE);
    emscripten_set_blur_callback(window, this, true, ON_BLUR);
    int64_t now = now_us();
    START_PACE(options.SPEED, now);
    last_yield_us_ = now;
    SHOW_PACE();
}

// --- The page's handlers: they run while the program waits, and only queue.

EM_BOOL BROWSER_BACKEND::ON_KEY(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto* backend = static_cast<BROWSER_BACKEND*>(self);
    PAGE_KEY_EVENT event{e->key, e->code, e->shiftKey != 0, e->ctrlKey != 0, e->altKey != 0, e->metaKey != 0};
    page_unlock_sound();
    switch (PAGE_COMMAND_FOR(event)) {
    case PAGE_COMMAND::TOGGLE_FULLSCREEN:
        if (!e->repeat) page_toggle_fullscreen();
        return EM_TRUE;
    case PAGE_COMMAND::NEXT_PACE:
        if (!e->repeat) {
            backend->NEXT_PACE();
            backend->SHOW_PACE();
        }
        return EM_TRUE;
    case PAGE_COMMAND::NONE:
        break;
    }
    std::vector<KEY_CODE> keys = DOS_KEYS_FOR_EVENT(event);
    if (keys.empty()) return EM_FALSE;  // the browser's own key
    for (const KEY_CODE& key : keys) backend->QUEUE({PAGE_EVENT::KEY, key});
    page_wake();
    return EM_TRUE;
}

void BROWSER_BACKEND::QUEUE(const PAGE_EVENT& event) {
    if (event.TYPE == PAGE_EVENT::MOUSE) {
        pointer_x_ = event.X;
        pointer_y_ = event.Y;
        // Moves in a row come to the same as the last of them; a button change is kept.
        if (!event.CLICK && !events_.empty() && events_.back().TYPE == PAGE_EVENT::MOUSE && !events_.back().CLICK) {
            events_.back() = event;
            return;
        }
    }
    if (events_.size() < EVENTS_MOST) events_.push_back(event);
}

void BROWSER_BACKEND::QUEUE_MOUSE(const EmscriptenMouseEvent& e, bool click) {
    double rect[4];
    page_screen_rect(rect);
    PAGE_POINT p = PAGE_TO_SCREEN(e.clientX, e.clientY, rect[0], rect[1], rect[2], rect[3]);
    PAGE_EVENT event;
    event.TYPE = PAGE_EVENT::MOUSE;
    event.X = p.X;
    event.Y = p.Y;
    event.LEFT = mouse_left_;
    event.RIGHT = mouse_right_;
    event.CLICK = click;
    QUEUE(event);
    page_wake();
}

EM_BOOL BROWSER_BACKEND::ON_MOUSE(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* backend = static_cast<BROWSER_BACKEND*>(self);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        backend->QUEUE_MOUSE(*e, false);
        return EM_FALSE;
    }
    bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (down) {
        // Only a press on the screen's picture is the game's; the page's
        // buttons and the bars beside the picture keep theirs.
        double rect[4];
        page_screen_rect(rect);
        bool on_screen = e->clientX >= rect[0] && e->clientX < rect[0] + rect[2] && e->clientY >= rect[1] &&
                         e->clientY < rect[1] + rect[3];
        if (!on_screen) return EM_FALSE;
        page_unlock_sound();
    }
    bool* button = e->button == 0 ? &backend->mouse_left_ : e->button == 2 ? &backend->mouse_right_ : nullptr;
    if (!button || *button == down) return EM_FALSE;
    *button = down;
    backend->QUEUE_MOUSE(*e, true);
    return down ? EM_TRUE : EM_FALSE;
}

// A button released outside the page is never reported.
EM_BOOL BROWSER_BACKEND::ON_BLUR(int, const EmscriptenFocusEvent*, void* self) {
    auto* backend = static_cast<BROWSER_BACKEND*>(self);
    if (!backend->mouse_left_ && !backend->mouse_right_) return EM_FALSE;
    backend->mouse_left_ = backend->mouse_right_ = false;
    PAGE_EVENT event;
    event.TYPE = PAGE_EVENT::MOUSE;
    event.X = backend->pointer_x_;
    event.Y = backend->pointer_y_;
    event.CLICK = true;
    backend->QUEUE(event);
    page_wake();
    return EM_FALSE;
}

bool BROWSER_BACKEND::DRAIN_EVENTS() {
    bool input = false;
    for (const PAGE_EVENT& event : events_) {
        if (event.TYPE == PAGE_EVENT::KEY) {
            MACHINE_PUSH_KEY(event.CODE.CHARACTER, event.CODE.SCAN);  // a 16th waiting key is lost, as on the PC
        } else {
            if (event.CLICK) NOTE_INPUT();
            MACHINE_SET_MOUSE(event.X, event.Y, event.LEFT, event.RIGHT);
        }
        input = true;
    }
    events_.clear();
    return input;
}

// --- Waiting

// Hands the page its thread for about `us` microseconds; input cuts it short.
void BROWSER_BACKEND::WAIT_REAL(int64_t us) {
    page_wait(static_cast<int>(std::max<int64_t>(0, (us + 999) / 1000)));
    last_yield_us_ = now_us();
}

void BROWSER_BACKEND::YIELD_IF_DUE() {
    int64_t now = now_us();
    if (now - last_yield_us_ < YIELD_EVERY_US) return;
    PRESENT_IF_DUE(now);
    WAIT_REAL(0);
}

void BROWSER_BACKEND::PUMP(bool wait) {
    NOTE_INPUT_TAKEN();
    if (!wait) {
        bool input = POLL();
        WATCH_POLLING(input);
        // A poll that finds nothing rests a millisecond, so that a program that
        // polls without pause leaves the processor alone.
        if (!input) {
            WAIT_REAL(1000);
            if (DRAIN_EVENTS()) WATCH_POLLING(true);
        }
        return;
    }

    bool input = BEGIN_INPUT_WAIT();
    SET_WAITING(false);  // a wait of its own, announced anew
    while (!input) {
        int64_t now = now_us();
        PRESENT_IF_DUE(now);
        ANNOUNCE_WAIT();
        WAIT_REAL(std::max<int64_t>(INPUT_REST_US(now), 1000));
        input = DRAIN_EVENTS();
    }
    SET_WAITING(false);
    RESTART_PACE();
}

// The page hears that the program waits once what it drew before it asked is
// on the page.
void BROWSER_BACKEND::ANNOUNCE_WAIT() {
    if (!waiting_ && MACHINE.FRAME_SERIAL == presented_serial_) SET_WAITING(true);
}

void BROWSER_BACKEND::SET_WAITING(bool waiting) {
    if (waiting == waiting_) return;
    waiting_ = waiting;
    page_waiting(waiting ? 1 : 0);
}

// A program that polls waits for input as surely as one that blocks, once it
// has polled a long while without drawing: some screens ask for a key that
// way. It goes on when input comes or it draws again.
void BROWSER_BACKEND::WATCH_POLLING(bool input) {
    if (input || MACHINE.EMPTY_POLLS < IDLE_POLLS) SET_WAITING(false);
    else ANNOUNCE_WAIT();
}

// --- Pace: the window's rules, with the page's clock.

void BROWSER_BACKEND::SHOW_PACE() {
    std::string text;
    if (SPEED() == 0) text = "unthrottled";
    else if (SPEED() != 1) text = "speed " + std::to_string(SPEED());
    page_pace(text.c_str());
}

// --- Frames

void BROWSER_BACKEND::PRESENT(int64_t now) {
    OVERLAY_STATE overlay = OVERLAY(now);
    COMPOSE_FRAME(overlay, true);

    rgba_.resize(shown_.size() * 4);
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        uint32_t p = shown_[i];
        rgba_[i * 4] = static_cast<uint8_t>(p >> 16);
        rgba_[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba_[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba_[i * 4 + 3] = 255;
    }
    page_present(rgba_.data(), SCREEN_WIDTH, SCREEN_HEIGHT, MACHINE.GRAPHICS_ON ? 1 : 0);
    NOTE_PRESENTED(overlay, now);
}

void BROWSER_BACKEND::SHUTDOWN(int exit_code) {
    if (ended_) return;
    PRESENT(now_us());
    ended_ = true;
    page_tone(0);
    page_ended(exit_code);
}

// The options of the page's one program, for what the page asks of it between waits.
BROWSER_OPTIONS page_options;

}  // namespace

EMSCRIPTEN_KEEPALIVE const char* velmoria_save_problem(const uint8_t* bytes, int size) {
    static std::string problem;
    if (!page_options.SAVE_PROBLEM) problem = "cannot be checked before the game has started";
    else problem = page_options.SAVE_PROBLEM(std::span<const uint8_t>(bytes, static_cast<std::size_t>(std::max(size, 0))));
    return problem.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* velmoria_cp437_to_utf8(const uint8_t* bytes, int size) {
    static std::string text;
    text = CP437_TO_UTF8(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(std::max(size, 0))));
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int velmoria_asks_before_closing() {
    return page_options.ASK_BEFORE_CLOSING && page_options.ASK_BEFORE_CLOSING() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* velmoria_screen_text() {
    static std::string text;
    text = TEXT_SNAPSHOT();
    return text.c_str();
}

std::unique_ptr<BACKEND> MAKE_BROWSER_BACKEND(const BROWSER_OPTIONS& options, std::string&) {
    page_options = options;
    auto backend = std::make_unique<BROWSER_BACKEND>();
    backend->OPEN(options);
    return backend;
}
