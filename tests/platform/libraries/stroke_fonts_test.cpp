// The stroked fonts: what they measure is what they draw, at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/libraries/graph.h"
#include "platform/libraries/stroke_fonts.h"
#include "platform/machine/machine.h"

namespace {

// These point at the linked fonts themselves, not at copies, because registration accepts a font
// by its address and not by its contents.
const STROKE_FONT* const FONTS[] = {&TRIPLEX_FONT, &SMALL_FONT, &SANSSERIF_FONT, &GOTHIC_FONT};

struct BOX {
    // The starting edges lie beyond any screen position, so the first pixel found replaces all
    // four. RIGHT stays at -1 when nothing is found, which is what EMPTY tests.
    int LEFT = 10000, TOP = 10000, RIGHT = -1, BOTTOM = -1;
    bool EMPTY() const { return RIGHT < 0; }
};

// The bounding box of the pixels of a colour, looked for in the top-left
// `width` x `height` of the screen.
BOX INK(uint8_t colour, int width = SCREEN_WIDTH, int height = SCREEN_HEIGHT) {
    BOX b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x] == colour) {
                b.LEFT = std::min(b.LEFT, x);
                b.RIGHT = std::max(b.RIGHT, x);
                b.TOP = std::min(b.TOP, y);
                b.BOTTOM = std::max(b.BOTTOM, y);
            }
    return b;
}

// Writes the framebuffer directly, so the tests that call the STROKE_ functions need no INITGRAPH
// first.
void CLEAR() { MACHINE.FRAMEBUFFER.fill(0); }

// Widths must add up: each piece starts where the measured width of the one before it ends.
// Rounding a width once for a whole string could leave the pieces a pixel off, and the picture
// would differ at some size.
TEST(StrokeFonts, TextDrawnInPiecesAtTheMeasuredEndsIsTheWholeText) {
    const std::string whole = "Velmoria: 1990 Quiz!";
    for (const STROKE_FONT* f : FONTS) {
        for (uint16_t size = STROKE_MIN_SIZE; size <= STROKE_MAX_SIZE; ++size) {
            SCOPED_TRACE(std::string(f->NAME) + " size " + std::to_string(size));
            CLEAR();
            STROKE_OUTTEXT(*f, size, HORIZDIR, 3, 40, whole, 15);
            // A copy, because the same framebuffer is cleared and drawn again for the comparison.
            auto expected = MACHINE.FRAMEBUFFER;
            CLEAR();
            int16_t x = 3;
            for (std::string piece : {"Vel", "moria", ": 19", "90 Q", "uiz!"}) {
                STROKE_OUTTEXT(*f, size, HORIZDIR, x, 40, piece, 15);
                x = static_cast<int16_t>(x + STROKE_TEXTWIDTH(*f, size, piece));
            }
            EXPECT_EQ(x - 3, STROKE_TEXTWIDTH(*f, size, whole));
            EXPECT_TRUE(MACHINE.FRAMEBUFFER == expected);
        }
    }
}

