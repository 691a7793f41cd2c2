// The human player's commands: the action line of his turn with the attack
// dialogue, and the general commands that may be given at any time.
#include "interaction/turn_commands.h"

#include <string>

#include "console/entry_fields.h"
#include "console/file_utils.h"
#include "console/scrnout.h"
#include "display/caption.h"
#include "display/comfort.h"
#include "display/figures.h"
#include "display/icons.h"
#include "display/info_screens.h"
#include "display/message_line.h"
#include "display/pointer.h"
#include "display/typed_keys.h"
#include "game/cards.h"
#include "game/combat.h"
#include "game/game_file.h"
#include "game/threat.h"
#include "game/turn_cycle.h"
#include "game/view.h"
#include "game/world_data.h"
#include "interaction/load_dialogue.h"
#include "interaction/region_entry.h"
#include "interaction/setup_screen.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"

char KEY2 = 0;

namespace {

constexpr uint16_t EXIT_ICON_REGION = 100;
constexpr uint16_t NO_ICON = 14;  // the No answer, which the action line reads as Y

char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_region(int r) { return r >= 1 && r <= MAX_REG; }

bool is_icon(uint16_t icon) { return icon >= 1 && icon <= 14; }

// The human player's region with an army to spare for an attack.
bool can_attack_from(int r) {
    return is_region(r) && REGIONS[r].PLAYER == GAME.HUMAN_PLAYER && REGIONS[r].ARMIES > 1;
}

// Why a region will not do as an attack's source (comfort mode says so).
std::string not_a_source(int r) {
    if (REGIONS[r].PLAYER != GAME.HUMAN_PLAYER) return "Region " + INT_STR(r) + " is not yours";
    return "Region " + INT_STR(r) + " has no army to spare";
}

// A set to trade: three cards of a kind, or one of each.
bool has_set(int16_t p) {
    const auto& cards = PLAYERS[p].CARD_ARRAY;
    return (cards[1] >= 1 && cards[2] >= 1 && cards[3] >= 1) || cards[1] > 2 || cards[2] > 2 || cards[3] > 2;
}

void attack_dialogue() {
    int SOURCE, TARGET = 0;
    if (USING_MOUSE) {
        CLEAR_LINE(25);
        do {
            SOURCE = GET_POINTER_REGION("Select region to attack from", true);
        } while (SOURCE != EXIT_ICON_REGION && !can_attack_from(SOURCE));
        if (SOURCE != EXIT_ICON_REGION) {
            // No exit here: the attack is under way once its source is chosen.
            do {
                TARGET = GET_POINTER_REGION("Select region to attack", false);
            } while (!is_region(TARGET) || REGIONS[TARGET].PLAYER == GAME.HUMAN_PLAYER);
        }
    } else {
        do {
            SOURCE = INPUT_REGION_OR_EXIT("Attack from region number :");
            if (SOURCE != 0 && !can_attack_from(SOURCE)) REFUSE(not_a_source(SOURCE));
        } while (SOURCE != 0 && !can_attack_from(SOURCE));
        if (SOURCE != 0) {
            // Comfort mode: 0 or Esc calls the attack off; the exact game has no way out here.
            do {
                TARGET = COMFORT_MODE ? INPUT_REGION_OR_EXIT("Attack region number (0 = none) :")
                                      : INPUT_REGION("Attack region number :");
                if (TARGET == 0) return;
                if (REGIONS[TARGET].PLAYER == GAME.HUMAN_PLAYER) REFUSE("Region " + INT_STR(TARGET) + " is yours");
            } while (REGIONS[TARGET].PLAYER == GAME.HUMAN_PLAYER);
        }
    }
    if (SOURCE == 0 || SOURCE == EXIT_ICON_REGION) return;
    // Comfort mode: an attack out of reach is refused before it is fought, and
    // goes neither into the history nor against the turn's reinforcements.
    if (COMFORT_MODE && !LINKED(static_cast<int16_t>(SOURCE), static_cast<int16_t>(TARGET))) {
        REFUSE("Region " + INT_STR(TARGET) + " is not linked to region " + INT_STR(SOURCE));
        return;
    }

    int16_t SIZE;
    const int16_t most = static_cast<int16_t>(REGIONS[SOURCE].ARMIES - 1);
    const std::string size_prompt = COMFORT_MODE ? "Enter size of attacking force (1 - " + INT_STR(most) + ") :"
                                                 : "Enter size of attacking force :";
    ESC_LEAVES_FIELDS = COMFORT_MODE;  // Esc calls the attack off
    do {
        SIZE = READ_INT(1, 25, 3, size_prompt);
        if (FIELD_LEFT) break;
        if (!(SIZE > 0 && SIZE < REGIONS[SOURCE].ARMIES)) REFUSE("The force is 1 to " + INT_STR(most) + " armies");
    } while (!(SIZE > 0 && SIZE < REGIONS[SOURCE].ARMIES));
    ESC_LEAVES_FIELDS = false;
    if (FIELD_LEFT) return;
    // The link is ATTACK's to check: an attack on a region out of reach is
    // fought nowhere and only logged as lost.
    if (ATTACK(static_cast<int16_t>(SOURCE), static_cast<int16_t>(TARGET), SIZE) && !CARD_GIVEN) {
        GIVE_PLAYER_CARD(GAME.HUMAN_PLAYER);
        CARD_GIVEN = true;
    }
}

int16_t choose_player_to_control() {
    if (USING_MOUSE) {
        uint16_t r;
        do {
            r = GET_POINTER_REGION("Select player you wish to control", false);
        } while (!is_region(r) || REGIONS[r].PLAYER == 0);
        return REGIONS[r].PLAYER;
    }
    int16_t p;
    do {
        p = READ_INT(1, 25, 2, "Which player do you wish to play :");
        if (!(p >= 1 && p <= GAME.NUM_PLAYERS)) REFUSE("The players are 1 to " + INT_STR(GAME.NUM_PLAYERS));
        else if (PLAYERS[p].REGS <= 0) REFUSE("Player " + INT_STR(p) + " holds no region");
    } while (!(p >= 1 && p <= GAME.NUM_PLAYERS && PLAYERS[p].REGS > 0));
    return p;
}

void simulation_command() {
    if (!GAME.SIMULATION_MODE) {
        if (!YES_OR_NO("Enter simulation mode")) return;
        // A watched game runs without stopping.
        WAITS = false;
        DEL_FACTOR = 1;
        GAME.SIMULATION_MODE = true;
        GAME.PREV_HUMAN = GAME.HUMAN_PLAYER;
        GAME.HUMAN_PLAYER = 0;
        return;
    }
    if (!YES_OR_NO("Exit simulation mode")) return;
    GAME.HUMAN_PLAYER = choose_player_to_control();
    GAME.PREV_HUMAN = GAME.HUMAN_PLAYER;
    GAME.SIMULATION_MODE = false;
    DISPLAY_PLAYER_STATS(GAME.HUMAN_PLAYER);
}

void save_command() {
    std::string name;
    do {
        CLEAR_LINE(25);
        name = READ_STRING(1, 25, 8, "Enter file name to save to (no .ext)");
    } while (!(FILENAME_OK(name) || name.empty()));
    CLEAR_LINE(25);
    if (name.empty()) return;
    if (SAVE_GAME(name + ".SAV")) WRITE_XY(1, 25, "Game saved OK. Press [space]  ");
    else WRITE_XY(1, 25, "Unable to save game. Press [space]");
    WAIT();
    CLEAR_LINE(25);
}

}  // namespace

