// The edit-in-place entry fields and the yes/no questions of the forms.
#include <gtest/gtest.h>

#include "console/option_fields.h"
#include "tests/console/screen_support.h"

using namespace screen_test;
using namespace OPTION_FIELDS;

namespace {

// Scripts keys into the entry fields and the yes/no prompts, then checks the variable passed in,
// the row of text memory and the colours and cursor left behind. The feeder hands over one key per
// wait and keeps the screen of that wait, so SEEN[0] is the field before the first key and shows
// the default. Keys must be queued before the call, because the call takes its input while it runs
// and returns only when the entry is complete.
class EditFields : public TextScreenTest {};

// "Armies :" at column 10 of row 8: the field starts at column 19.
constexpr int16_t PX = 10, PY = 8;
// Eight characters from column 10 end at 17; 18 is a blank and the field follows at 19.
const std::string ARMIES = "Armies :";
const std::string WORLD = "World :";  // at column 10, field from column 18

TEST_F(EditFields, NumberEnterKeepsTheValueOnShow) {
    int16_t value = 10;
    PRESS(feeder, "Enter");
    READ_INTEGER(value, PX, PY, 2, ARMIES);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "Armies : 10").str());
    // The two digits, columns 19 and 20, take 0x0E while the prompt keeps the 0x07 set by SetUp;
    // the call still leaves TEXTATTR at 0x0F.
    EXPECT_EQ(ROW_ATTRS(PY), ATTRS(0x07).SPAN(19, 20, 0x0E).str());
    EXPECT_EQ(TEXTATTR, 0x0F);
}

TEST_F(EditFields, NumberFirstDigitWipesTheDefault) {
    int16_t value = 10;
    TYPE(feeder, "5");
    PRESS(feeder, "Enter");
    READ_INTEGER(value, PX, PY, 2, ARMIES);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "Armies : 5").str());
    // The screen while the field waited for the Enter.
    ASSERT_EQ(feeder.SEEN.size(), 2u);
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[0], PY), ROW().AT(10, "Armies : 10").str());
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[1], PY), ROW().AT(10, "Armies : 5").str());
}

TEST_F(EditFields, NumberDefaultClearsWhatWasBehindTheField) {
    DISPLAY_XY(18, PY, "zzzzzz");
    int16_t value = 7;
    TYPE(feeder, "123");
    READ_INTEGER(value, PX, PY, 3, ARMIES);  // full: no Enter needed
    EXPECT_EQ(value, 123);
    // The z's filled 18 to 23. The default blanked the field, 19 to 21; typing blanked 22 as well,
    // so just the z in 23 is left.
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "Armies : 123 z").str());
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[0], PY), ROW().AT(10, "Armies : 7  zz").str());
}

TEST_F(EditFields, NumberTypedThenErasedKeepsTheValueButShowsBlank) {
    int16_t value = 10;
    TYPE(feeder, "3");
    PRESS(feeder, "Backspace");
    PRESS(feeder, "F3");
    PRESS(feeder, "Enter");
    // F3 is ignored; Enter on the emptied field leaves the value alone but does not draw the 10
    // again.
    READ_INTEGER(value, PX, PY, 2, ARMIES);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "Armies :").str());
}

TEST_F(EditFields, StringEnterKeepsItAndTypingReplacesIt) {
    std::string s = "WORLD90";
    PRESS(feeder, "Enter");
    READ_STRING(s, PX, PY, 8, WORLD);
    EXPECT_EQ(s, "WORLD90");
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "World : WORLD90").str());
    // Just the seven characters written are coloured, 18 to 24, though the field is 8 wide.
    EXPECT_EQ(ROW_ATTRS(PY), ATTRS(0x07).SPAN(18, 24, 0x0E).str());

    TYPE(feeder, "mars");
    PRESS(feeder, "Enter");
    READ_STRING(s, PX, PY, 8, WORLD);
    EXPECT_EQ(s, "mars");
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "World : mars").str());
}

TEST_F(EditFields, StringTypedAndErasedKeepsTheOldValueOnABlankField) {
    std::string s = "WORLD90";
    TYPE(feeder, "x");
    PRESS(feeder, "Backspace");
    PRESS(feeder, "Enter");
    READ_STRING(s, PX, PY, 8, WORLD);
    EXPECT_EQ(s, "WORLD90");
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "World :").str());
}

