// Region and number entry on the message line, and the human player's manual
// movement at the end of his turn.
#include "interaction/region_entry.h"

#include "console/entry_fields.h"
#include "console/file_utils.h"
#include "console/scrnout.h"
#include <algorithm>

#include "display/comfort.h"
#include "display/figures.h"
#include "display/message_line.h"
#include "display/pointer.h"
#include "game/combat.h"
#include "game/threat.h"
#include "game/world_data.h"

namespace {

// The mouse prompts answer 100 for the exit icon; the movement dialogue works
// with the keyboard's 0.
constexpr uint16_t EXIT_ICON_REGION = 100;

bool is_region(int r) { return r >= 1 && r <= MAX_REG; }

// One army has to stay behind, so a region with 1 army fails and one with 2 passes. The range test
// runs first, so REGIONS is indexed only with a number from 1 to MAX_REG.
bool human_region_with_spare_armies(int16_t r) {
    return is_region(r) && REGIONS[r].PLAYER == GAME.HUMAN_PLAYER && REGIONS[r].ARMIES > 1;
}

// The value of lowest decides whether 0 is an answer or a refused entry: with 1 the loop repeats
// on 0, with 0 it ends.
int16_t read_region(const std::string& S, int16_t lowest) {
    SHOW_MAP_REGIONS();
    int16_t r;
    // Comfort mode: Esc leaves a prompt that 0 leaves.
    ESC_LEAVES_FIELDS = COMFORT_MODE && lowest == 0;
    do {
        r = READ_INT(1, 25, 2, S);
        if (FIELD_LEFT) r = 0;
        else if (r < lowest || r > MAX_REG) REFUSE("The regions are 1 to " + INT_STR(MAX_REG));
    } while (r < lowest || r > MAX_REG);
    // The flag outlives this call, so it is cleared here; left set, it would still be on at the
    // next prompt.
    ESC_LEAVES_FIELDS = false;
    UPDATE_MAP_FIGURES();
    return r;
}

// Gives a region that can spare an army, or 0 to end the movement. NUMBER is only shown in the
// prompt; the caller applies it as a limit.
int16_t choose_source(int16_t NUMBER) {
    const std::string armies = INT_STR(NUMBER);
    if (USING_MOUSE) {
        uint16_t r;
        do {
            r = GET_POINTER_REGION(armies + " Army(s). Select source Region, or EXIT", true);
        } while (r != EXIT_ICON_REGION && !human_region_with_spare_armies(static_cast<int16_t>(r)));
        // The caller tests for 0 alone, so the icon's 100 has to become 0 or it would be used as a
        // region index.
        return r == EXIT_ICON_REGION ? 0 : static_cast<int16_t>(r);
    }
    int16_t r;
    do {
        r = INPUT_REGION_OR_EXIT(armies + " Army(s). Enter source region (0 = exit) :");
        // Ownership is tested before the army count, so another player's region is refused for
        // that reason whatever it holds.
        if (r != 0 && REGIONS[r].PLAYER != GAME.HUMAN_PLAYER) REFUSE("Region " + INT_STR(r) + " is not yours");
        else if (r != 0 && !human_region_with_spare_armies(r)) REFUSE("Region " + INT_STR(r) + " has no army to spare");
    } while (r != 0 && !human_region_with_spare_armies(r));
    return r;
}

int16_t choose_destination() {
    if (USING_MOUSE) {
        // Asked once: the pointer already ignores clicks on other players'
        // regions, and anything but one of his regions leaves.
        uint16_t r = GET_POINTER_REGION("Select destination Region or EXIT", true);
        CLEAR_LINE(25);
        return is_region(r) ? static_cast<int16_t>(r) : 0;
    }
    int16_t r;
    // Unlike the source, the destination may hold a single army, so only its owner matters here.
    // The link between the two regions is left to MANUAL_MOVE_ARMIES.
    do {
        r = INPUT_REGION_OR_EXIT("Enter destination Region (0 = exit) :");
        if (r != 0 && REGIONS[r].PLAYER != GAME.HUMAN_PLAYER) REFUSE("Region " + INT_STR(r) + " is not yours");
    } while (r != 0 && REGIONS[r].PLAYER != GAME.HUMAN_PLAYER);
    return r;
}

}  // namespace

int16_t READ_INT(int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG) {
    CLEAR_LINE(25);
    return READ_INTEGER(X, Y, NUM_DIGITS, MSG);
}

int16_t INPUT_REGION(const std::string& S) { return read_region(S, 1); }

int16_t INPUT_REGION_OR_EXIT(const std::string& S) { return read_region(S, 0); }

// Repeats source, destination and count until the allowance is used up or either prompt gives 0,
// so leaving at the destination ends the whole movement, not just that move.
void MANUAL_MOVE_ARMIES() {
    // The countdown runs on a local copy, which leaves the game's setting as it was for later
    // turns.
    int16_t NUMBER = GAME.NUM_MOVE_ARMIES;
    int16_t TER, TER2 = 0;
    CURSOR_ON();
    do {
        TER = choose_source(NUMBER);
        if (TER != 0) TER2 = choose_destination();
        if (TER != 0 && TER2 != 0) {
            if (LINKED(TER, TER2)) {
                int16_t N;
                // The source keeps at least one army.
                const int16_t most = std::min<int16_t>(NUMBER, static_cast<int16_t>(REGIONS[TER].ARMIES - 1));
                const std::string prompt = COMFORT_MODE ? "Enter number of armies to move (0 - " + INT_STR(most) + ") :"
                                                        : "Enter number of armies to move :";
                // With an allowance of 10 and 5 armies in the source, 4 is accepted and 5 is asked
                // again. Entering 0 moves nothing and returns to the source prompt with the
                // allowance intact.
                do {
                    N = READ_INT(1, 25, 2, prompt);
                    if (!(N <= NUMBER && N < REGIONS[TER].ARMIES)) REFUSE("At most " + INT_STR(most) + " armies");
                } while (!(N <= NUMBER && N < REGIONS[TER].ARMIES));
                CLEAR_LINE(25);
                ADJUST_ARMY_SIZE(TER, static_cast<int16_t>(-N));
                ADJUST_ARMY_SIZE(TER2, N);
                DISPLAY_REGIONS();
                NUMBER = static_cast<int16_t>(NUMBER - N);
            } else {
                CLEAR_LINE(25);
                WRITE_XY(1, 25, "Regions not linked");
                // The pause keeps the message readable, since the loop goes straight on to the
                // next source prompt. An unlinked pair costs none of the allowance.
                WAIT();
            }
        }
    } while (NUMBER > 0 && TER != 0 && TER2 != 0);
    UPDATE_MAP_FIGURES();
    CURSOR_OFF();
    CLEAR_LINE(25);
}
