// Placeholder until this unit is built; the turn cycle and the menu can run meanwhile.
#include "interaction/turn_commands.h"
#include "game/world_data.h"
#include "platform/crt.h"

// Until the turn commands exist the human player ends every turn with no move,
// and Q quits the game.
void PROCESS_TURN_COMMAND() {}
void GENERAL_COMMAND(char CMD) {
    if (CMD == 'Q') QUIT = true;
}
void CHECK_FOR_GENERAL_COMMAND() {
    if (!KEYPRESSED()) return;
    char c = READKEY();
    if (c == 0) { READKEY(); return; }
    GENERAL_COMMAND(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
}
