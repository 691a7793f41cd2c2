// Edit-in-place entry fields. The default stays on show until the first key
// is typed; a field left empty keeps the variable's old value.
#include "console/option_fields.h"

#include "console/field_keys.h"
#include "console/file_utils.h"
#include "platform/libraries/crt.h"

namespace OPTION_FIELDS {

namespace {

std::string BLANKS(int16_t n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Returns true and the typed characters when anything was left typed at the
// end; a number field clears its whole width before showing the default, a
// string field writes its default over what is there. With `escaped` given, Esc
// ends the entry too: *escaped is then true and nothing counts as typed.
bool EDIT_FIELD(const std::string& shown, int16_t X, int16_t Y, int16_t N, const std::string& MSG, bool number,
                std::string& typed, bool* escaped = nullptr) {
    int16_t CURRENT_X, CURRENT_Y;
    SAVE_CURSOR(CURRENT_X, CURRENT_Y);
    WRITE_XY(X, Y, MSG);
    const int16_t INPUT_X = static_cast<int16_t>(X + MSG.size() + 1);
    if (number) WRITE(BLANKS(N + 1));
    TEXTCOLOR(14);
    WRITE_XY(INPUT_X, Y, shown);
    GOTOXY(INPUT_X, Y);

    typed.clear();
    if (escaped != nullptr) *escaped = false;
    int16_t CURRENT_POS = 1;
    bool FINISHED = false;
    while (CURRENT_POS <= N && !FINISHED) {
        char key;
        bool CONTROL;
        do {
            CONTROL = READ_KEY(key);
        } while (CONTROL || !(ACCEPTED(key, number) || (escaped != nullptr && key == ESC)));

        if (key == ESC) {
            *escaped = true;
            typed.clear();
            CURRENT_POS = 1;
            FINISHED = true;
        } else if (key == ENTER) {
            FINISHED = true;
        } else if (key == BACKSPACE) {
            if (CURRENT_POS > 1) {
                --CURRENT_POS;
                typed.resize(static_cast<std::size_t>(CURRENT_POS - 1));
                GOTOXY(static_cast<int16_t>(INPUT_X + CURRENT_POS - 1), Y);
                WRITE(' ');
                GOTOXY(static_cast<int16_t>(INPUT_X + CURRENT_POS - 1), Y);
            }
        } else {
            // The first key typed wipes the default.
            if (CURRENT_POS == 1) {
                WRITE(BLANKS(N + 1));
                GOTOXY(INPUT_X, Y);
            }
            WRITE(key);
            typed += key;
            ++CURRENT_POS;
        }
    }
    GOTOXY(CURRENT_X, CURRENT_Y);
    TEXTCOLOR(15);
    return CURRENT_POS > 1;
}

char UPCASE(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A key without echo, upper-cased. An extended key comes back as 0 with its
// scan code dropped, so no function key can pass for a letter.
char READ_ANSWER_KEY() {
    char c = READKEY();
    if (c == 0) {
        if (KEYPRESSED()) READKEY();
        return 0;
    }
    return UPCASE(c);
}

}  // namespace

void READ_INTEGER(int16_t& VALUE, int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG) {
    std::string typed;
    if (!EDIT_FIELD(std::to_string(VALUE), X, Y, NUM_DIGITS, MSG, true, typed)) return;
    int32_t value = 0;
    for (char c : typed) {
        value = value * 10 + (c - '0');
        if (value > INT16_MAX) value = INT16_MAX;
    }
    VALUE = static_cast<int16_t>(value);
}

void READ_STRING(std::string& S, int16_t X, int16_t Y, int16_t NUM_ALPHA, const std::string& MSG) {
    std::string typed;
    if (EDIT_FIELD(S, X, Y, NUM_ALPHA, MSG, false, typed)) S = typed;
}

bool READ_STRING_OR_ESCAPE(std::string& S, int16_t X, int16_t Y, int16_t NUM_ALPHA, const std::string& MSG) {
    std::string typed;
    bool escaped = false;
    if (EDIT_FIELD(S, X, Y, NUM_ALPHA, MSG, false, typed, &escaped)) S = typed;
    return !escaped;
}

void GET_YES_OR_NO_OPTION(bool& ANSWER, int16_t X, int16_t Y, const std::string& MSG) {
    WRITE_XY(X, Y, MSG + " (Y/N) :");
    const int16_t ANSWER_X = static_cast<int16_t>(X + MSG.size() + 9);
    TEXTCOLOR(14);
    WRITE_XY(ANSWER_X, Y, ANSWER ? "Y" : "N");
    char c;
    do {
        c = READ_ANSWER_KEY();
    } while (c != ENTER && c != 'Y' && c != 'N');
    if (c != ENTER) {
        WRITE_XY(ANSWER_X, Y, std::string(1, c));
        ANSWER = c == 'Y';
    }
    TEXTCOLOR(15);
}

bool GET_YES_OR_NO(const std::string& MSG) {
    const std::string question = MSG + " (Y/N) ?";
    std::string line = BLANKS(77);
    int position = 39 - static_cast<int>(question.size()) / 2;  // from 1
    if (position < 1) position = 1;
    line.insert(static_cast<std::size_t>(position - 1), question);
    line.resize(78);
    WRITE_XY(2, 23, line);
    char c;
    do {
        c = READ_ANSWER_KEY();
    } while (c != 'Y' && c != 'N');
    WRITE_XY(2, 23, BLANKS(77));
    return c == 'Y';
}

}  // namespace OPTION_FIELDS