TEST(StrokeFonts, LettersStayInsideTheMeasuredBox) {
    // Letters and digits only: brackets and accents may rise above the body.
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    for (char c = 'a'; c <= 'z'; ++c) letters += c;
    for (char c = '0'; c <= '9'; ++c) letters += c;
    const int x = 20, y = 30;
    for (const STROKE_FONT* f : FONTS) {
        for (uint16_t size = STROKE_MIN_SIZE; size <= STROKE_MAX_SIZE; ++size) {
            SCOPED_TRACE(std::string(f->NAME) + " size " + std::to_string(size));
            // The height belongs to the font and size, not to a letter, so one value serves the
            // whole alphabet. Triplex at size 4 is 38 high, so from y = 30 its last row is 67.
            const int height = STROKE_TEXTHEIGHT(*f, size);
            int top = 10000, bottom = -1;
            for (char c : letters) {
                const std::string one(1, c);
                CLEAR();
                STROKE_OUTTEXT(*f, size, HORIZDIR, x, y, one, 14);
                // Scans 67,600 pixels instead of the screen's 224,000, for each letter, size and
                // font. Ink beyond 260 would go unseen here.
                const BOX ink = INK(14, 260, 260);  // a letter at size 10 is well inside
                ASSERT_FALSE(ink.EMPTY()) << c;
                EXPECT_GE(ink.LEFT, x) << c;
                // The right edge may touch the column where the next letter starts, one past the
                // advance, while the bottom check below is strict.
                EXPECT_LE(ink.RIGHT, x + STROKE_TEXTWIDTH(*f, size, one)) << c;
                EXPECT_GE(ink.TOP, y) << c;
                EXPECT_LT(ink.BOTTOM, y + height) << c;
                top = std::min(top, ink.TOP);
                bottom = std::max(bottom, ink.BOTTOM);
            }
            // The extremes are taken over all the letters together, since a single letter need not
            // touch both edges: the box must be tight as well as large enough.
            EXPECT_EQ(top, y) << "capitals reach the top of the body";
            EXPECT_EQ(bottom, y + height - 1) << "descenders reach its foot";
            // Broad letters fill their advance but for the side bearings.
            CLEAR();
            STROKE_OUTTEXT(*f, size, HORIZDIR, x, y, "HWM", 14);
            const BOX ink = INK(14);
            EXPECT_GT(ink.RIGHT - ink.LEFT, STROKE_TEXTWIDTH(*f, size, "HWM") * 7 / 10);
        }
    }
}

TEST(StrokeFonts, SizesScaleFromTheNormalSizeFour) {
    auto cap_rows = [](const STROKE_FONT& f, uint16_t size) {
        CLEAR();
        STROKE_OUTTEXT(f, size, HORIZDIR, 10, 10, "H", 15);
        BOX b = INK(15);
        // Both end rows are inked, hence the + 1: a capital 28 pixels high covers 29 rows.
        return b.BOTTOM - b.TOP + 1;
    };
    // Capitals 28 pixels high at the normal size (29 rows), Small ones 8.4.
    EXPECT_EQ(cap_rows(TRIPLEX_FONT, 4), 29);
    EXPECT_EQ(cap_rows(SANSSERIF_FONT, 4), 29);
    // 8.4 pixels and the extra row make 9.4, so 9 or 10 rows pass.
    EXPECT_NEAR(cap_rows(SMALL_FONT, 4), 9.4, 1);
    // The height is scaled and rounded before the extra row is added: 28 * 3 / 5 is 16.8, so 17 +
    // 1 = 18. Size 5 gives 37.3, so 37 + 1 = 38.
    EXPECT_EQ(cap_rows(TRIPLEX_FONT, 1), 18) << "size 1 is three fifths of size 4";
    EXPECT_EQ(cap_rows(TRIPLEX_FONT, 5), 38) << "size 5 is four thirds of size 4";
    EXPECT_EQ(cap_rows(TRIPLEX_FONT, 7), 57) << "size 7 is twice size 4";
    EXPECT_EQ(cap_rows(TRIPLEX_FONT, 10), 113) << "size 10 is four times size 4";
    EXPECT_EQ(STROKE_TEXTHEIGHT(TRIPLEX_FONT, 4), 38);
    for (const STROKE_FONT* f : FONTS) {
        // Starts at 2 because each size is compared with the one below it. Rounding may leave two
        // heights equal, but the width of a whole word must grow.
        for (uint16_t size = 2; size <= STROKE_MAX_SIZE; ++size) {
            EXPECT_GE(STROKE_TEXTHEIGHT(*f, size), STROKE_TEXTHEIGHT(*f, size - 1)) << f->NAME << " " << size;
            EXPECT_GT(STROKE_TEXTWIDTH(*f, size, "Velmoria"), STROKE_TEXTWIDTH(*f, size - 1, "Velmoria"));
        }
        // Sizes outside 1 to 10 are measured as the nearest valid one, 0 as 1 and 11 as 10.
        EXPECT_EQ(STROKE_TEXTWIDTH(*f, 0, "Abc"), STROKE_TEXTWIDTH(*f, 1, "Abc"));
        EXPECT_EQ(STROKE_TEXTWIDTH(*f, 11, "Abc"), STROKE_TEXTWIDTH(*f, 10, "Abc"));
        EXPECT_EQ(STROKE_TEXTWIDTH(*f, 4, ""), 0);
    }
    EXPECT_LT(STROKE_TEXTHEIGHT(SMALL_FONT, 5), STROKE_TEXTHEIGHT(TRIPLEX_FONT, 4) / 2) << "Small is the little one";
}

