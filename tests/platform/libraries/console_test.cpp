// The console: cursor, colours, writing with wrap and scroll in text mode and
// on the graphics screen, text modes, the keyboard and time.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/libraries/crt.h"
#include "platform/machine/fonts.h"
#include "platform/machine/keys.h"
#include "platform/machine/snapshot.h"
#include "tests/support/platform_fixture.h"

namespace {

// A backend that counts what it is asked and brings nothing.
class COUNTING_BACKEND final : public BACKEND {
public:
    int POLLS = 0, WAITS = 0, TONES = 0;
    void PUMP(bool wait) override {
        ++(wait ? WAITS : POLLS);
        if (wait) MACHINE_PUSH_KEY('w', 0x11);
    }
    void DELAY(unsigned ms) override { MACHINE.CLOCK_US += ms * 1000ull; }
    void TONE_CHANGED() override { ++TONES; }
};

using CONSOLE = PLATFORM_TEST;

TEST_F(CONSOLE, WritesWrapAtColumn80) {
    TEXTCOLOR(14);
    TEXTBACKGROUND(1);
    GOTOXY(79, 1);
    WRITE("abc");
    EXPECT_EQ(CELL_CHAR(79, 1), 'a');
    EXPECT_EQ(CELL_CHAR(80, 1), 'b');
    EXPECT_EQ(CELL_CHAR(1, 2), 'c');
    EXPECT_EQ(CELL_ATTR(1, 2), 0x1E);
    EXPECT_EQ(WHEREX(), 2);
    EXPECT_EQ(WHEREY(), 2);
}

TEST_F(CONSOLE, WritingTheLastCellScrollsTheTextScreen) {
    GOTOXY(1, 1);
    WRITE("top");
    GOTOXY(1, 2);
    WRITE("second");
    TEXTBACKGROUND(2);
    GOTOXY(80, 25);
    WRITE('x');
    EXPECT_EQ(TEXT_ROW(1).substr(0, 6), "second");
    EXPECT_EQ(CELL_CHAR(80, 24), 'x');
    EXPECT_EQ(TEXT_ROW(25), std::string(80, ' '));
    EXPECT_EQ(CELL_ATTR(1, 25), 0x27);  // the new row in the current colours
    EXPECT_EQ(WHEREX(), 1);
    EXPECT_EQ(WHEREY(), 25);
    WRITELN("");
    EXPECT_EQ(CELL_CHAR(80, 23), 'x');  // a line feed on the last row scrolls too
}

TEST_F(CONSOLE, OnTheGraphicsScreenCellsAreDrawnAndKeptAsText) {
    START_GRAPHICS();
    TEXTCOLOR(14);
    TEXTBACKGROUND(1);
    GOTOXY(3, 25);
    WRITE("Hi");
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(PIXEL(16 + x, 336 + y), (FONT_8X14[uint8_t{'H'}][y] & (0x80 >> x)) ? 14 : 1) << x << "," << y;
    EXPECT_EQ(TEXT_ROW(25), "  Hi" + std::string(76, ' '));
    EXPECT_EQ(MACHINE.GRAPHICS_TEXT[(24 * 80 + 2) * 2 + 1], 0x1E);
    EXPECT_EQ(CELL_CHAR(3, 25), ' ');  // the text memory is not the screen now
    CLEARDEVICE();
    EXPECT_EQ(TEXT_ROW(25), std::string(80, ' '));
}

TEST_F(CONSOLE, WritingTheLastCellScrollsTheGraphicsScreen) {
    START_GRAPHICS();
    TEXTCOLOR(15);
    GOTOXY(1, 2);
    WRITE("A");
    SETCOLOR(4);
    LINE(0, 349, 639, 349);
    GOTOXY(80, 25);
    WRITE('z');
    EXPECT_EQ(TEXT_ROW(1)[0], 'A');
    EXPECT_EQ(TEXT_ROW(24)[79], 'z');
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(PIXEL(x, y), (FONT_8X14[uint8_t{'A'}][y] & (0x80 >> x)) ? 15 : 0);
    EXPECT_EQ(PIXEL(0, 335), 4);    // the line moved up a cell row
    EXPECT_EQ(PIXEL(100, 349), 0);  // the new row in the background colour
}

TEST_F(CONSOLE, ClearScreenUsesTheBackgroundColour) {
    GOTOXY(10, 10);
    TEXTCOLOR(7);
    TEXTBACKGROUND(4);
    CLRSCR();
    EXPECT_EQ(CELL_ATTR(1, 1), 0x47);
    EXPECT_EQ(CELL_ATTR(80, 25), 0x47);
    EXPECT_EQ(WHEREX(), 1);
    EXPECT_EQ(WHEREY(), 1);
    START_GRAPHICS();
    TEXTBACKGROUND(1);
    WRITE("x");
    CLRSCR();
    EXPECT_EQ(PIXEL(0, 0), 1);
    EXPECT_EQ(PIXEL(639, 349), 1);
    EXPECT_EQ(TEXT_ROW(1), std::string(80, ' '));
}

TEST_F(CONSOLE, ColoursTakeFourBitsEach) {
    TEXTATTR = 0;
    TEXTCOLOR(0x1C);
    EXPECT_EQ(TEXTATTR, 0x0C);
    TEXTBACKGROUND(9);  // bit 7 is a bright background, not blinking
    EXPECT_EQ(TEXTATTR, 0x9C);
    TEXTCOLOR(2);
    EXPECT_EQ(TEXTATTR, 0x92);
}

TEST_F(CONSOLE, TextModeClearsInAttribute7AndHomesTheCursor) {
    TEXTATTR = 0x4E;
    GOTOXY(5, 5);
    WRITE("junk");
    TEXTMODE(C80);
    EXPECT_EQ(TEXTATTR, 0x07);
    EXPECT_EQ(CELL_CHAR(5, 5), ' ');
    EXPECT_EQ(CELL_ATTR(5, 5), 0x07);
    EXPECT_EQ(WHEREX(), 1);
    EXPECT_EQ(MACHINE.VIDEO_MODE, 3);
    EXPECT_EQ(MACHINE.CURSOR_START, 6);
}

TEST_F(CONSOLE, MonochromeMachineWritesTheMonochromeMemory) {
    MACHINE_RESET(VIDEO_MODE_TEXT_MONO);
    TEXTMODE(C80);  // a monochrome adapter stays in mode 7
    EXPECT_EQ(MACHINE.VIDEO_MODE, VIDEO_MODE_TEXT_MONO);
    WRITE("mono");
    EXPECT_EQ(MACHINE.MONO_MEMORY[0], 'm');
    EXPECT_EQ(MACHINE.TEXT_MEMORY[0], ' ');
    EXPECT_EQ(TEXT_ROW(1).substr(0, 4), "mono");
}

TEST_F(CONSOLE, ControlCharactersMoveTheCursor) {
    GOTOXY(10, 3);
    WRITE("ab\bc");
    EXPECT_EQ(CELL_CHAR(11, 3), 'c');
    WRITE("\r");
    EXPECT_EQ(WHEREX(), 1);
    WRITELN("x");
    EXPECT_EQ(WHEREY(), 4);
    EXPECT_EQ(WHEREX(), 1);
    GOTOXY(0, 5);
    GOTOXY(81, 5);
    GOTOXY(5, 26);
    EXPECT_EQ(WHEREY(), 4);  // out-of-range positions are ignored
}

TEST_F(CONSOLE, NumbersAreRightAlignedAndNeverCut) {
    GOTOXY(1, 1);
    WRITE_NUM(42, 5);
    WRITE_NUM(-5);
    WRITE_NUM(123456, 2);
    EXPECT_EQ(TEXT_ROW(1).substr(0, 13), "   42-5123456");
}

TEST_F(CONSOLE, KeyBufferHoldsFifteenKeystrokes) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(MACHINE_PUSH_KEY(static_cast<uint8_t>('a' + i), 0));
    EXPECT_FALSE(MACHINE_PUSH_KEY('z', 0));
    EXPECT_TRUE(KEYPRESSED());
    for (int i = 0; i < 15; ++i) EXPECT_EQ(READKEY(), 'a' + i);
    EXPECT_FALSE(KEYPRESSED());
}

