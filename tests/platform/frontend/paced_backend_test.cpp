// What the window and the page share as they show the machine in real time,
// driven by a front end with a made-up clock: every rest moves the clock on
// by exactly the time asked for.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/frontend/paced_backend.h"
#include "platform/machine/snapshot.h"
#include "tests/support/platform_fixture.h"

namespace {

class MADE_UP_FRONT final : public PACED_BACKEND {
public:
    explicit MADE_UP_FRONT(int speed) { START_PACE(speed, clock_us); }

    struct FRAME {
        int64_t AT = 0;
        bool HOLD = false;
        uint32_t MESSAGE_LINE_RGB = 0;  // the first pixel of the message line as shown
    };
    int64_t clock_us = 1'000'000;
    std::vector<FRAME> frames;

    void PUMP(bool) override {}
    using PACED_BACKEND::BEGIN_INPUT_WAIT;
    using PACED_BACKEND::INPUT_REST_US;
    using PACED_BACKEND::PRESENT_IF_DUE;

private:
    int64_t NOW_US() const override { return clock_us; }
    bool SHOWING() const override { return true; }
    bool LOOK_ROUND() override { return true; }
    void REST(int64_t us) override {
        if (++rests_ > 100'000) throw std::runtime_error("a wait that never ends");
        clock_us += us;
    }
    bool TAKE_INPUT() override { return false; }
    bool MOVES_WAITING() const override { return false; }
    void BETWEEN_WAITS(int64_t) override {}
    void PRESENT(int64_t now) override {
        OVERLAY_STATE overlay = OVERLAY(now);
        COMPOSE_FRAME(overlay, true);
        frames.push_back({now, overlay.HOLD, shown_[MESSAGE_LINE_TOP * SCREEN_WIDTH]});
        NOTE_PRESENTED(overlay, now);
    }

    int rests_ = 0;
};

using PacedBackend = PLATFORM_TEST;

// Writes the message line of the graphics screen: its text, and its pixels in
// one colour, as drawing it would.
void write_message_line(const std::string& text, uint8_t colour) {
    uint8_t* cells = &MACHINE.GRAPHICS_TEXT[(TEXT_ROWS - 1) * TEXT_COLUMNS * 2];
    for (int i = 0; i < TEXT_COLUMNS; ++i) cells[i * 2] = i < static_cast<int>(text.size()) ? text[i] : ' ';
    for (int i = 0; i < PACED_BACKEND::MESSAGE_LINE_PIXELS; ++i)
        MACHINE.FRAMEBUFFER[PACED_BACKEND::MESSAGE_LINE_TOP * SCREEN_WIDTH + i] = colour;
    MACHINE_CHANGED();
    MACHINE_CHARGE(1);  // the output's charge: the backend looks at the line
}

TEST_F(PacedBackend, RealTimeFollowsTheChargedWorkAtTheChosenPace) {
    struct CASE {
        int SPEED;
        uint64_t WORK_US;
        int64_t WAITED_US;
    };
    for (CASE c : {CASE{1, 10'000, 10'000 * PACE_REAL_PER_MACHINE}, CASE{4, 10'000, 10'000 * PACE_REAL_PER_MACHINE / 4},
                   CASE{0, 10'000, 0},
                   CASE{1, 100, 0}}) {  // less than a millisecond to wait: left for the next charge
        SCOPED_TRACE(testing::Message() << "speed " << c.SPEED << ", " << c.WORK_US << " us of work");
        MACHINE_RESET();
        MADE_UP_FRONT front(c.SPEED);
        SET_BACKEND(&front);
        int64_t start = front.clock_us;
        MACHINE_CHARGE(c.WORK_US);
        EXPECT_EQ(front.clock_us - start, c.WAITED_US);
        SET_BACKEND(nullptr);
    }
}

TEST_F(PacedBackend, APauseIsWaitedForOnceInRealTimeAndIsMachineTimeToo) {
    MADE_UP_FRONT front(1);
    SET_BACKEND(&front);
    int64_t start = front.clock_us;
    front.DELAY(50);
    EXPECT_EQ(front.clock_us - start, 50'000);
    EXPECT_EQ(MACHINE.CLOCK_US, 50'000u);
    // The work after it waits for itself only, not for the pause again.
    MACHINE_CHARGE(1'000);
    EXPECT_EQ(front.clock_us - start, 50'000 + 1'000 * PACE_REAL_PER_MACHINE);
}

TEST_F(PacedBackend, AMessageErasedAtOnceStaysOnTheScreenForItsReadingTimeUnlessThePlayerWasAsked) {
    const std::string message = "Wins";
    const int64_t reading_time = READING_TIME_BASE_US + 4 * READING_TIME_PER_CHAR_US;
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked before the erasure" : "erased at once");
        MACHINE_RESET();
        MACHINE.GRAPHICS_ON = true;
        MADE_UP_FRONT front(1);
        SET_BACKEND(&front);
        write_message_line("", 0);
        write_message_line(message, 15);
        if (asked) front.BEGIN_INPUT_WAIT();
        int64_t erased_at = front.clock_us;
        write_message_line("", 0);
        EXPECT_EQ(front.clock_us - erased_at, asked ? 0 : reading_time);

        front.clock_us += PACED_BACKEND::FRAME_US;
        front.PRESENT_IF_DUE(front.clock_us);
        ASSERT_FALSE(front.frames.empty());
        EXPECT_FALSE(front.frames.back().HOLD);
        EXPECT_EQ(front.frames.back().MESSAGE_LINE_RGB, EGA_RGB(MACHINE.PALETTE[0]));  // then the line goes
        bool held_shown = false;
        for (const MADE_UP_FRONT::FRAME& frame : front.frames)
            if (frame.HOLD && frame.AT >= erased_at) {
                held_shown = true;
                EXPECT_EQ(frame.MESSAGE_LINE_RGB, EGA_RGB(MACHINE.PALETTE[15])) << "at " << frame.AT - erased_at;
            }
        EXPECT_EQ(held_shown, !asked);
        SET_BACKEND(nullptr);
    }
}

TEST_F(PacedBackend, AWaitForInputRestsUntilTheNextFrameOrBlinkOfTheCursor) {
    MADE_UP_FRONT front(1);
    const int64_t start = front.clock_us;  // the cursor's blink starts here
    front.PRESENT_IF_DUE(start);
    ASSERT_EQ(front.frames.size(), 1u);
    front.clock_us = start + 100'000;
    // The text screen with its cursor: until the cursor blinks.
    EXPECT_EQ(front.INPUT_REST_US(front.clock_us), CURSOR_BLINK_US - 100'000);
    // Something new to show: until the next frame may be shown, at once once it may.
    MACHINE_CHANGED();
    EXPECT_EQ(front.INPUT_REST_US(start + 5'000), PACED_BACKEND::FRAME_US - 5'000);
    EXPECT_EQ(front.INPUT_REST_US(front.clock_us), 0);
    // Nothing that changes by itself: the longest rest.
    MACHINE.GRAPHICS_ON = true;
    MACHINE_CHANGED();
    front.PRESENT_IF_DUE(front.clock_us + PACED_BACKEND::FRAME_US);
    EXPECT_EQ(front.INPUT_REST_US(front.clock_us + PACED_BACKEND::FRAME_US), PACED_BACKEND::IDLE_WAIT_MAX_US);
}

}  // namespace
