#include "display/message_line.h"

#include "display/comfort.h"
#include "display/icons.h"
#include "display/mouse.h"
#include "display/pointer.h"
#include "display/typed_keys.h"
#include "platform/libraries/crt.h"
#include "platform/machine/machine.h"

void CLEAR_LINE(int16_t LINE) {
    GOTOXY(1, LINE);
    WRITE(std::string(79, ' '));
    // The 80th cell of the last row is left alone: writing it would scroll the screen.
    if (LINE != 25) WRITE(' ');
    GOTOXY(1, LINE);
}

void WAIT() {
    // The button that led here (an icon, a click on a region) is often still down,
    // and a wait that took it would show its page or message for a moment only:
    // the wait ends on a press that comes after the buttons have been seen up.
    bool released = false;
    // Comfort mode, in a computer's turn: a key typed before the wait began is
    // not its answer.
    const bool only_new = ONLY_NEW_KEYS_ANSWER();
    const std::size_t older = only_new ? MACHINE_KEYS_WAITING() : 0;
    for (;;) {
        if (USING_MOUSE) {
            uint16_t x, y, b1, b2;
            READ_MOUSE(x, y, b1, b2);
            if (b1 == 0 && b2 == 0) {
                released = true;
            } else if (released) {
                return;
            }
        }
        if (only_new) {
            if (!USING_MOUSE) {
                READ_NEW_KEY(older);
                return;
            }
            if (TAKE_NEW_KEY(older)) return;
            continue;
        }
        if (KEYPRESSED()) {
            // Only an extended key brings a second code (after its 0); a key typed
            // straight after another belongs to whatever reads the keyboard next.
            if (READKEY() == 0 && KEYPRESSED()) READKEY();
            return;
        }
    }
}

bool YES_OR_NO(const std::string& MSG) {
    CLEAR_LINE(25);
    std::string question = MSG + " (Y/N) ?";
    if (question.size() > 255) question.resize(255);
    int start = 39 - static_cast<int>(question.size()) / 2;
    // A question too long to centre starts at the line's first column, and is cut
    // before column 80: writing there would scroll the whole screen up a row.
    if (start < 1) start = 1;
    if (start + static_cast<int>(question.size()) > 80) question.resize(static_cast<std::size_t>(80 - start));
    GOTOXY(static_cast<int16_t>(start), 25);
    WRITE(question);
    char reply;
    const bool only_new = ONLY_NEW_KEYS_ANSWER();
    const std::size_t older = only_new ? MACHINE_KEYS_WAITING() : 0;
    do {
        if (USING_MOUSE) {
            // Y and N typed answer as well as the icons do.
            char ch = 0, ch2 = 0;
            const uint16_t icon = GET_ICON_OR_KEY(ch, ch2);
            reply = icon != 0 ? ICON_CONVERSION[icon] : ch;
        } else {
            reply = only_new ? READ_NEW_KEY(older) : READKEY();
        }
        if (reply >= 'a' && reply <= 'z') reply = static_cast<char>(reply - 32);
    } while (reply != 'Y' && reply != 'N');
    CLEAR_LINE(25);
    return reply == 'Y';
}