TEST_F(CONSOLE, AnExtendedKeyArrivesAsZeroThenItsScanCode) {
    auto f1 = KEY_BY_NAME("f1");
    ASSERT_TRUE(f1);
    MACHINE_PUSH_KEY(f1->CHARACTER, f1->SCAN);
    MACHINE_PUSH_KEY('q', 0x10);
    EXPECT_EQ(READKEY(), 0);
    EXPECT_TRUE(KEYPRESSED());
    EXPECT_EQ(READKEY(), 0x3B);
    EXPECT_EQ(READKEY(), 'q');
}

TEST_F(CONSOLE, KeyNamesAndCharacters) {
    struct CASE {
        const char* NAME;
        uint8_t CHARACTER, SCAN;
    };
    const CASE cases[] = {
        {"Enter", 13, 0x1C}, {"esc", 27, 0x01}, {"BACKSPACE", 8, 0x0E}, {"Tab", 9, 0x0F},
        {"Space", 32, 0x39}, {"F10", 0, 0x44},  {"Up", 0, 0x48},        {"Down", 0, 0x50},
        {"Left", 0, 0x4B},   {"Right", 0, 0x4D}, {"Home", 0, 0x47},     {"End", 0, 0x4F},
        {"PgUp", 0, 0x49},   {"PgDn", 0, 0x51},  {"Ins", 0, 0x52},      {"Del", 0, 0x53},
    };
    for (const CASE& c : cases) {
        auto k = KEY_BY_NAME(c.NAME);
        ASSERT_TRUE(k) << c.NAME;
        EXPECT_EQ(k->CHARACTER, c.CHARACTER) << c.NAME;
        EXPECT_EQ(k->SCAN, c.SCAN) << c.NAME;
    }
    EXPECT_FALSE(KEY_BY_NAME("F11"));
    EXPECT_EQ(KEY_FOR_CHARACTER('a').SCAN, 0x1E);
    EXPECT_EQ(KEY_FOR_CHARACTER('A').SCAN, 0x1E);
    EXPECT_EQ(KEY_FOR_CHARACTER('0').SCAN, 0x0B);
    EXPECT_EQ(KEY_FOR_CHARACTER(13).SCAN, 0x1C);
}

