/*
 * Keeps real time level with the machine's clock and decides when a frame is worth showing.
 * Charged machine time, delays and input polls all lead to SERVICE_UNTIL, which alternates between
 * looking round, presenting and resting until a deadline. A new message can stop the machine there
 * while the old line stays on screen, after which the pace starts afresh. Frames are composed from
 * a cached picture with overlays laid on a copy, and NOTE_PRESENTED must follow each one, since
 * NEEDS_PRESENT compares against what it recorded.
 */
#include "platform/frontend/paced_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/snapshot.h"

// --- Pace

void PACED_BACKEND::START_PACE(int speed, int64_t now) {
    start_speed_ = speed;
    PACE_SET_SPEED(pace_, speed, MACHINE.CLOCK_US, now);
    // The blink is counted from here, so the text cursor begins in its lit phase.
    blink_origin_us_ = now;
}

void PACED_BACKEND::NEXT_PACE() {
    PACE_SET_SPEED(pace_, NEXT_PACE_SPEED(pace_.SPEED, start_speed_), MACHINE.CLOCK_US, NOW_US());
}

void PACED_BACKEND::RESTART_PACE() { PACE_RESET(pace_, MACHINE.CLOCK_US, NOW_US()); }

void PACED_BACKEND::DELAY(unsigned ms) {
    const uint64_t us = uint64_t{ms} * 1000;
    if (SHOWING()) SERVICE_UNTIL(NOW_US() + static_cast<int64_t>(us));
    // The pause is machine time too, already waited for in real time.
    PACE_RESET(pace_, MACHINE.CLOCK_US + us, NOW_US());
    // Charged after the pace was moved ahead by the same amount: for DELAY(50) the pace already
    // stands 50,000 us on when the clock gets there, so the pause is not waited for twice.
    MACHINE_CHARGE(us);
}

void PACED_BACKEND::CLOCK_ADVANCED() {
    if (!SHOWING()) return;
    int64_t now = NOW_US();
    // Comes before the look at the message line, so that a key just taken already counts in the
    // epoch passed to it.
    NOTE_INPUT_TAKEN();
    if (MACHINE.GRAPHICS_ON)
        WATCH_MESSAGE_LINE_NOW(now, true);
    else if (message_watch_.VALID)
        FORGET_MESSAGE_LINE(message_watch_);
    int64_t wait = PACE_WAIT_US(pace_, MACHINE.CLOCK_US, now);
    if (wait >= 1000)
        SERVICE_UNTIL(now + wait);
    else
        BETWEEN_WAITS(now);
}

void PACED_BACKEND::KEEP_PACE() {
    int64_t now = NOW_US();
    int64_t wait = PACE_WAIT_US(pace_, MACHINE.CLOCK_US, now);
    if (wait >= 1000) SERVICE_UNTIL(now + wait);
}

// Looks round at least once even when the deadline has passed. REST may return early, so the time
// left is worked out anew on each turn.
void PACED_BACKEND::SERVICE_UNTIL(int64_t deadline_us) {
    for (;;) {
        if (!LOOK_ROUND()) return;
        int64_t now = NOW_US();
        if (now >= deadline_us) return;
        PRESENT_IF_DUE(now);
        int64_t wait = deadline_us - now;
        // With 40,000 us to go and a changed frame due in 6,000, it rests 6,000, presents, and
        // then rests again.
        if (NEEDS_PRESENT(now)) wait = std::min(wait, UNTIL_FRAME_US(now));
        REST(wait);
    }
}

bool PACED_BACKEND::POLL() {
    // Waiting comes first, so input that arrives during the wait is still taken by this poll.
    KEEP_PACE();
    bool input = TAKE_INPUT();
    int64_t now = NOW_US();
    if (MACHINE.GRAPHICS_ON) WATCH_MESSAGE_LINE_NOW(now, true);
    PRESENT_IF_DUE(now);
    return input;
}

bool PACED_BACKEND::BEGIN_INPUT_WAIT() {
    ++input_epoch_;  // the player is being asked: whatever is on the message line has been read
    if (MACHINE.GRAPHICS_ON) WATCH_MESSAGE_LINE_NOW(NOW_US(), false);
    return TAKE_INPUT();
}

int64_t PACED_BACKEND::INPUT_REST_US(int64_t now) const {
    int64_t timeout = IDLE_WAIT_MAX_US;
    if (NEEDS_PRESENT(now)) {
        timeout = UNTIL_FRAME_US(now);
    } else if (!MACHINE.GRAPHICS_ON && TEXT_CURSOR_SHOWN(MACHINE.CURSOR_START, MACHINE.CURSOR_END)) {
        // The next blink changes the overlay and so needs a frame: if it is 100,000 us off, the
        // rest is cut from 250,000 to that.
        int64_t into_phase = (now - blink_origin_us_) % CURSOR_BLINK_US;
        timeout = std::min(timeout, CURSOR_BLINK_US - into_phase);
    }
    return timeout;
}