void PROCESS_TURN_COMMAND() {
    // The options screen can hand the game to another player (or to nobody) in the
    // middle of this line. The line belongs to the player whose turn this is: it
    // ends then, and the rest of the turn is played by the computer rules, as it is
    // when simulation mode is entered.
    const int16_t player = GAME.HUMAN_PLAYER;
    CURSOR_ON();
    do {
        CLEAR_LINE(25);
        if (USING_MOUSE) {
            WRITE_XY(1, 25, "Select action for player " + INT_STR(GAME.HUMAN_PLAYER));
            // A key typed instead of a click acts as at the keyboard's action line.
            const uint16_t icon = GET_ICON_OR_KEY(KEY, KEY2);
            if (icon != 0) KEY = icon == NO_ICON ? 'Y' : ICON_CONVERSION[icon];
        } else {
            WRITE_XY(1, 25, "(A)ttack  trade (C)ards  [SPACE] automove  (M)anual move  (N)o Move  (O)ptions");
            READ_KEYSTROKE(KEY, KEY2);
        }
        // An extended key (an arrow, a function key) does nothing.
        if (KEY != 0) {
            KEY = upper_case(KEY);
            if (KEY == ENTER) {
                // Enter only shows the action line again.
            } else if (KEY == 'A') {
                attack_dialogue();
            } else if (KEY == 'C') {
                const bool set = has_set(GAME.HUMAN_PLAYER);
                TRADE_CARDS(GAME.HUMAN_PLAYER, true);
                if (!set) REFUSE("No set of cards to trade: three alike or one of each");
            } else {
                // Space, M and N only end the action line; the turn cycle reads KEY.
                GENERAL_COMMAND(KEY);
            }
            CLEAR_LINE(25);
        }
        DISPLAY_REGIONS();
    } while (!(QUIT || GAME_REPLACED || GAME.HUMAN_PLAYER == 0 || GAME.HUMAN_PLAYER != player || KEY == ' ' ||
               KEY == 'M' || KEY == 'N'));
    CURSOR_OFF();
}

void CHECK_FOR_GENERAL_COMMAND() {
    if (USING_MOUSE) {
        const uint16_t icon = SCAN_FOR_ICON();
        if (is_icon(icon)) {
            GENERAL_COMMAND(ICON_CONVERSION[icon]);
            CURSOR_OFF();
            CLEAR_LINE(25);
            return;
        }
        // No click: a key typed meanwhile is taken as the keyboard takes it. The
        // mouse's read has let it in.
        if (!KEY_WAITING()) return;
    } else if (!KEYPRESSED()) {
        return;
    }
    CURSOR_ON();
    char command = 0;
    READ_KEYSTROKE(command, KEY2);
    GENERAL_COMMAND(upper_case(command));
    CURSOR_OFF();
    CLEAR_LINE(25);
}

void GENERAL_COMMAND(char CMD) {
    switch (CMD) {
        case 'B':
            SHOW_MAP_REGIONS();
            WAIT();
            UPDATE_MAP_FIGURES();
            break;
        case 'Q':
            QUIT = YES_OR_NO("QUIT : Are you sure ");
            break;
        case 'S':
            simulation_command();
            SHOW_TURN_CAPTION(CURR_PLAYER);
            DRAW_WHOSE_TURN();
            break;
        case 'O':
            DISPLAY_OPTIONS_SCREEN();
            break;
        case 'D':
            DISPLAY_WORLD_INFO();
            break;
        case 'H':
            DISPLAY_HISTORY();
            break;
        case 'F':
            save_command();
            break;
        case 'G':
            CLOSEGRAPH();
            if (LOAD_SAVED_GAME(false)) {
                SET_REG_DANGER_LEVELS();
                // Comfort mode: the turn under way is over, on either game.
                if (COMFORT_MODE) {
                    GAME_REPLACED = true;
                    RESUME_LOADED_GAME();
                }
            }
            break;
        default:
            break;
    }
}