TEST_F(CONSOLE, ReadKeyWaitsThroughTheBackendAndKeyPressedPolls) {
    COUNTING_BACKEND backend;
    SET_BACKEND(&backend);
    EXPECT_FALSE(KEYPRESSED());
    EXPECT_EQ(backend.POLLS, 1);
    EXPECT_EQ(READKEY(), 'w');
    EXPECT_EQ(backend.WAITS, 1);
    MACHINE_PUSH_KEY('k', 0);
    EXPECT_EQ(READKEY(), 'k');  // a waiting key needs no pump
    EXPECT_EQ(backend.WAITS, 1);
}

TEST_F(CONSOLE, EmptyPollsLetAboutAMillisecondPass) {
    COUNTING_BACKEND backend;
    SET_BACKEND(&backend);
    uint64_t start = MACHINE.CLOCK_US;
    for (int i = 0; i < 10; ++i) KEYPRESSED();
    EXPECT_EQ(MACHINE.EMPTY_POLLS, 10u);
    EXPECT_EQ(MACHINE.CLOCK_US - start, 10'000u);
    WRITE("x");  // output ends a run of empty polls
    EXPECT_EQ(MACHINE.EMPTY_POLLS, 0u);
}

TEST_F(CONSOLE, DelayAndSoundGoThroughTheBackend) {
    COUNTING_BACKEND backend;
    SET_BACKEND(&backend);
    uint64_t start = MACHINE.CLOCK_US;
    DELAY(30);
    EXPECT_EQ(MACHINE.CLOCK_US - start, 30'000u);
    SOUND(200);
    EXPECT_EQ(MACHINE.TONE_HZ, 200);
    NOSOUND();
    EXPECT_EQ(MACHINE.TONE_HZ, 0);
    EXPECT_EQ(backend.TONES, 2);
}

// Every charge as the backend sees it: the clock and the screen.
class CHARGE_RECORDER final : public BACKEND {
public:
    struct CHARGE {
        uint64_t CLOCK_US;
        decltype(MACHINE.FRAMEBUFFER) SCREEN;
        bool operator==(const CHARGE&) const = default;
    };
    std::vector<CHARGE> CHARGES;
    void PUMP(bool) override {}
    void DELAY(unsigned ms) override { MACHINE_CHARGE(uint64_t{ms} * 1000); }
    void CLOCK_ADVANCED() override { CHARGES.push_back({MACHINE.CLOCK_US, MACHINE.FRAMEBUFFER}); }
};

TEST_F(CONSOLE, CharactersThatPaintNothingAreChargedTogetherBeforeTheNextPainting) {
    // The turn line written again with one digit changed: a paced window sees
    // the time of the eleven cells before the digit pass, then the digit painted
    // and charged, then the rest, in that order.
    START_GRAPHICS();
    const std::string line = "Turn : 00041   Current Megapower : 03", next = "Turn : 00042   Current Megapower : 03";
    GOTOXY(1, 25);
    WRITE(next);
    const auto after = MACHINE.FRAMEBUFFER;
    GOTOXY(1, 25);
    WRITE(line);
    const auto before = MACHINE.FRAMEBUFFER;
    ASSERT_FALSE(before == after);
    CHARGE_RECORDER recorder;
    SET_BACKEND(&recorder);
    GOTOXY(1, 25);
    const uint64_t clock = MACHINE.CLOCK_US;
    const uint64_t cell = WORK_COSTS[static_cast<std::size_t>(WORK::CONSOLE_CHAR_GRAPH)].NANOSECONDS / 1000;
    WRITE(next);
    const std::vector<CHARGE_RECORDER::CHARGE> expected = {
        {clock + 11 * cell, before}, {clock + 12 * cell, after}, {clock + 37 * cell, after}};
    EXPECT_TRUE(recorder.CHARGES == expected);
    EXPECT_EQ(WHEREX(), 38);
    // Written as it stands, the line is one charge and paints nothing.
    recorder.CHARGES.clear();
    GOTOXY(1, 25);
    WRITE(next);
    EXPECT_TRUE(recorder.CHARGES == (std::vector<CHARGE_RECORDER::CHARGE>{{clock + 74 * cell, after}}));
}

TEST_F(CONSOLE, HeldTextIsPaintedWhereItShowsSomethingNewAndNotUnderADrawing) {
    START_GRAPHICS();
    TEXTBACKGROUND(1);
    TEXTCOLOR(14);
    const auto field = [](int16_t row, const char* text) {
        GOTOXY(60, row);
        WRITE("               ");
        GOTOXY(60, row);
        WRITE(text);
    };
    field(23, "r12 a 345");
    field(10, "r12 a 345");
    const auto shown = MACHINE.FRAMEBUFFER;
    // Blanked and written again with one digit changed: one cell painted.
    uint64_t serial = MACHINE.FRAME_SERIAL;
    CONSOLE_HOLD_PAINTING();
    field(23, "r12 a 346");
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == shown);  // nothing shows before the hold ends
    CONSOLE_RELEASE_PAINTING();
    EXPECT_EQ(MACHINE.FRAME_SERIAL - serial, 2u + 1u);  // two cursor moves, one cell
    // The pixels of a field: columns 60..74 of its row.
    const auto field_pixels = [](int16_t row) {
        std::vector<uint8_t> pixels;
        for (int y = (row - 1) * CELL_HEIGHT; y < row * CELL_HEIGHT; ++y)
            for (int x = 59 * CELL_WIDTH; x < 74 * CELL_WIDTH; ++x) pixels.push_back(PIXEL(x, y));
        return pixels;
    };
    const std::vector<uint8_t> digit_changed = field_pixels(23);
    field(10, "r12 a 346");  // the same cells written plainly give the same pixels
    EXPECT_EQ(field_pixels(10), digit_changed);
    // A drawing over a field's row while its text is held: the drawing stays,
    // the other field shows its new text, and the next write paints the first.
    CONSOLE_HOLD_PAINTING();
    field(23, "r13 a 346");
    field(10, "r13 a 346");
    SETCOLOR(4);
    LINE(0, 22 * CELL_HEIGHT + 3, 639, 22 * CELL_HEIGHT + 3);
    CONSOLE_RELEASE_PAINTING();
    EXPECT_NE(field_pixels(10), digit_changed);
    std::vector<uint8_t> under_line = digit_changed;
    std::fill_n(under_line.begin() + 3 * 15 * CELL_WIDTH, 15 * CELL_WIDTH, 4);
    EXPECT_EQ(field_pixels(23), under_line);
    // The cells the drawing went over are no longer waiting: a later hold paints
    // only what it writes.
    CONSOLE_HOLD_PAINTING();
    GOTOXY(60, 23);
    WRITE("r");
    CONSOLE_RELEASE_PAINTING();
    for (int y = 0; y < CELL_HEIGHT; ++y)
        std::copy_n(digit_changed.begin() + y * 15 * CELL_WIDTH, CELL_WIDTH, under_line.begin() + y * 15 * CELL_WIDTH);
    EXPECT_EQ(field_pixels(23), under_line);
    field(23, "r13 a 346");
    EXPECT_EQ(field_pixels(23), field_pixels(10));
}

// A status field in one step leaves the machine as its texts written one by one
// with painting held leave it: cells, pixels, what the console knows is painted,
// cursor and clock.
TEST_F(CONSOLE, AFieldInOneStepIsItsTextsWrittenOneByOne) {
    struct PIECE {
        int16_t COLUMN;
        std::string TEXT;
    };
    struct CASE {
        const char* NAME;
        int16_t ROW;
        std::vector<PIECE> BEFORE;  // written first, plainly
        bool DRAWING_OVER;          // then a line drawn across the row
        std::vector<PIECE> FIELD;
        std::string SHOWN;          // what the field's pieces leave from its first column
    };
    const std::vector<PIECE> field = {{60, std::string(15, ' ')}, {60, "r12 a 345"}, {70, "**"}};
    const std::string shown = "r12 a 345 **   ";
    const std::vector<PIECE> at_end = {{66, std::string(15, ' ')}, {66, "r 3 a  12"}, {76, "SSLAA"}};
    const CASE cases[] = {
        {"on a clear row", 23, {}, false, field, shown},
        {"over itself", 23, field, false, field, shown},
        {"one figure changed", 23, {{60, "r12 a 346 **"}}, false, field, shown},
        {"over a drawing", 23, field, true, field, shown},
        {"counts wider than their place", 10, {}, false, {{60, std::string(15, ' ')}, {60, "r12 a 123456"}, {70, "*"}},
         "r12 a 1234*6   "},
        {"to the row's end", 24, at_end, false, at_end, "r 3 a  12 SSLAA"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        MACHINE_RESET();
        START_GRAPHICS();
        TEXTBACKGROUND(1);
        TEXTCOLOR(14);
        for (const PIECE& piece : c.BEFORE) {
            GOTOXY(piece.COLUMN, c.ROW);
            WRITE(piece.TEXT);
        }
        if (c.DRAWING_OVER) {
            SETCOLOR(4);
            LINE(0, (c.ROW - 1) * CELL_HEIGHT + 3, 639, (c.ROW - 1) * CELL_HEIGHT + 3);
        }
        const MACHINE_STATE start = MACHINE;
        CONSOLE_HOLD_PAINTING();
        std::size_t written = 0;
        for (const PIECE& piece : c.FIELD) {
            GOTOXY(piece.COLUMN, c.ROW);
            WRITE(piece.TEXT);
            written += piece.TEXT.size();
        }
        CONSOLE_RELEASE_PAINTING();
        const MACHINE_STATE by_pieces = MACHINE;
        MACHINE = start;
        GOTOXY(c.FIELD.front().COLUMN, c.ROW);
        const std::size_t cursor_after =
            static_cast<std::size_t>(c.FIELD.back().COLUMN - c.FIELD.front().COLUMN) + c.FIELD.back().TEXT.size();
        ASSERT_TRUE(CONSOLE_WRITE_FIELD(c.SHOWN, written, cursor_after));
        EXPECT_TRUE(MACHINE.FRAMEBUFFER == by_pieces.FRAMEBUFFER);
        EXPECT_TRUE(MACHINE.GRAPHICS_TEXT == by_pieces.GRAPHICS_TEXT);
        EXPECT_TRUE(MACHINE.CELL_PAINTED == by_pieces.CELL_PAINTED);
        EXPECT_EQ(MACHINE.PAINTED_ROWS, by_pieces.PAINTED_ROWS);
        EXPECT_EQ(WHEREX(), by_pieces.CURSOR_X + 1);
        EXPECT_EQ(WHEREY(), by_pieces.CURSOR_Y + 1);
        EXPECT_EQ(MACHINE.CLOCK_US, by_pieces.CLOCK_US);
        EXPECT_EQ(MACHINE.CLOCK_NS, by_pieces.CLOCK_NS);
        EXPECT_GT(MACHINE.CLOCK_US, start.CLOCK_US);
    }
}

TEST_F(CONSOLE, AFieldTheConsoleCannotTakeInOneStepChangesNothing) {
    const auto refused = [](const char* name, std::string_view shown, int16_t column, int16_t row) {
        SCOPED_TRACE(name);
        GOTOXY(column, row);
        const MACHINE_STATE before = MACHINE;
        EXPECT_FALSE(CONSOLE_WRITE_FIELD(shown, shown.size(), shown.size()));
        EXPECT_TRUE(MACHINE.FRAMEBUFFER == before.FRAMEBUFFER && MACHINE.TEXT_MEMORY == before.TEXT_MEMORY &&
                    MACHINE.GRAPHICS_TEXT == before.GRAPHICS_TEXT);
        EXPECT_EQ(MACHINE.CLOCK_US, before.CLOCK_US);
        EXPECT_EQ(WHEREX(), column);
    };
    refused("in text mode", "r 1 a   1", 2, 23);
    START_GRAPHICS();
    refused("past the row's end", "r 1 a   1", 75, 23);
    refused("to the screen's last cell", "r 1 a   1", 72, 25);
    refused("with a control character", "r 1\ra   1", 2, 23);
    refused("empty", "", 2, 23);
    CONSOLE_HOLD_PAINTING();
    refused("while painting is held", "r 1 a   1", 2, 23);
    CONSOLE_RELEASE_PAINTING();
}

// The ways the console writes a text again over cells that showed it: each
// one leaves unpainted the cells it takes to show their text already. The text
// ends at the row's end, so that a whole write of it takes the long way.
const std::string CELLS_TEXT = "Turn : 00041";
constexpr int16_t CELLS_COLUMN = 69, CELLS_ROW = 24;
struct WAY_OF_WRITING {
    const char* NAME;
    void (*WRITE_TEXT)();
};
const WAY_OF_WRITING WAYS_OF_WRITING[] = {
    {"in one write", [] { WRITE(CELLS_TEXT); }},
    {"short of the row's end, then one character",
     [] {
         WRITE(std::string_view(CELLS_TEXT).substr(0, CELLS_TEXT.size() - 1));
         WRITE(CELLS_TEXT.back());
     }},
    {"a character at a time",
     [] {
         for (char c : CELLS_TEXT) WRITE(c);
     }},
    {"with painting held",
     [] {
         CONSOLE_HOLD_PAINTING();
         WRITE(CELLS_TEXT);
         CONSOLE_RELEASE_PAINTING();
     }},
    {"as a field", [] { ASSERT_TRUE(CONSOLE_WRITE_FIELD(CELLS_TEXT, CELLS_TEXT.size(), CELLS_TEXT.size())); }},
};

void WRITE_CELLS_TEXT(const WAY_OF_WRITING& way) {
    TEXTBACKGROUND(1);
    TEXTCOLOR(14);
    GOTOXY(CELLS_COLUMN, CELLS_ROW);
    way.WRITE_TEXT();
}

// The pixels of the text's cells.
std::vector<uint8_t> CELLS_PIXELS() {
    std::vector<uint8_t> pixels;
    for (int y = (CELLS_ROW - 1) * CELL_HEIGHT; y < CELLS_ROW * CELL_HEIGHT; ++y)
        for (int x = (CELLS_COLUMN - 1) * CELL_WIDTH; x < SCREEN_WIDTH; ++x)
            pixels.push_back(MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]);
    return pixels;
}

// Every drawing call that can paint over console cells tells the console so:
// the text written again over the drawing shows as before, whichever way the
// console writes it. (A Debug build stops at once at a cell left unpainted that
// shows other pixels than its text.)
TEST_F(CONSOLE, TextWrittenAgainOverAnyDrawingShowsAsBefore) {
    struct DRAWING {
        const char* NAME;
        void (*BEFORE)();  // before the text is written, for a drawing that needs it
        void (*DRAW)();    // over the text's cells (x 544..639, y 322..335)
    };
    static std::array<uint8_t, 2048> image, save;
    const auto nothing = [] {};
    const auto small_image = [] {  // 16 x 8, kept beside its pixels
        SETCOLOR(5);
        RECTANGLE(0, 0, 15, 7);
        GETIMAGE(0, 0, 15, 7, image.data());
    };
    const auto large_image = [] {  // 64 x 20, too large to keep
        SETCOLOR(5);
        LINE(0, 0, 63, 19);
        GETIMAGE(0, 0, 63, 19, image.data());
    };
    const auto figure = [] {  // a map figure's box, with its number
        SETCOLOR(15);
        TEXT_OVER_SAVED_BOX(nullptr, 0, 0, 600, 320, 623, 335, save.data(), "12", 0);
    };
    const DRAWING drawings[] = {
        {"PUTPIXEL", nothing, [] { PUTPIXEL(560, 330, 4); }},
        {"a line along a row", nothing,
         [] {
             SETCOLOR(4);
             LINE(500, 325, 639, 325);
         }},
        {"a slanting line", nothing,
         [] {
             SETCOLOR(4);
             LINE(544, 322, 570, 335);
         }},
        {"RECTANGLE", nothing,
         [] {
             SETCOLOR(4);
             RECTANGLE(550, 324, 580, 333);
         }},
        {"FLOODFILL", nothing,
         [] {
             SETFILLSTYLE(SOLIDFILL, 2);
             FLOODFILL(0, 0, 4);
         }},
        {"FLOODFILL over the runs of the last fill", [] {
             SETFILLSTYLE(SOLIDFILL, 2);
             FLOODFILL(0, 0, 4);
             SETFILLSTYLE(SOLIDFILL, 0);
             FLOODFILL(0, 0, 4);
         },
         [] {
             SETFILLSTYLE(SOLIDFILL, 2);
             FLOODFILL(0, 0, 4);
         }},
        {"FLOODFILL_BY_SCAN", nothing,
         [] {
             SETFILLSTYLE(SOLIDFILL, 2);
             FLOODFILL_BY_SCAN(0, 0, 4);
         }},
        {"PUTIMAGE of a kept image", small_image, [] { PUTIMAGE(560, 324, image.data(), NORMALPUT); }},
        {"PUTIMAGE of a large image", large_image, [] { PUTIMAGE(560, 318, image.data(), NORMALPUT); }},
        {"PUTIMAGE with XORPUT", small_image, [] { PUTIMAGE(560, 324, image.data(), XORPUT); }},
        {"PUTIMAGE with ORPUT", small_image, [] { PUTIMAGE(560, 324, image.data(), ORPUT); }},
        {"PUTIMAGE with ANDPUT", small_image, [] { PUTIMAGE(560, 324, image.data(), ANDPUT); }},
        {"PUTIMAGE with NOTPUT", small_image, [] { PUTIMAGE(560, 324, image.data(), NOTPUT); }},
        {"PUTIMAGE partly off the screen", large_image, [] { PUTIMAGE(600, 330, image.data(), NORMALPUT); }},
        {"OUTTEXTXY", nothing,
         [] {
             SETCOLOR(4);
             OUTTEXTXY(552, 325, "Zz");
         }},
        {"OUTTEXTXY partly off the screen", nothing,
         [] {
             SETCOLOR(4);
             OUTTEXTXY(630, 325, "Zz");
         }},
        {"OUTTEXTXY at size 2", nothing,
         [] {
             SETCOLOR(4);
             SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 2);
             OUTTEXTXY(552, 316, "Zz");
         }},
        {"OUTTEXTXY upwards", nothing,
         [] {
             SETCOLOR(4);
             SETTEXTSTYLE(DEFAULTFONT, VERTDIR, 1);
             OUTTEXTXY(560, 318, "Zz");
         }},
        {"OUTTEXTXY in a stroked font", nothing,
         [] {
             SETCOLOR(4);
             REGISTERBGIFONT(&SMALL_FONT);
             SETTEXTSTYLE(SMALLFONT, HORIZDIR, 6);
             OUTTEXTXY(550, 316, "WW");
         }},
        {"TEXT_OVER_SAVED_BOX", nothing,
         [] {
             SETCOLOR(15);
             TEXT_OVER_SAVED_BOX(nullptr, 0, 0, 560, 320, 583, 335, save.data(), "12", 0);
         }},
        {"TEXT_OVER_SAVED_BOX in the box of the last", figure,
         [] {
             SETCOLOR(15);
             TEXT_OVER_SAVED_BOX(save.data(), 600, 320, 600, 320, 623, 335, save.data(), "34", 0);
         }},
        {"TEXT_OVER_SAVED_BOX in another box, above the cells", figure,
         [] {
             SETCOLOR(15);
             TEXT_OVER_SAVED_BOX(save.data(), 600, 320, 560, 300, 583, 315, save.data(), "5", 0);
         }},
        {"CLEARDEVICE", nothing, [] { CLEARDEVICE(); }},
        {"INITGRAPH", nothing, [] { START_GRAPHICS(); }},
    };
    for (const DRAWING& drawing : drawings) {
        for (const WAY_OF_WRITING& way : WAYS_OF_WRITING) {
            SCOPED_TRACE(std::string(drawing.NAME) + ", written " + way.NAME);
            MACHINE_RESET();
            START_GRAPHICS();
            drawing.BEFORE();
            WRITE_CELLS_TEXT(way);
            const std::vector<uint8_t> shown = CELLS_PIXELS();
            drawing.DRAW();
            ASSERT_NE(CELLS_PIXELS(), shown);  // the drawing went over the cells
            WRITE_CELLS_TEXT(way);
            EXPECT_EQ(CELLS_PIXELS(), shown);
        }
    }
}

