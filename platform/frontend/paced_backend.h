#pragma once
// What the window and the browser's page do alike as they show the machine to
// a person: real time kept in step with the machine's clock (window_pace.h
// has the rules), a message on the message line held until it could be read,
// and a frame shown when it is due, with the hardware's overlays and a held
// message laid over the machine's picture. Each front end supplies its clock,
// its way of waiting, of taking input and of putting a frame on the screen.
// No SDL and no Emscripten here, so that both backends build on it and it can
// be checked with a made-up clock.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/frontend/window_pace.h"
#include "platform/frontend/window_view.h"
#include "platform/machine/machine.h"

class PACED_BACKEND : public BACKEND {
public:
    // Lets the pause pass in real time too, while the front end is there.
    void DELAY(unsigned ms) override;
    // Real time catches up with the machine's clock; the message line is looked at.
    void CLOCK_ADVANCED() override;

    static constexpr int64_t FRAME_US = 16'667;           // frames are shown at most 60 times a second
    static constexpr int64_t IDLE_WAIT_MAX_US = 250'000;  // a wait for input looks round at least this often
    static constexpr int MESSAGE_LINE_TOP = (TEXT_ROWS - 1) * CELL_HEIGHT;
    static constexpr int MESSAGE_LINE_PIXELS = SCREEN_WIDTH * CELL_HEIGHT;

protected:
    // --- What each front end does its own way.
    // Real time in microseconds, from any origin.
    virtual int64_t NOW_US() const = 0;
    // False once the front end is gone or going: then nothing waits in real time.
    virtual bool SHOWING() const = 0;
    // Takes in what the front end has seen meanwhile, for the program's next
    // input read; false when the front end is going away and a wait should end.
    virtual bool LOOK_ROUND() = 0;
    // Rests up to `us` microseconds of real time; input that arrives may cut it short.
    virtual void REST(int64_t us) = 0;
    // Gives the machine the input that has come since its last input read;
    // true when there was any.
    virtual bool TAKE_INPUT() = 0;
    // Whether mouse moves are waiting for the machine's next input read.
    virtual bool MOVES_WAITING() const = 0;
    // Machine time was charged and real time is not behind: the front end may
    // look at its events meanwhile.
    virtual void BETWEEN_WAITS(int64_t now) = 0;
    // Puts the frame on the screen now (COMPOSE_FRAME, then NOTE_PRESENTED).
    virtual void PRESENT(int64_t now) = 0;
    // Shows a frame when one is due and FRAME_US have passed since the last.
    virtual void PRESENT_IF_DUE(int64_t now);

    // --- Pace
    // The pace of play from the start, as chosen; the pace key starts again from it.
    void START_PACE(int speed, int64_t now);
    // The pace key: the next speed of the round (NEXT_PACE_SPEED).
    void NEXT_PACE();
    // Real time is measured against the machine clock from now on.
    void RESTART_PACE();
    // Waits while real time is ahead of the machine's clock.
    void KEEP_PACE();
    // Waits until the deadline, showing frames as they are due.
    void SERVICE_UNTIL(int64_t deadline_us);
    // An input poll: keeps the pace, takes what input has come, looks at the
    // message line and shows a frame if one is due. True when input came.
    bool POLL();
    // A wait for input begins: the player is asked, so what the message line
    // shows has been read. True when input had come already.
    bool BEGIN_INPUT_WAIT();
    // How long a wait for input may rest before it looks round: until the next
    // frame is due, or the text cursor next blinks, IDLE_WAIT_MAX_US at the most.
    int64_t INPUT_REST_US(int64_t now) const;
    // Microseconds until FRAME_US have passed since the last frame; 0 when they have.
    int64_t UNTIL_FRAME_US(int64_t now) const;
    // The program took a key from the BIOS buffer since the last look.
    void NOTE_INPUT_TAKEN();
    // A button changed, or some other input the player gave.
    void NOTE_INPUT() { ++input_epoch_; }
    int SPEED() const { return pace_.SPEED; }

    // --- Frames
    OVERLAY_STATE OVERLAY(int64_t now) const;
    bool NEEDS_PRESENT(int64_t now) const;
    // The machine's picture in `shown_` with a held message line over it, the
    // text cursor (with `cursor`) and the pointer.
    void COMPOSE_FRAME(const OVERLAY_STATE& overlay, bool cursor);
    // The frame with this overlay is on the screen.
    void NOTE_PRESENTED(const OVERLAY_STATE& overlay, int64_t now);
    // Shows the frame again at the next chance (exposed, resized, restored).
    void FORCE_PRESENT() { force_present_ = true; }

    std::vector<uint32_t> shown_;  // the frame as last composed
    uint64_t presented_serial_ = 0;
    OVERLAY_STATE presented_overlay_;
    int16_t pointer_x_ = 0, pointer_y_ = 0;  // where the pointer is drawn: the newest mouse position

private:
    void WATCH_MESSAGE_LINE_NOW(int64_t now, bool may_hold);

    PACE pace_;
    int start_speed_ = 1;
    MESSAGE_LINE_WATCH message_watch_;
    std::array<uint8_t, MESSAGE_LINE_PIXELS> message_pixels_{};  // the line's pixels at the last look
    bool holding_message_ = false;
    uint64_t input_epoch_ = 0;
    uint8_t seen_key_head_ = 0;

    std::vector<uint32_t> frame_;  // the machine's picture as last rendered
    uint64_t rendered_serial_ = 0;
    bool rendered_ = false;
    bool force_present_ = true;
    int64_t last_present_us_ = 0;
    int64_t blink_origin_us_ = 0;
};
