// The help system: one screen of a plain text file, shown over whatever is on
// the text screen until Esc puts that screen back.
#include "console/help.h"

#include "console/field_keys.h"
#include "console/scrnout.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/dos.h"

namespace {

// The frame's body: columns 3..79 of rows 3..23. Longer help text is cut at
// the frame instead of running over its edge and off the screen.
constexpr std::size_t BODY_WIDTH = 77;
constexpr int16_t LAST_BODY_ROW = 23;
// A padded title of up to 77 characters stays between the frame's corners.
constexpr std::size_t TITLE_WIDTH = 75;

bool MARKER(const std::string& line) { return line.size() >= 2 && line[0] == '@' && line[1] == '@'; }

void MESSAGE_SCREEN(const std::string& message) {
    SCREEN_FRAME("HELP SYSTEM");
    DISPLAY_XY(3, 3, message);
}

void SHOW_SCREEN() {
    ASSIGN(HELP_FILE, HELP_FILE_NAME);
    RESET(HELP_FILE);
    if (IORESULT() != 0) {
        MESSAGE_SCREEN("help file not present");
        return;
    }

    // Screen n starts after the (n + 1)-th marker line.
    int counter = -1;
    std::string line;
    while (counter != CURRENT_HELP && !AT_EOF(HELP_FILE)) {
        line.clear();
        while (!AT_EOF(HELP_FILE) && !MARKER(line)) READLN(HELP_FILE, line);
        ++counter;
    }

    if (AT_EOF(HELP_FILE)) {
        MESSAGE_SCREEN("help screen " + std::to_string(CURRENT_HELP) + " not found");
    } else {
        READLN(HELP_FILE, line);
        SCREEN_FRAME(line.substr(0, TITLE_WIDTH));
        int16_t row = 3;
        while (!AT_EOF(HELP_FILE) && !MARKER(line)) {
            READLN(HELP_FILE, line);
            if (!MARKER(line) && row <= LAST_BODY_ROW) DISPLAY_XY(3, row, line.substr(0, BODY_WIDTH));
            ++row;
        }
    }
    // A read error ends the text as its end does (while it is pending AT_EOF
    // is true); it is cleared so that the file can be closed.
    IORESULT();
    CLOSE(HELP_FILE);
    IORESULT();
}

}  // namespace

void HELP() {
    const int16_t x = WHEREX(), y = WHEREY();
    PUSH_SCREEN();
    CURSOR_OFF();
    SET_NORMAL();
    if (!SCRNOUT::FILE_EXISTS(HELP_FILE_NAME)) MESSAGE_SCREEN("help file not present");
    else SHOW_SCREEN();
    F1_MESSAGE_OFF();

    // Esc alone leaves; an extended key is read whole so that its scan code
    // cannot pass for an Esc.
    char first;
    do {
        first = READKEY();
        if (first == 0 && KEYPRESSED()) READKEY();
    } while (first != ESC);

    POP_SCREEN();
    GOTOXY(x, y);
    CURSOR_ON();
}