int64_t PACED_BACKEND::UNTIL_FRAME_US(int64_t now) const {
    // With the last frame at 1,000,000 us, 6,667 remain at 1,010,000; by 1,020,000 the difference
    // is negative and becomes 0.
    return std::max<int64_t>(0, last_present_us_ + FRAME_US - now);
}

void PACED_BACKEND::NOTE_INPUT_TAKEN() {
    if (MACHINE.KEY_HEAD != seen_key_head_) {
        seen_key_head_ = MACHINE.KEY_HEAD;
        ++input_epoch_;
    }
}

void PACED_BACKEND::WATCH_MESSAGE_LINE_NOW(int64_t now, bool may_hold) {
    MESSAGE_LINE_CHANGE change = WATCH_MESSAGE_LINE(message_watch_, MESSAGE_ROW_OF(MACHINE), now, input_epoch_,
                                                    may_hold ? pace_.SPEED : 0);
    if (!change.CHANGED) return;
    if (change.HOLD_US > 0) {
        // The frame keeps the message as it was until its time is up; the
        // machine waits meanwhile.
        holding_message_ = true;
        SERVICE_UNTIL(now + change.HOLD_US);
        holding_message_ = false;
        // Real time ran on while the machine stood still; without a new start the machine would
        // seem behind by the length of the hold.
        RESTART_PACE();
    }
    // Copied only after any hold, since until then these pixels are the old message that
    // COMPOSE_FRAME draws.
    std::memcpy(message_pixels_.data(), &MACHINE.FRAMEBUFFER[MESSAGE_LINE_TOP * SCREEN_WIDTH], MESSAGE_LINE_PIXELS);
}

// --- Frames

OVERLAY_STATE PACED_BACKEND::OVERLAY(int64_t now) const {
    bool phase_on = ((now - blink_origin_us_) / CURSOR_BLINK_US) % 2 == 0;
    return MACHINE_OVERLAY(MACHINE, phase_on, MOVES_WAITING(), pointer_x_, pointer_y_, holding_message_);
}

bool PACED_BACKEND::NEEDS_PRESENT(int64_t now) const {
    return force_present_ || MACHINE.FRAME_SERIAL != presented_serial_ || !(OVERLAY(now) == presented_overlay_);
}

void PACED_BACKEND::PRESENT_IF_DUE(int64_t now) {
    if (now - last_present_us_ >= FRAME_US && NEEDS_PRESENT(now)) PRESENT(now);
}

void PACED_BACKEND::COMPOSE_FRAME(const OVERLAY_STATE& overlay, bool cursor) {
    // While a message is held the rest of the screen goes on as drawn, even by
    // output whose change has not yet been announced.
    if (!rendered_ || MACHINE.FRAME_SERIAL != rendered_serial_ || overlay.HOLD) {
        RENDER_SCREEN(frame_);
        rendered_serial_ = MACHINE.FRAME_SERIAL;
        rendered_ = true;
    }
    // Overlays go on a copy, so a frame where only the pointer or cursor changed can reuse the
    // rendered picture.
    shown_ = frame_;
    if (overlay.HOLD && MACHINE.GRAPHICS_ON)
        for (int i = 0; i < MESSAGE_LINE_PIXELS; ++i)
            shown_[MESSAGE_LINE_TOP * SCREEN_WIDTH + i] = EGA_RGB(MACHINE.PALETTE[message_pixels_[i] & 0x0F]);
    if (cursor && overlay.CURSOR_LIT) {
        CURSOR_BAR bar = TEXT_CURSOR_BAR(MACHINE);
        if (bar.SHOWN)
            for (int y = bar.RECT.Y; y < bar.RECT.Y + bar.RECT.H; ++y)
                for (int x = bar.RECT.X; x < bar.RECT.X + bar.RECT.W; ++x) shown_[y * SCREEN_WIDTH + x] = bar.RGB;
    }
    // Drawn last, so the pointer lies over both the held message and the cursor.
    DRAW_POINTER(shown_, MACHINE, overlay.POINTER_X, overlay.POINTER_Y);
}

void PACED_BACKEND::NOTE_PRESENTED(const OVERLAY_STATE& overlay, int64_t now) {
    presented_serial_ = MACHINE.FRAME_SERIAL;
    // Keeps the overlay that was drawn, not a fresh one, so a change since then still calls for
    // another frame.
    presented_overlay_ = overlay;
    force_present_ = false;
    last_present_us_ = now;
}
