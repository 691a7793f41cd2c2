// The load dialogue: a saved game chosen from the current directory's list.
#include "interaction/load_dialogue.h"

#include "console/entry_fields.h"
#include "console/file_utils.h"
#include "console/scrnout.h"
#include "display/comfort.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "game/game_file.h"
#include "game/view.h"
#include "game/world_data.h"
#include "game/world_file.h"
#include "platform/libraries/crt.h"

void RESUME_LOADED_GAME() {
    // The save holds no more than the player whose turn was under way; it was
    // the human's action line when that player is the human.
    RESUME_TURN_OF = COMFORT_MODE && !GAME.SIMULATION_MODE && GAME.HUMAN_PLAYER != 0 && CURR_PLAYER == GAME.HUMAN_PLAYER
                         ? CURR_PLAYER
                         : int16_t{0};
}

bool LOAD_SAVED_GAME(bool STARTUP) {
    SCREEN_1();
    SHOW_FILES("*.sav", "DIRECTORY OF SAVED GAMES");
    std::string name;
    do {
        CLEAR_LINE(25);
        name = READ_STRING(1, 25, 8, "Enter file name to load from (8 chars) :");
    } while (!((FILENAME_OK(name) && FILE_EXISTS(name + ".sav")) || name.empty()));
    // An empty name has cancelled the load; any other has passed FILENAME_OK and names an existing
    // file.
    CLEAR_LINE(25);

    bool loaded = false;
    if (!name.empty()) {
        loaded = LOAD_GAME(name + ".SAV");
        if (loaded) {
            // The world comes second, from the file WORLD_FILE_NAME names. If it fails, the saved
            // game has been read but the old world's tables still stand, so the whole load counts
            // as failed.
            if (LOAD_WORLD_DETAILS(WORLD_FILE_NAME.str())) REDRAW_MAP();
            else loaded = false;
        }
    }

    if (loaded) {
        CLEAR_LINE(25);
        WRITE_XY(1, 25, "Game loaded OK. ");
        // A loaded game starts without attack history; entry 0, the ring's header, is zeroed with
        // the rest.
        GAME_HISTORY = GAME_HISTORY_ARRAY{};
        if (GAME.HUMAN_PLAYER == 0) {
            WRITE("In simulation. Press [space]");
        } else {
            WRITE("Currently playing as player ");
            WRITE(INT_STR(GAME.HUMAN_PLAYER));
            WRITE(". Press [space]");
        }
    } else if (!name.empty() || STARTUP) {
        WRITE_XY(1, 25, "Load failed. Press [space]");
        // A named load that fails ends the program even in mid-game, as does an empty name at
        // start-up.
        QUIT = true;
    } else {
        // The file list has replaced the map, so cancelling in mid-game has to draw it again.
        REDRAW_MAP();
        WRITE_XY(1, 25, "No load made. Press [space]");
    }
    WAIT();
    CLEAR_LINE(25);
    return loaded;
}
