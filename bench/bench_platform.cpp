// The platform operations a computer turn makes most often on the map screen:
// saving and restoring the box under a region's figure, the figure's text, the
// status panel's console text on the graphics screen, and charging machine time;
// and reading the map picture's records, once a game.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/libraries/crt.h"
#include "platform/libraries/dos.h"
#include "platform/libraries/graph.h"
#include "platform/machine/machine.h"

namespace {

// The graphics screen full of every colour, as the map is.
void BUSY_GRAPHICS_SCREEN() {
    MACHINE_RESET();
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    std::mt19937 random(3);
    for (uint8_t& p : MACHINE.FRAMEBUFFER) p = static_cast<uint8_t>(random() % 16);
}

// The box under a three-digit figure: 24 x 8 pixels of text and one more each way.
constexpr int16_t BOX_X = 301, BOX_Y = 147, BOX_WIDTH = 25, BOX_HEIGHT = 9;

void BM_GETIMAGE_FIGURE_BOX(benchmark::State& state) {
    BUSY_GRAPHICS_SCREEN();
    std::vector<uint8_t> box(IMAGESIZE(0, 0, BOX_WIDTH - 1, BOX_HEIGHT - 1));
    for (auto _ : state) {
        GETIMAGE(BOX_X, BOX_Y, BOX_X + BOX_WIDTH - 1, BOX_Y + BOX_HEIGHT - 1, box.data());
        benchmark::DoNotOptimize(box.data());
    }
}
BENCHMARK(BM_GETIMAGE_FIGURE_BOX);

void BM_PUTIMAGE_FIGURE_BOX(benchmark::State& state) {
    BUSY_GRAPHICS_SCREEN();
    std::vector<uint8_t> box(IMAGESIZE(0, 0, BOX_WIDTH - 1, BOX_HEIGHT - 1));
    GETIMAGE(BOX_X, BOX_Y, BOX_X + BOX_WIDTH - 1, BOX_Y + BOX_HEIGHT - 1, box.data());
    for (auto _ : state) {
        PUTIMAGE(BOX_X, BOX_Y, box.data(), NORMALPUT);
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
}
BENCHMARK(BM_PUTIMAGE_FIGURE_BOX);

// A figure's box put back and read again at once, as a map figure whose number
// changes does: GETIMAGE then takes the image it has just put back.
void BM_PUTIMAGE_THEN_GETIMAGE_FIGURE_BOX(benchmark::State& state) {
    BUSY_GRAPHICS_SCREEN();
    std::vector<uint8_t> box(IMAGESIZE(0, 0, BOX_WIDTH - 1, BOX_HEIGHT - 1));
    GETIMAGE(BOX_X, BOX_Y, BOX_X + BOX_WIDTH - 1, BOX_Y + BOX_HEIGHT - 1, box.data());
    for (auto _ : state) {
        PUTIMAGE(BOX_X, BOX_Y, box.data(), NORMALPUT);
        GETIMAGE(BOX_X, BOX_Y, BOX_X + BOX_WIDTH - 1, BOX_Y + BOX_HEIGHT - 1, box.data());
        benchmark::DoNotOptimize(box.data());
    }
}
BENCHMARK(BM_PUTIMAGE_THEN_GETIMAGE_FIGURE_BOX);

// A map figure whose number changes, call by call: the saved box put back, read
// again, the new number written over it, and the black pixels under the text put
// back one by one (its box is 4 bytes a plane wide, and the text's cells 24 x 8).
void BM_FIGURE_CHANGE(benchmark::State& state) {
    BUSY_GRAPHICS_SCREEN();
    std::vector<uint8_t> box(IMAGESIZE(0, 0, BOX_WIDTH - 1, BOX_HEIGHT - 1));
    GETIMAGE(BOX_X, BOX_Y, BOX_X + BOX_WIDTH - 1, BOX_Y + BOX_HEIGHT - 1, box.data());
    OUTTEXTXY(BOX_X, BOX_Y, "123");
    for (auto _ : state) {
        PUTIMAGE(BOX_X, BOX_Y, box.data(), NORMALPUT);
        GETIMAGE(BOX_X, BOX_Y, BOX_X + BOX_WIDTH - 1, BOX_Y + BOX_HEIGHT - 1, box.data());
        SETCOLOR(14);
        OUTTEXTXY(BOX_X, BOX_Y, "123");
        for (int gy = 0; gy < 8; ++gy) {
            const uint8_t* planes = &box[4 + gy * 16];
            for (int gx = 0; gx < 24; ++gx) {
                const int b = gx / 8;
                if (((planes[b] | planes[4 + b] | planes[8 + b] | planes[12 + b]) & (0x80 >> (gx % 8))) == 0)
                    PUTPIXEL(static_cast<int16_t>(BOX_X + gx), static_cast<int16_t>(BOX_Y + gy), 0);
            }
        }
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
}
BENCHMARK(BM_FIGURE_CHANGE);

// The same change in one step.
void BM_FIGURE_CHANGE_IN_ONE_STEP(benchmark::State& state) {
    BUSY_GRAPHICS_SCREEN();
    std::vector<uint8_t> box(IMAGESIZE(0, 0, BOX_WIDTH - 1, BOX_HEIGHT - 1));
    TEXT_OVER_SAVED_BOX(nullptr, 0, 0, BOX_X, BOX_Y, BOX_X + BOX_WIDTH - 1, BOX_Y + BOX_HEIGHT - 1, box.data(), "123", 0);
    for (auto _ : state) {
        SETCOLOR(14);
        TEXT_OVER_SAVED_BOX(box.data(), BOX_X, BOX_Y, BOX_X, BOX_Y, BOX_X + BOX_WIDTH - 1, BOX_Y + BOX_HEIGHT - 1,
                            box.data(), "123", 0);
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
}
BENCHMARK(BM_FIGURE_CHANGE_IN_ONE_STEP);

void BM_OUTTEXTXY_FIGURE(benchmark::State& state) {
    BUSY_GRAPHICS_SCREEN();
    for (auto _ : state) {
        OUTTEXTXY(BOX_X, BOX_Y, "123");
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
}
BENCHMARK(BM_OUTTEXTXY_FIGURE);

// One player's status field: fifteen cells of console text on the graphics screen.
void BM_CONSOLE_TEXT_ON_GRAPHICS(benchmark::State& state) {
    BUSY_GRAPHICS_SCREEN();
    TEXTBACKGROUND(1);
    TEXTCOLOR(11);
    for (auto _ : state) {
        GOTOXY(18, 23);
        WRITE("r12 a 345 **iii");
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
    state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(BM_CONSOLE_TEXT_ON_GRAPHICS);

// A status field as the map screen redraws it after a change of any player's
// counts: blanked and written again in pieces while painting is held, the same
// text as before, so that releasing paints nothing.
void BM_CONSOLE_HELD_STATUS_FIELD(benchmark::State& state) {
    BUSY_GRAPHICS_SCREEN();
    TEXTBACKGROUND(1);
    TEXTCOLOR(11);
    for (auto _ : state) {
        CONSOLE_HOLD_PAINTING();
        GOTOXY(18, 23);
        WRITE("               ");
        GOTOXY(18, 23);
        WRITE("r");
        WRITE_NUM(12, 2);
        WRITE(" a");
        WRITE_NUM(345, 4);
        GOTOXY(28, 23);
        WRITE("*");
        WRITE("*");
        CONSOLE_RELEASE_PAINTING();
        benchmark::DoNotOptimize(MACHINE.FRAMEBUFFER.data());
    }
}
BENCHMARK(BM_CONSOLE_HELD_STATUS_FIELD);

// A file of 2-byte records read from start to end, as the map picture is.
void BM_READ_TWO_BYTE_RECORDS(benchmark::State& state) {
    MACHINE_RESET();
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmoria-bench-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    std::vector<uint8_t> bytes(2 * 6600);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write failed");
    close(fd);
    uint8_t record[2];
    for (auto _ : state) {
        DOS_FILE f;
        ASSIGN(f, name);
        RESET(f, 2);
        for (int i = 0; i < 6600; ++i) READ_RECORD(f, record);
        CLOSE(f);
        benchmark::DoNotOptimize(record);
        if (IORESULT() != 0) state.SkipWithError("read failed");
    }
    std::remove(name.c_str());
    state.SetItemsProcessed(state.iterations() * 6600);
}
BENCHMARK(BM_READ_TWO_BYTE_RECORDS);

void BM_MACHINE_CHARGE_WORK(benchmark::State& state) {
    MACHINE_RESET();
    for (auto _ : state) {
        MACHINE_CHARGE_WORK(WORK::IMAGE_PIXEL, 225);
        benchmark::DoNotOptimize(MACHINE.CLOCK_US);
    }
}
BENCHMARK(BM_MACHINE_CHARGE_WORK);

}  // namespace
