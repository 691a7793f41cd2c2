// The value-returning entry fields, typed into key by key.
#include <gtest/gtest.h>

#include "console/entry_fields.h"
#include "tests/console/screen_support.h"

using namespace screen_test;

namespace {

// Each test queues its keys in feeder before it calls a field, because the call returns only when
// the entry has ended. The screen rows are then compared whole, so a stray character anywhere in
// the row fails the test.
class ValueFields : public TextScreenTest {
protected:
    // The prompt "Number :" at column 1 of row 25; the field starts at column 10.
    int16_t NUMBER(int16_t digits = 2) { return READ_INTEGER(1, 25, digits, "Number :"); }
    // "Name :" fills columns 1 to 6 and column 7 is the gap, so the eight characters of the field
    // lie in columns 8 to 15.
    std::string TEXT() { return READ_STRING(1, 25, 8, "Name :"); }
};

TEST_F(ValueFields, NumberEchoesInYellowAfterThePromptAndReturnsIt) {
    // Puts the cursor well away from row 25, so that its return after the entry can be seen.
    GOTOXY(30, 10);
    TYPE(feeder, "7");
    PRESS(feeder, "Enter");
    EXPECT_EQ(NUMBER(), 7);
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Number : 7").str());
    EXPECT_EQ(ROW_ATTRS(25), ATTRS(0x07).SPAN(10, 10, 0x0E).str());
    // The cursor goes back where it was, the colour to white.
    EXPECT_EQ(WHEREX(), 30);
    EXPECT_EQ(WHEREY(), 10);
    EXPECT_EQ(TEXTATTR, 0x0F);
}

TEST_F(ValueFields, FullNumberEndsWithoutEnter) {
    TYPE(feeder, "42");
    PRESS(feeder, "Enter");
    EXPECT_EQ(NUMBER(), 42);
    // Each key waits as one group. The second digit fills the two-digit field and ends it, so the
    // Enter is left for whatever reads next.
    EXPECT_EQ(feeder.GROUPS.size(), 1u);  // the Enter is still to come
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Number : 42").str());
}

// The 0 was never typed: the field writes it itself so that the screen agrees with the value
// returned.
TEST_F(ValueFields, EnterAtOnceShowsAndReturnsZero) {
    PRESS(feeder, "Enter");
    EXPECT_EQ(NUMBER(), 0);
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Number : 0").str());
    EXPECT_EQ(ROW_ATTRS(25), ATTRS(0x07).SPAN(10, 10, 0x0E).str());
}

TEST_F(ValueFields, PromptClearsTheGapAndTheFieldInThePromptsColour) {
    // A row of twenty x's in colour 2 lies under the prompt, so every cell the field touches can
    // be told from those it leaves.
    TEXTCOLOR(2);
    DISPLAY_XY(1, 25, std::string(20, 'x'));
    TEXTCOLOR(7);
    TYPE(feeder, "5");
    PRESS(feeder, "Enter");
    EXPECT_EQ(NUMBER(3), 5);
    // Columns 9..12 cleared (gap and three digits), the rest left alone.
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Number : 5  xxxxxxxx").str());
    // Column 10 has the yellow digit, columns 11 and 12 the cleared rest of the field in the
    // prompt's colour 7, and columns 13 to 20 keep the x's in colour 2.
    EXPECT_EQ(ROW_ATTRS(25), ATTRS(0x07).SPAN(10, 10, 0x0E).SPAN(11, 12, 0x07).SPAN(13, 20, 0x02).str());
}

TEST_F(ValueFields, BackspaceErasesTheLastDigitAndNothingAtTheStart) {
    PRESS(feeder, "Backspace");  // nothing typed yet: ignored
    TYPE(feeder, "4");
    PRESS(feeder, "Backspace");
    TYPE(feeder, "5");
    PRESS(feeder, "Enter");
    // Had the 4 not been erased, the result would be 45. The field takes three digits, so it has
    // room to spare and the Enter ends it.
    EXPECT_EQ(NUMBER(3), 5);
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Number : 5").str());
}

TEST_F(ValueFields, BackspaceToEmptyThenEnterGivesZero) {
    TYPE(feeder, "9");
    PRESS(feeder, "Backspace");
    PRESS(feeder, "Enter");
    // A field emptied by Backspace must end like one never typed in, with the 0 written out.
    EXPECT_EQ(NUMBER(), 0);
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Number : 0").str());
}

TEST_F(ValueFields, ExtendedKeysAndOtherCharactersChangeNothing) {
    for (const char* k : {"F1", "Up", "Left", "Del", "Esc", "Tab"}) PRESS(feeder, k);
    // Just the 3 counts. The minus sign is dropped like any other character, so no negative number
    // can be entered.
    TYPE(feeder, "a-+ 3");
    PRESS(feeder, "Right");
    PRESS(feeder, "Enter");
    EXPECT_EQ(NUMBER(), 3);
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Number : 3").str());
    EXPECT_EQ(ROW_ATTRS(25), ATTRS(0x07).SPAN(10, 10, 0x0E).str());
}

TEST_F(ValueFields, KeysAlreadyWaitingAreEachTakenAsTyped) {
    // Typed ahead while the program was busy: both digits are in the buffer.
    MACHINE_PUSH_KEY('1', KEY_FOR_CHARACTER('1').SCAN);
    // MACHINE_PUSH_KEY puts keys straight into the keyboard buffer, bypassing feeder. The field
    // must take them one at a time: 1, 2, then Enter, which ends it with room for a third digit.
    MACHINE_PUSH_KEY('2', KEY_FOR_CHARACTER('2').SCAN);
    MACHINE_PUSH_KEY(13, KEY_FOR_CHARACTER(13).SCAN);
    EXPECT_EQ(NUMBER(3), 12);
}

TEST_F(ValueFields, StringEnterAtOnceIsEmpty) {
    PRESS(feeder, "Enter");
    // Unlike the number field, an empty string entry shows nothing in place of the missing text.
    EXPECT_EQ(TEXT(), "");
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Name :").str());
}

TEST_F(ValueFields, StringEndsOnTheEighthCharacterAndLeavesTheNinthWaiting) {
    // Space, tilde and full stop are accepted as ordinary characters. The eighth character, z,
    // fills the field, so the 9 stays queued without an Enter being needed.
    TYPE(feeder, "Abc 1~.z9");
    EXPECT_EQ(TEXT(), "Abc 1~.z");
    ASSERT_EQ(feeder.GROUPS.size(), 1u);
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Name : Abc 1~.z").str());
    EXPECT_EQ(ROW_ATTRS(25), ATTRS(0x07).SPAN(8, 15, 0x0E).str());
}

TEST_F(ValueFields, StringBackspaceAndExtendedKeys) {
    TYPE(feeder, "ab");
    PRESS(feeder, "Backspace");
    // An extended key arrives as a zero and then a scan code. If the two were not taken together,
    // Home (scan code 71) would enter a G and F10 (68) a D.
    PRESS(feeder, "Home");
    PRESS(feeder, "F10");
    TYPE(feeder, "c");
    PRESS(feeder, "Esc");
    PRESS(feeder, "Enter");
    EXPECT_EQ(TEXT(), "ac");
    EXPECT_EQ(ROW_TEXT(25), ROW().AT(1, "Name : ac").str());
}

TEST_F(ValueFields, ReadKeystrokeGivesExtendedKeysWhole) {
    // The starting values are ones the calls would not produce, so a variable that was left alone
    // can be told from one that was written.
    char k1 = 'x', k2 = 'y';
    PRESS(feeder, "F1");
    READ_KEYSTROKE(k1, k2);
    EXPECT_EQ(k1, 0);
    // Scan codes are compared as char because that is the type in which READ_KEYSTROKE hands them
    // back.
    EXPECT_EQ(k2, static_cast<char>(KEY_BY_NAME("F1")->SCAN));

    k2 = 'y';
    TYPE(feeder, "a");
    READ_KEYSTROKE(k1, k2);
    EXPECT_EQ(k1, 'a');
    EXPECT_EQ(k2, 'y');  // left as it was
}

TEST_F(ValueFields, ReadKeyFlagsExtendedKeys) {
    char k = 0;
    PRESS(feeder, "Down");
    // The return value is what tells the two kinds of key apart: the scan code of Down is 80,
    // which is also the letter P.
    EXPECT_TRUE(READ_KEY(k));
    EXPECT_EQ(k, static_cast<char>(KEY_BY_NAME("Down")->SCAN));
    TYPE(feeder, "q");
    EXPECT_FALSE(READ_KEY(k));
    EXPECT_EQ(k, 'q');
}

}  // namespace