#if defined(VELMORIA_CHECK_INVARIANTS)
// Pixels put straight into the framebuffer over console cells, as a drawing
// call that forgot to tell the console would leave them: the next write of
// the text there stops a Debug build, whichever way it is written.
TEST_F(CONSOLE, AnyWriteOverCellsDrawnOverUntoldStopsADebugBuild) {
    for (const WAY_OF_WRITING& way : WAYS_OF_WRITING) {
        SCOPED_TRACE(way.NAME);
        MACHINE_RESET();
        START_GRAPHICS();
        WRITE_CELLS_TEXT(way);
        MACHINE.FRAMEBUFFER[((CELLS_ROW - 1) * CELL_HEIGHT + 5) * SCREEN_WIDTH + (CELLS_COLUMN + 3) * CELL_WIDTH + 2] ^= 1;
        EXPECT_DEATH(WRITE_CELLS_TEXT(way), "column 73, row 24 shows other pixels than its text");
    }
}
#endif

TEST_F(CONSOLE, ConsoleOutputChargesTime) {
    uint64_t start = MACHINE.CLOCK_US;
    WRITE(std::string(100, 'x'));
    uint64_t text = MACHINE.CLOCK_US - start;
    START_GRAPHICS();
    start = MACHINE.CLOCK_US;
    WRITE(std::string(100, 'x'));
    uint64_t graphics = MACHINE.CLOCK_US - start;
    EXPECT_GT(text, 0u);
    EXPECT_GT(graphics, text);
    EXPECT_LT(graphics / 100, 1000u);  // well under a millisecond a character
}

}  // namespace