// Measuring and drawing must treat the missing glyph alike, or text after it would be drawn away
// from where its measured position says.
TEST(StrokeFonts, ACharacterWithoutGlyphTakesTheRoomOfASpace) {
    const std::string odd = std::string("A") + static_cast<char>(0x82) + "B";
    EXPECT_EQ(STROKE_TEXTWIDTH(TRIPLEX_FONT, 4, odd), STROKE_TEXTWIDTH(TRIPLEX_FONT, 4, "A B"));
    CLEAR();
    STROKE_OUTTEXT(TRIPLEX_FONT, 4, HORIZDIR, 0, 0, odd, 15);
    auto drawn = MACHINE.FRAMEBUFFER;
    CLEAR();
    STROKE_OUTTEXT(TRIPLEX_FONT, 4, HORIZDIR, 0, 0, "A B", 15);
    EXPECT_TRUE(MACHINE.FRAMEBUFFER == drawn);
}

TEST(StrokeFonts, TextOffTheScreenIsClipped) {
    CLEAR();
    STROKE_OUTTEXT(GOTHIC_FONT, 10, HORIZDIR, -200, 300, "Velmoria Velmoria", 15);
    STROKE_OUTTEXT(GOTHIC_FONT, 10, VERTDIR, 600, 20, "Velmoria", 15);
    // Part of the text still falls on the screen, so clipping must drop the pixels outside without
    // dropping the whole string.
    EXPECT_FALSE(INK(15).EMPTY());
}

TEST(StrokeFonts, OnlyTheLinkedFontsRegister) {
    for (const STROKE_FONT* f : FONTS) {
        EXPECT_EQ(STROKE_REGISTER(f), static_cast<int16_t>(f->NUMBER));
        EXPECT_TRUE(STROKE_REGISTERED(f->NUMBER));
        EXPECT_EQ(STROKE_FONT_NUMBERED(f->NUMBER), f);
    }
    // Equal in contents but at another address, so it is refused with a negative result, as a null
    // pointer is.
    const STROKE_FONT copy = TRIPLEX_FONT;
    EXPECT_LT(STROKE_REGISTER(&copy), 0);
    EXPECT_LT(STROKE_REGISTER(nullptr), 0);
    EXPECT_EQ(STROKE_FONT_NUMBERED(0), nullptr);
    EXPECT_EQ(STROKE_FONT_NUMBERED(5), nullptr);
}

// --- Through the graphics library

TEST(GraphStrokeTextUnregistered, AFontMustBeRegisteredBeforeUse) {
    MACHINE_RESET();  // forgets the registrations
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    SETTEXTSTYLE(TRIPLEXFONT, HORIZDIR, 4);
    EXPECT_EQ(GRAPHRESULT(), GRFONTNOTFOUND);
    // A refused style changes neither font nor size: three characters of 8 pixels give 24, where
    // the requested size 4 would have given 96.
    EXPECT_EQ(TEXTWIDTH("abc"), 24) << "the default font stays";
    ASSERT_GE(REGISTERBGIFONT(&TRIPLEX_FONT), 0);
    SETTEXTSTYLE(TRIPLEXFONT, HORIZDIR, 4);
    EXPECT_EQ(GRAPHRESULT(), GROK);
    EXPECT_EQ(TEXTWIDTH("abc"), STROKE_TEXTWIDTH(TRIPLEX_FONT, 4, "abc"));
    CLOSEGRAPH();
}