TEST_F(EditFields, StringDefaultIsWrittenOverWhatIsThere) {
    DISPLAY_XY(18, PY, "ABCDEFGH");
    std::string s = "WORLD90";
    PRESS(feeder, "Enter");
    READ_STRING(s, PX, PY, 8, WORLD);
    // Unlike a number, a string default does not blank its field first: WORLD90 covers 18 to 24
    // and the H in 25 stays.
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "World : WORLD90H").str());
}

TEST_F(EditFields, ExtendedKeysChangeNothing) {
    std::string s = "AB";
    for (const char* k : {"Up", "Down", "F1", "End", "PgDn"}) PRESS(feeder, k);
    PRESS(feeder, "Enter");
    READ_STRING(s, PX, PY, 8, WORLD);
    EXPECT_EQ(s, "AB");
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "World : AB").str());
}

TEST_F(EditFields, FieldPutsTheCursorBack) {
    GOTOXY(3, 3);
    int16_t value = 1;
    PRESS(feeder, "Enter");
    READ_INTEGER(value, PX, PY, 1, ARMIES);
    EXPECT_EQ(WHEREX(), 3);
    EXPECT_EQ(WHEREY(), 3);
}

TEST_F(EditFields, YesNoOptionShowsTheAnswerOneColumnAfterThePrompt) {
    bool answer = false;
    // The x is ignored; the y answers at once, without Enter, and is drawn as a capital.
    TYPE(feeder, "xy");
    GET_YES_OR_NO_OPTION(answer, PX, PY, "Wait");  // "Wait (Y/N) :" then column 23
    EXPECT_TRUE(answer);
    EXPECT_EQ(ROW_TEXT(feeder.SEEN[0], PY), ROW().AT(10, "Wait (Y/N) : N").str());
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "Wait (Y/N) : Y").str());
    EXPECT_EQ(ROW_ATTRS(PY), ATTRS(0x07).SPAN(23, 23, 0x0E).str());
    // Unlike the entry fields, this prompt does not put the cursor back: its 12 characters end at
    // 21, the answer stands in 23 and the cursor in 24.
    EXPECT_EQ(WHEREX(), 24);
    EXPECT_EQ(TEXTATTR, 0x0F);
}

TEST_F(EditFields, YesNoOptionEnterKeepsTheAnswer) {
    bool answer = false;
    PRESS(feeder, "F1");
    PRESS(feeder, "Enter");
    GET_YES_OR_NO_OPTION(answer, PX, PY, "Wait");
    EXPECT_FALSE(answer);
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "Wait (Y/N) : N").str());

    answer = true;
    TYPE(feeder, "n");
    GET_YES_OR_NO_OPTION(answer, PX, PY, "Wait");
    EXPECT_FALSE(answer);
    EXPECT_EQ(ROW_TEXT(PY), ROW().AT(10, "Wait (Y/N) : N").str());
}

TEST_F(EditFields, ConfirmingQuestionIsCentredOnRow23AndOnlyYOrNEndIt) {
    TEXTCOLOR(3);
    // Fills the row so that the wipe shows: columns 1 and 80, where a frame has its sides, must
    // keep their #.
    DISPLAY_XY(1, 23, std::string(80, '#'));
    PRESS(feeder, "Enter");
    PRESS(feeder, "F6");
    feeder.KEY(KEY_CODE{0, 'Y'});  // an extended key whose scan code reads as Y
    TYPE(feeder, "q");
    TYPE(feeder, "y");
    EXPECT_TRUE(GET_YES_OR_NO("Are all of these details correct"));
    // 40 chars: from column 40 - 20 = 20; the rest of columns 2..79 blank.
    const std::string asked = ROW("#").AT(2, std::string(78, ' ')).AT(20, "Are all of these details correct (Y/N) ?").str();
    // Guards the loop below, which would pass without checking anything if no wait had been seen.
    ASSERT_GE(feeder.SEEN.size(), 4u);
    for (const auto& seen : feeder.SEEN) EXPECT_EQ(ROW_TEXT(seen, 23), asked);
    EXPECT_EQ(ROW_TEXT(23), ROW("#").AT(2, std::string(78, ' ')).str());
    EXPECT_EQ(TEXTATTR & 0x0F, 3);  // no colour of its own

    TYPE(feeder, "N");
    EXPECT_FALSE(GET_YES_OR_NO("Are all of these details correct"));
}

}  // namespace
