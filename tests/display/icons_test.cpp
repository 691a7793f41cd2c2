// The icon unit, the icon file our tool makes, and the icon bar's clicks.
#include <cstring>
#include <fstream>
#include <set>

#include "mouse_fixture.h"
#include "platform/libraries/system.h"
#include "tests/support/scripted_input.h"

namespace {

// The stream is opened in binary so that no byte is translated. A file that cannot be opened gives
// an empty vector, so callers that slice the result need the right size first.
std::vector<uint8_t> READ_FILE(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WRITE_FILE(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The picture record of a slot as the graphics layer would put it on the screen.
std::vector<uint8_t> RECORD_OF(const ICON_ARRAY& image) {
    // The low byte of each size goes first, as in the icon file, so the result can be compared
    // both with the file's records and with BOX_AT. BODY must fit in what the record has left
    // after these 4 bytes.
    std::vector<uint8_t> bytes(ICON_RECORD_SIZE);
    bytes[0] = static_cast<uint8_t>(image.SIZES[0] & 0xFF);
    bytes[1] = static_cast<uint8_t>(image.SIZES[0] >> 8);
    bytes[2] = static_cast<uint8_t>(image.SIZES[1] & 0xFF);
    bytes[3] = static_cast<uint8_t>(image.SIZES[1] >> 8);
    std::memcpy(bytes.data() + 4, image.BODY.data(), image.BODY.size());
    return bytes;
}

// The screen's 25 x 20 box at (x, y) as a picture record.
std::vector<uint8_t> BOX_AT(int16_t x, int16_t y) {
    // Zero-filled because GETIMAGE writes only 324 of the 330 bytes: 4 of header, then 20 rows of
    // 4 planes of 4 bytes. The last 6 must stay 0 to match the padding of a record from the file.
    std::vector<uint8_t> bytes(ICON_RECORD_SIZE, 0);
    GETIMAGE(x, y, static_cast<int16_t>(x + ICON_X), static_cast<int16_t>(y + ICON_Y), bytes.data());
    return bytes;
}

class IconTest : public MouseTest {
protected:
    // The file must be copied first, since PLACE_ICONS loads it by name. A test that wants the
    // marker elsewhere sets LAST_ICON_NUM before calling this.
    void PLACE_BAR() {
        COPY_BUILT(BAR_ICON_FILE);
        PLACE_ICONS();
    }
    // The marker's top-left corner pixel for icon L.
    static uint8_t MARKER_PIXEL(int L) { return PIXEL_AT(40 * L + 3, 3); }
    // Gives the marked icon's number, 0 when none is marked and -1 when several are, so that
    // comparing with one number also proves there is no second marker.
    static int MARKED() {
        int marked = 0;
        for (int L = 1; L <= BAR_ICONS; ++L)
            if (MARKER_PIXEL(L) == 14) marked = marked == 0 ? L : -1;
        return marked;
    }
};

TEST_F(IconTest, TheToolWritesTwentySixRecordsOfTwentyFiveByTwentyPictures) {
    const std::vector<uint8_t> file = READ_FILE(BUILT(BAR_ICON_FILE));
    // An ASSERT, because the slices below would run past the end of a shorter file. 26 records of
    // 330 bytes make 8580.
    ASSERT_EQ(file.size(), 8580u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 330), std::vector<uint8_t>(330, 0))
        << "record 0 is unused";
    for (int k = 1; k <= NUM_ICONS; ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        // Records are found by their number alone, with record 0 as an unused gap: icon 3 starts
        // at byte 990.
        const uint8_t* r = file.data() + 330 * k;
        EXPECT_EQ(r[0] | (r[1] << 8), ICON_X);
        EXPECT_EQ(r[2] | (r[3] << 8), ICON_Y);
        EXPECT_EQ(std::vector<uint8_t>(r + 324, r + 330), std::vector<uint8_t>(6, 0)) << "padding";
    }
}

TEST_F(IconTest, TheBarPicturesAreDistinctAndFreeOfTheProbeColour) {
    LOAD_ICONS(BUILT(BAR_ICON_FILE));
    std::set<std::vector<uint8_t>> seen;
    for (int16_t n = 1; n <= BAR_ICONS; ++n) {
        // All icons are drawn at the same place, so the boxes can differ only by their pictures.
        INIT_ICON(0, 0, n);
        SHOW_ICON(n);
        EXPECT_TRUE(seen.insert(BOX_AT(0, 0)).second) << "icon " << n << " repeats another";
        for (int y = 0; y <= ICON_Y; ++y)
            for (int x = 0; x <= ICON_X; ++x) ASSERT_NE(PIXEL_AT(x, y), PROBE_COLOUR) << "icon " << n;
    }
}

TEST_F(IconTest, PlacingTheBarDrawsIconsOneToFourteenMarksTheLastAndShowsThePointer) {
    // Set before the bar is placed, because placing it draws the marker from this number.
    LAST_ICON_NUM = 6;
    ASSERT_EQ(MACHINE.MOUSE_SHOW_COUNT, -1);
    PLACE_BAR();
    for (int16_t n = 1; n <= BAR_ICONS; ++n) {
        SCOPED_TRACE("icon " + std::to_string(n));
        EXPECT_EQ(ICON[n].STATUS, 1);
        EXPECT_EQ(ICON[n].X, 40 * n + 5);
        EXPECT_EQ(ICON[n].Y, 5);
        EXPECT_EQ(BOX_AT(ICON[n].X, ICON[n].Y), RECORD_OF(ICON[n].IMAGE));
    }
    for (int16_t n = BAR_ICONS + 1; n <= NUM_ICONS; ++n) EXPECT_EQ(ICON[n].STATUS, 0) << n;
    EXPECT_EQ(MARKED(), 6);
    // The marker is the rectangle (243, 3) - (272, 26).
    EXPECT_EQ(PIXEL_AT(272, 26), 14);
    // Points on the top and left sides, then one just inside the corner: the marker is an outline,
    // not a filled box. Icon 6 starts at (245, 5), two pixels in from the marker's corner.
    EXPECT_EQ(PIXEL_AT(257, 3), 14);
    EXPECT_EQ(PIXEL_AT(243, 15), 14);
    EXPECT_EQ(PIXEL_AT(244, 4), 0);
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0);
}

TEST_F(IconTest, FindIconHitsTheTwentyFiveByTwentyBoxAndNothingBeside) {
    PLACE_BAR();
    struct CASE {
        int16_t X, Y;
        uint16_t ICON;
    };
    // Both edges of a box belong to it: icon 1 covers x 45 to 69 and y 5 to 24, so 70 already
    // misses. The gap runs up to 84, and icon 2 begins at 85.
    for (const CASE& c : {CASE{45, 5, 1}, CASE{69, 24, 1}, CASE{70, 10, 0}, CASE{85, 5, 2}, CASE{44, 5, 0},
                          CASE{45, 4, 0}, CASE{60, 25, 0}, CASE{84, 24, 0}, CASE{565, 5, 14}, CASE{589, 24, 14},
                          CASE{590, 24, 0}, CASE{300, 200, 0}})
        EXPECT_EQ(FIND_ICON(c.X, c.Y), c.ICON) << c.X << "," << c.Y;
}

TEST_F(IconTest, FindIconGivesTheHighestDrawnSlotAndSkipsSlotsNotDrawn) {
    PLACE_BAR();
    // Slot 20 overlaps icon 1, so (50, 10) lies in both boxes while (45, 5) lies in icon 1's
    // alone.
    INIT_ICON(50, 10, 20);
    EXPECT_EQ(FIND_ICON(50, 10), 1) << "slot 20 is placed but not drawn";
    SHOW_ICON(20);
    EXPECT_EQ(FIND_ICON(50, 10), 20);
    EXPECT_EQ(FIND_ICON(45, 5), 1) << "outside slot 20's box";
    INIT_ICON(45, 5, 1);  // placing again takes the icon off the hit test
    EXPECT_EQ(FIND_ICON(45, 5), 0);
}

TEST_F(IconTest, SlotNumbersZeroAndTwentySixAreIgnored) {
    LOAD_ICONS(BUILT(BAR_ICON_FILE));
    const auto screen = MACHINE.FRAMEBUFFER;
    for (int16_t slot : {0, 26, -1}) {
        INIT_ICON(100, 100, slot);
        SHOW_ICON(slot);
    }
    EXPECT_EQ(MACHINE.FRAMEBUFFER, screen);
    EXPECT_EQ(ICON[0].STATUS, 0);
    EXPECT_EQ(ICON[0].X, 0);
    EXPECT_EQ(FIND_ICON(100, 100), 0);
    for (int16_t n = 1; n <= NUM_ICONS; ++n) EXPECT_EQ(ICON[n].X, 0) << n;
}

TEST_F(IconTest, LoadingClearsEverySlotFirst) {
    PLACE_BAR();
    LOAD_ICONS(BAR_ICON_FILE);
    for (int16_t n = 1; n <= NUM_ICONS; ++n) {
        EXPECT_EQ(ICON[n].STATUS, 0);
        EXPECT_EQ(ICON[n].X, 0);
        EXPECT_EQ(ICON[n].Y, 0);
    }
    EXPECT_EQ(FIND_ICON(45, 5), 0);
}

TEST_F(IconTest, ATwentyFiveRecordFileLoadsIconsOneToTwentyFourAndReportsTheLast) {
    std::vector<uint8_t> file = READ_FILE(BUILT(BAR_ICON_FILE));
    // 25 records of 330 bytes, numbered 0 to 24, so the read for icon 25 finds nothing.
    file.resize(8250);
    WRITE_FILE("short.ico", file);
    LOAD_ICONS("short.ico");
    for (int16_t n = 1; n <= 24; ++n) {
        const std::vector<uint8_t> expected(file.begin() + 330 * n, file.begin() + 330 * (n + 1));
        EXPECT_EQ(RECORD_OF(ICON[n].IMAGE), expected) << "icon " << n;
    }
    EXPECT_EQ(RECORD_OF(ICON[25].IMAGE), std::vector<uint8_t>(330, 0)) << "icon 25 keeps an empty picture";
    const std::string text = TEXT_SNAPSHOT();
    // The 24 characters of the message and 56 spaces fill a row of 80 columns.
    EXPECT_EQ(TEXT_ROW(1), "error in icon file : 100" + std::string(56, ' ')) << text;
    // The search starts at 10 to step over the first message, which begins the snapshot.
    EXPECT_EQ(text.find("error", 10), std::string::npos) << "reported once\n" << text;
}

TEST_F(IconTest, AMissingIconFileWaitsForAKeyAndEndsTheProgramWithCodeOne) {
    // The hook throws in place of ending the program, which carries the exit code out of
    // LOAD_ICONS to the catch below. The key is pushed beforehand, or the wait for it would have
    // nothing to take.
    SET_HALT_HOOK([](int16_t code) { throw HALTED{code}; });
    MACHINE_PUSH_KEY(' ', 0x39);
    try {
        LOAD_ICONS("absent.ico");
        ADD_FAILURE() << "loading went on";
    } catch (const HALTED& h) {
        EXPECT_EQ(h.CODE, 1);
    }
    EXPECT_FALSE(MACHINE_KEY_WAITING()) << "the key was taken before the program ended";
    SET_HALT_HOOK({});
    EXPECT_EQ(TEXT_ROW(1).substr(0, 32), "Missing or corrupt icon file : 2");
}

TEST_F(IconTest, APictureClaimingMoreThanItsRecordIsNotDrawn) {
    std::vector<uint8_t> file = READ_FILE(BUILT(BAR_ICON_FILE));
    // The header holds each size less one, low byte first: 0x027F is 639 and 0x015D is 349. Such a
    // picture would need 4 + 350 * 4 * 80 = 112004 bytes, against a record of 330.
    file[330 * 3 + 0] = 0x7F;  // a 640 x 350 picture would run far past its record
    file[330 * 3 + 1] = 0x02;
    file[330 * 3 + 2] = 0x5D;
    file[330 * 3 + 3] = 0x01;
    WRITE_FILE(BAR_ICON_FILE, file);
    PLACE_ICONS();
    for (int y = 5; y <= 24; ++y)
        for (int x = 125; x <= 149; ++x) ASSERT_EQ(PIXEL_AT(x, y), 0) << x << "," << y;
    EXPECT_EQ(FIND_ICON(130, 10), 3) << "the slot still answers clicks";
    EXPECT_EQ(BOX_AT(165, 5), RECORD_OF(ICON[4].IMAGE)) << "the next picture is drawn";
}

// One read of the mouse by SCAN_FOR_ICON, from a bar whose marker is on `marked`.
struct SCAN_CASE {
    const char* WHAT;
    MOUSE_STATE MOUSE;
    int16_t MARKED_BEFORE;
    uint16_t RESULT;
    int16_t MARKED_AFTER;
};

// The cases fix these rules: the left button reports the icon under the pointer, or 0, and moves
// the marker for icons such as 4 and 12 but not for yes (13) and no (14). The right button reports
// the marked icon wherever the pointer is, and wins when both are down.
class ScanForIconTest : public IconTest, public ::testing::WithParamInterface<SCAN_CASE> {};

TEST_P(ScanForIconTest, ReportsTheIconAndMovesTheMarkerOnlyForCommands) {
    const SCAN_CASE& c = GetParam();
    LAST_ICON_NUM = c.MARKED_BEFORE;
    PLACE_BAR();
    HAND.HOLD(c.MOUSE);
    EXPECT_EQ(SCAN_FOR_ICON(), c.RESULT);
    EXPECT_EQ(LAST_ICON_NUM, c.MARKED_AFTER);
    EXPECT_EQ(MARKED(), c.MARKED_AFTER) << "exactly one marker, on the marked icon";
    EXPECT_EQ(MACHINE.MOUSE_SHOW_COUNT, 0) << "the pointer is shown again";
    EXPECT_TRUE(HAND.STATES.empty()) << "the mouse is read once";
    EXPECT_EQ(PX, static_cast<uint16_t>(c.MOUSE.X));
    EXPECT_EQ(PY, static_cast<uint16_t>(c.MOUSE.Y));
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ScanForIconTest,
    ::testing::Values(SCAN_CASE{"left on attack", {170, 15, true, false}, 1, 4, 4},
                      SCAN_CASE{"left on quit", {490, 20, true, false}, 3, 12, 12},
                      SCAN_CASE{"left between icons", {75, 15, true, false}, 2, 0, 2},
                      SCAN_CASE{"left on the map", {300, 200, true, false}, 2, 0, 2},
                      SCAN_CASE{"no button over an icon", {170, 15, false, false}, 1, 0, 1},
                      SCAN_CASE{"right anywhere", {300, 200, false, true}, 5, 5, 5},
                      SCAN_CASE{"right on another icon", {170, 15, false, true}, 1, 1, 1},
                      SCAN_CASE{"both buttons", {170, 15, true, true}, 2, 2, 2},
                      SCAN_CASE{"left on yes", {535, 10, true, false}, 7, 13, 7},
                      SCAN_CASE{"left on no", {570, 10, true, false}, 7, 14, 7}),
    [](const ::testing::TestParamInfo<SCAN_CASE>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "left on quit"
        // becomes left_on_quit. Two cases whose texts differ only in punctuation would clash.
        std::string name;
        for (const char* p = info.param.WHAT; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(IconTest, GetIconWaitsForAnIconWithoutTouchingTheKeyboard) {
    PLACE_BAR();
    MACHINE_PUSH_KEY('y', 0x15);
    // Only the last of these counts: the first is over icon 14 with no button down, (300, 100) is
    // below the bar and (75, 15) is in the gap after icon 1.
    HAND.MOVE(565, 10, 3);
    HAND.LEFT(300, 100);
    HAND.LEFT(75, 15);
    HAND.LEFT(570, 12);
    EXPECT_EQ(GET_ICON(), 14);
    EXPECT_TRUE(HAND.STATES.empty());
    EXPECT_TRUE(MACHINE_KEY_WAITING()) << "the key is left for later";
    EXPECT_EQ(LAST_ICON_NUM, 1);
}

TEST_F(IconTest, TheMarkerComesBackOnTheLastCommandWhenTheBarIsPlacedAgain) {
    PLACE_BAR();
    HAND.LEFT(375, 15);  // history
    EXPECT_EQ(SCAN_FOR_ICON(), 9);
    // This wipes the marker with the bar, so the one found afterwards was drawn anew from
    // LAST_ICON_NUM.
    CLEARDEVICE();
    PLACE_ICONS();
    EXPECT_EQ(MARKED(), 9);
}

TEST(IconConversion, GivesEachIconItsCommandLetter) {
    // Index 0 is skipped, so the letters line up with icons 1 to 14: 4 is A, 9 is H, 12 is Q. N
    // stands for both 3 and 14, so the letter alone does not tell which of them was clicked.
    EXPECT_EQ(std::string(ICON_CONVERSION.begin() + 1, ICON_CONVERSION.end()), " MNACSODHFGQYN");
}

}  // namespace
