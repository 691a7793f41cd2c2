/*
 * Asks the human player for regions and army counts on the map screen, by mouse or keyboard as
 * USING_MOUSE says. Each question repeats until its own checks accept the answer. HUMAN_PROMPTS
 * gathers these functions with others into one table, and INSTALL_MAP_SCREEN_PLAYER hands it over
 * together with the map view.
 */
#include "interaction/human_prompts.h"

#include "console/file_utils.h"
#include "display/comfort.h"
#include "display/map_view.h"
#include "display/message_line.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "interaction/region_entry.h"
#include "interaction/turn_commands.h"

namespace {

// MOST must be at least 1, or no answer could end the loop. With MOST 12 the field takes three
// digits, so 150 can be typed and is asked again.
int16_t ARMIES_TO_FOLLOW(int16_t MOST) {
    const int16_t digits = MOST <= 9 ? 1 : 3;
    const std::string prompt = "How Many Army(s) Will Move to New Region (1 - " + INT_STR(MOST) + ")?";
    int16_t N;
    do N = READ_INT(1, 25, digits, prompt);
    while (N < 1 || N > MOST);
    return N;
}

int16_t ASK_HUMAN_INITIAL_REGION() {
    int16_t T;
    if (USING_MOUSE) {
        // The exit icon does not end this prompt.
        do T = static_cast<int16_t>(
               GET_POINTER_REGION("Initial player setup : 1 Army to allocate, select Region :", true));
        while (T == 100);
    } else {
        for (;;) {
            T = INPUT_REGION("Initial player setup : 1 Army to allocate, enter Region :");
            // The range is tested first because T indexes REGIONS.
            if (T >= 1 && T <= MAX_REG && REGIONS[T].PLAYER == GAME.HUMAN_PLAYER) break;
            REFUSE("Region " + INT_STR(T) + " is not yours");
        }
    }
    VIEW.CLEAR_LINE(25);
    return T;
}

// With the keyboard and NUMBER 1 no count is asked, so N keeps the value the caller passed in.
void ASK_HUMAN_PLACEMENT(int16_t PLAYR, int16_t NUMBER, int16_t& T, int16_t& N) {
    do {
        if (USING_MOUSE) {
            // Each click places one army.
            N = 1;
            do T = static_cast<int16_t>(GET_POINTER_REGION(INT_STR(NUMBER) + " Army(s) to allocate. Select Region", true));
            while (T == 100);
        } else {
            T = INPUT_REGION(INT_STR(NUMBER) + " Army(s) to allocate. Enter Region :");
            if (NUMBER > 1)
                N = READ_INT(1, 25, 2,
                             COMFORT_MODE ? "Enter number of armies to place (0 - " + INT_STR(NUMBER) + ") :"
                                          : "Enter number of armies to place :");
        }
        if (T >= 1 && T <= MAX_REG && REGIONS[T].PLAYER != PLAYR) REFUSE("Region " + INT_STR(T) + " is not yours");
        else if (N > NUMBER) REFUSE("At most " + INT_STR(NUMBER) + " armies to place");
    } while (!(N <= NUMBER && T >= 1 && T <= MAX_REG && REGIONS[T].PLAYER == PLAYR));
}

}  // namespace

// Entries are matched to the fields of GAME_PROMPTS by position, so their order matters.
constexpr GAME_PROMPTS HUMAN_PROMPTS = {
    WAIT,
    YES_OR_NO,
    ARMIES_TO_FOLLOW,
    ASK_HUMAN_INITIAL_REGION,
    ASK_HUMAN_PLACEMENT,
    PROCESS_TURN_COMMAND,
    CHECK_FOR_GENERAL_COMMAND,
    MANUAL_MOVE_ARMIES,
};

void INSTALL_MAP_SCREEN_PLAYER() {
    SET_VIEW(MAP_SCREEN_VIEW);
    SET_PROMPTS(HUMAN_PROMPTS);
}
