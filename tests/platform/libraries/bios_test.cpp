// The video BIOS and mouse driver interrupts, and the text memory segments.
#include "platform/libraries/dos.h"
#include "platform/machine/video_bios.h"
#include "platform/machine/snapshot.h"
#include "tests/support/platform_fixture.h"

namespace {

// Calls the interrupts as a DOS program would, with the function number in AX and the results read
// back from the same REGISTERS, then checks those registers and the global MACHINE.
// START_GRAPHICS, MACHINE_RESET and MACHINE_SET_MOUSE bring the machine into the state a call is
// to report. This backend serves the tests about input polls: it counts the pumps and brings no
// input of its own.
class PUMP_COUNTER final : public BACKEND {
public:
    int POLLS = 0;
    void PUMP(bool) override { ++POLLS; }
    void DELAY(unsigned) override {}
};

using BIOS = PLATFORM_TEST;

// Function 0x0F gives the columns in AH and the mode in AL. The width is checked here, so every
// caller also tests that it stays 80, on the graphics screen too.
uint8_t VIDEO_MODE_BY_BIOS() {
    REGISTERS r;
    r.AX = 0x0F00;
    INTR(0x10, r);
    EXPECT_EQ(r.AX >> 8, 80);
    return static_cast<uint8_t>(r.AX & 0xFF);
}

TEST_F(BIOS, VideoModeFollowsTheScreen) {
    EXPECT_EQ(VIDEO_MODE_BY_BIOS(), 3);
    START_GRAPHICS();
    EXPECT_EQ(VIDEO_MODE_BY_BIOS(), 0x10);
    CLOSEGRAPH();
    EXPECT_EQ(VIDEO_MODE_BY_BIOS(), 3);
    MACHINE_RESET(VIDEO_MODE_TEXT_MONO);
    EXPECT_EQ(VIDEO_MODE_BY_BIOS(), 7);
    EXPECT_EQ(MACHINE.CURSOR_START, 12);
}

TEST_F(BIOS, CursorShapeAndPosition) {
    REGISTERS r;
    r.AX = 0x0100;
    r.CX = 0x3000;  // start line 48: bit 5 hides the cursor
    INTR(0x10, r);
    EXPECT_EQ(MACHINE.CURSOR_START, 0x30);
    EXPECT_EQ(MACHINE.CURSOR_END, 0);
    r.AX = 0x0200;
    // Row in DH and column in DL, both counted from 0: row 10, column 5.
    r.DX = 0x0A05;
    INTR(0x10, r);
    r.AX = 0x0300;
    INTR(0x10, r);
    EXPECT_EQ(r.DX, 0x0A05);
    EXPECT_EQ(r.CX, 0x3000);
}

// Only AX is set; the test without a driver relies on the other registers starting at zero.
REGISTERS MOUSE(uint16_t function) {
    REGISTERS r;
    r.AX = function;
    INTR(0x33, r);
    return r;
}

TEST_F(BIOS, MouseResetReportsTwoButtonsAndHidesThePointer) {
    // Shown first, so that the count stands at 0 and the reset has to bring it back to -1.
    MOUSE(1);
    REGISTERS r = MOUSE(0);
    EXPECT_EQ(r.AX, 0xFFFF);
    EXPECT_EQ(r.BX, 2);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, -1);
}

TEST_F(BIOS, ShowAndHideNestAndShowIsCappedAtVisible) {
    MOUSE(0);
    MOUSE(1);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0);
    MOUSE(1);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0);
    // Two hides take the count from 0 to -2, so it needs two shows to be visible again.
    MOUSE(2);
    MOUSE(2);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, -2);
    MOUSE(1);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, -1);  // one hide still unmatched
    MOUSE(1);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0);
}

TEST_F(BIOS, WithoutADriverTheMouseInterruptChangesNothing) {
    MACHINE.MOUSE_INSTALLED = false;
    EXPECT_EQ(MOUSE(0).AX, 0);
    MOUSE(1);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, -1);
    // A pressed button and a position other than zero, so that a driver answering by mistake would
    // show in BX and CX.
    MACHINE_SET_MOUSE(5, 5, true, false);
    REGISTERS r = MOUSE(3);
    EXPECT_EQ(r.BX, 0);
    EXPECT_EQ(r.CX, 0);
}

TEST_F(BIOS, ReadingTheMouseIsAnInputPoll) {
    PUMP_COUNTER backend;
    SET_BACKEND(&backend);
    MACHINE_SET_MOUSE(100, 200, true, false);
    REGISTERS r = MOUSE(3);
    EXPECT_EQ(backend.POLLS, 1);
    EXPECT_EQ(r.CX, 100);
    EXPECT_EQ(r.DX, 200);
    EXPECT_EQ(r.BX, 1);
    MACHINE_SET_MOUSE(700, -4, false, true);  // kept on the screen
    r = MOUSE(3);
    EXPECT_EQ(r.CX, 639);
    EXPECT_EQ(r.DX, 0);
    // Bit 0 of BX is the left button and bit 1 the right, so the right one alone reads 2.
    EXPECT_EQ(r.BX, 2);
}

TEST_F(BIOS, TextSegmentsAreTheMachinesTextMemories) {
    EXPECT_EQ(TEXT_SEGMENT(COLOUR_TEXT_SEGMENT), MACHINE.TEXT_MEMORY.data());
    EXPECT_EQ(TEXT_SEGMENT(MONO_TEXT_SEGMENT), MACHINE.MONO_MEMORY.data());
    EXPECT_EQ(TEXT_SEGMENT(0xA000), nullptr);
    uint8_t* screen = TEXT_SEGMENT(COLOUR_TEXT_SEGMENT);
    // A cell is two bytes, character first, so row 25, column 80 starts at (24 * 80 + 79) * 2 =
    // 3998.
    screen[(24 * 80 + 79) * 2] = 0xC9;
    // TEXT_ROW gives UTF-8, where this character takes three bytes, hence the last three.
    EXPECT_EQ(TEXT_ROW(25).substr(TEXT_ROW(25).size() - 3), "╔");
}

TEST_F(BIOS, DirectTextWritesReachTheDisplayAtTheNextInputRead) {
    PUMP_COUNTER backend;
    SET_BACKEND(&backend);
    uint64_t serial = MACHINE.FRAME_SERIAL;
    TEXT_SEGMENT(COLOUR_TEXT_SEGMENT)[0] = 'Q';
    MACHINE_INPUT_POLL();
    EXPECT_GT(MACHINE.FRAME_SERIAL, serial);
    serial = MACHINE.FRAME_SERIAL;
    // Nothing was written since the last poll, so this one must not count as a new frame.
    MACHINE_INPUT_POLL();
    EXPECT_EQ(MACHINE.FRAME_SERIAL, serial);
}

}  // namespace