// Each test starts from a reset machine in graphics with all four fonts registered. The reset
// comes first because it would forget the registrations. A failed ASSERT in SetUp keeps the test
// body from running.
class GraphStrokeText : public ::testing::Test {
protected:
    void SetUp() override {
        MACHINE_RESET();
        int16_t driver = EGA, mode = EGAHI;
        INITGRAPH(driver, mode, "");
        ASSERT_EQ(GRAPHRESULT(), GROK);
        for (const STROKE_FONT* f : FONTS) ASSERT_GE(REGISTERBGIFONT(f), 0);
    }
    void TearDown() override { CLOSEGRAPH(); }
};

TEST_F(GraphStrokeText, TextStyleSelectsTheFontAndSize) {
    for (const STROKE_FONT* f : FONTS) {
        for (uint16_t size : {1, 4, 5, 10}) {
            SCOPED_TRACE(std::string(f->NAME) + " size " + std::to_string(size));
            SETTEXTSTYLE(f->NUMBER, HORIZDIR, size);
            ASSERT_EQ(GRAPHRESULT(), GROK);
            EXPECT_EQ(TEXTWIDTH("Velmoria"), STROKE_TEXTWIDTH(*f, size, "Velmoria"));
            EXPECT_EQ(TEXTHEIGHT("Velmoria"), STROKE_TEXTHEIGHT(*f, size));
            CLEARDEVICE();
            SETCOLOR(9);
            // Text drawn through the library must match the stroke routine called directly with
            // the same font, size, place and colour, pixel for pixel.
            OUTTEXTXY(100, 50, "Velmoria");
            auto drawn = MACHINE.FRAMEBUFFER;
            CLEARDEVICE();
            STROKE_OUTTEXT(*f, size, HORIZDIR, 100, 50, "Velmoria", 9);
            EXPECT_TRUE(MACHINE.FRAMEBUFFER == drawn);
        }
    }
    SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 1);
    EXPECT_EQ(TEXTWIDTH("abc"), 24);
    EXPECT_EQ(TEXTHEIGHT("abc"), 8);
    SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 3);
    // The default font's 8 x 8 cell is multiplied by the size: 3 characters * 8 * 3 is 72 wide,
    // and 8 * 3 is 24 high.
    EXPECT_EQ(TEXTWIDTH("abc"), 72);
    EXPECT_EQ(TEXTHEIGHT("abc"), 24);
    // A fresh machine has the default style again, whatever the last one was.
    for (uint16_t font : {DEFAULTFONT, TRIPLEXFONT}) {
        SETTEXTSTYLE(font, HORIZDIR, 4);
        MACHINE_RESET();
        EXPECT_EQ(TEXTWIDTH("abc"), 24) << font;
        EXPECT_EQ(TEXTHEIGHT("abc"), 8) << font;
        // The reset has just forgotten every registration, so without this the second pass would
        // ask for a font that is not registered.
        REGISTERBGIFONT(&TRIPLEX_FONT);
    }
}

TEST_F(GraphStrokeText, AFontThatIsNotLinkedIsRefused) {
    const STROKE_FONT copy = SMALL_FONT;
    // The returned code is kept because GRAPHRESULT gives it only once.
    int16_t result = REGISTERBGIFONT(&copy);
    EXPECT_LT(result, 0);
    EXPECT_EQ(GRAPHRESULT(), result);
    EXPECT_EQ(GRAPHRESULT(), GROK) << "reading the result clears it";
}

}  // namespace
