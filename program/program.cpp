/*
 * Takes the program from its start-up to its exit. PROGRAM_BODY hooks EXIT_TRAP into the exit
 * chain, shows the title and hands control to MAIN_MENU, which loops until option 0; HALT then
 * ends the run. START_UNITS stands apart: PROGRAM_BODY does not call it. The choices pass through
 * globals such as OPTION and FILENAME, which keep their values from one menu round to the next.
 */
#include "program/program.h"

#include "console/entry_fields.h"
#include "console/file_utils.h"
#include "console/help.h"
#include "console/scrnout.h"
#include "display/caption.h"
#include "display/icons.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "display/mouse.h"
#include "display/title.h"
#include "game/deployment.h"
#include "game/game_file.h"
#include "game/threat.h"
#include "game/turn_cycle.h"
#include "game/view.h"
#include "game/world_data.h"
#include "interaction/human_prompts.h"
#include "interaction/load_dialogue.h"
#include "interaction/setup_screen.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/system.h"

int16_t OPTION = 0;
PSTRING<255> FILENAME;

void START_UNITS() {
    SCRNOUT_INIT();
    WORLD_DATA_INIT();
    MOUSE_INIT();
    MAP_DISPLAY_INIT();
    TITLE_INIT();
    INSTALL_MAP_SCREEN_PLAYER();
}

void EXIT_TRAP() {
    // The earlier handler goes back first, so the exit chain carries on with it and does not come
    // here again.
    EXITPROC = EXIT_SAVE;
    // Leaves graphics before the text screen below is written.
    if (GETGRAPHMODE() == EGAHI) CLOSEGRAPH();
    // Codes 0 and 1 end quietly; from 2 upwards the message waits for a space, dropping other
    // keys.
    if (EXITCODE > 1) {
        SCREEN_FRAME("FATAL PROGRAM ERROR");
        WRITE_XY(5, 9, "Unfortunatly a fatal error has occured in this program.");
        WRITE_XY(5, 11, "Press [SPACE] to Exit");
        while (READKEY() != ' ') {
        }
    }
    CLRSCR();
}

void PROGRAM_BODY() {
    // Saved before the next line overwrites it; the other way round, EXIT_TRAP would reinstall
    // itself.
    EXIT_SAVE = EXITPROC;
    EXITPROC = EXIT_TRAP;
    if (TITLE_SCREEN("Velmoria", "V 2.00 : November 1990")) {
        CURRENT_HELP = 0;
        HELP_FILE_NAME = "zandrik.hlp";
        MAIN_MENU();
    }
    HALT(0);
}

void MAIN_MENU() {
    do {
        SHOW_PROGRAM_CAPTION();
        TEXT_COLOUR(15);
        SCREEN_FRAME("VELMORIA : MAIN MENU");
        WRITE_XY(20, 6, "0 : Exit");
        WRITE_XY(20, 8, "1 : Begin new game");
        WRITE_XY(20, 10, "2 : Load existing game");
        WRITE_XY(20, 12, "3 : View world maps");
        WRITE_XY(20, 14, "4 : Instructions");
        // An empty entry reads as 0 and leaves the program.
        do {
            // A 7, say, is asked for again without redrawing the menu.
            OPTION = READ_INTEGER(20, 20, 1, "Enter option required : ");
        } while (OPTION < 0 || OPTION > 4);

        switch (OPTION) {
        case 1:
            TEXT_COLOUR(7);
            SET_DISPLAY_TYPE();
            if (!SETUP_SCREEN()) break;  // left with Esc: back to the menu
            INIT_REGIONS();
            GAME_INIT();
            // An earlier game in the same run may have changed this global.
            RESUME_TURN_OF = 0;
            MAIN_GAME_LOOP();
            break;
        case 2:
            // A loaded game carries on where it was saved, without GAME_INIT.
            if (LOAD_SAVED_GAME(true)) {
                SET_REG_DANGER_LEVELS();
                RESUME_LOADED_GAME();
                MAIN_GAME_LOOP();
            }
            break;
        case 3:
            VIEW_WORLD_MAPS();
            break;
        case 4:
            HELP();
            break;
        default:
            break;
        }
    } while (OPTION != 0);
}

void VIEW_WORLD_MAPS() {
    SHOW_FILES("*.map", "DIRECTORY OF MAP FILES");
    bool chosen;
    do {
        CLEAR_LINE(25);
        std::string name = READ_STRING(1, 25, 8, "Enter map file name to load from (8 chars) :");
        // The name is checked before the disk is searched; "europe" looks for "europe.map", but
        // FILENAME keeps "europe". An empty entry ends the loop and cancels.
        chosen = FILENAME_OK(name) && FILE_EXISTS(name + ".map");
        FILENAME = name;
    } while (!chosen && !FILENAME.empty());
    if (FILENAME.empty()) return;

    // The world's own map name is overwritten; the next new game or load sets it again.
    MAP_FILE_NAME = FILENAME.str() + ".map";
    SCREEN_0();
    EGA_MAP();
    // A key pressed while the picture was drawn must not dismiss it; an
    // extended key goes as a whole.
    if (KEYPRESSED()) {
        // F1, for example, arrives as 0 and then 59; a 59 left behind would end the WAIT below.
        if (READKEY() == 0 && KEYPRESSED()) READKEY();
    }
    WAIT();
    CLOSEGRAPH();
}
