#include "game/turn_cycle.h"

#include "game/cards.h"
#include "game/computer_player.h"
#include "game/reinforcement.h"
#include "game/stats.h"
#include "game/trace.h"
#include "game/view.h"
#include "game/world_data.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"

char KEY = 0;
int16_t TEMP_MEGAPOWER = 0;

void GAME_INIT() {
    GAME_HISTORY = GAME_HISTORY_ARRAY{};
    GAME.TURN = 1;
    GAME.MEGAPOWER = 0;
    GAME.MEGA_COUNT = 0;
    // The loop advances the player before each turn, so a new game opens with
    // player 2 and its first round is one player short.
    CURR_PLAYER = 1;
    INIT_STATS();
}

void MAIN_GAME_LOOP() {
    QUIT = false;
    TEXTBACKGROUND(0);
    TEXTCOLOR(15);
    while (!MAIN_GAME_PASS()) {
    }
    CLOSEGRAPH();
}

// A pass whose game a load replaced: nothing more of it is played, on either
// game; the loaded game's first pass comes next.
static bool END_OF_REPLACED_PASS() {
    GAME_REPLACED = false;
    if (QUIT) return true;
    VIEW.DISPLAY_REGIONS();
    return CHECK_END_CONDITION();
}

bool MAIN_GAME_PASS() {
    KEY = ' ';
    if (RESUME_TURN_OF == 0) {
        CURR_PLAYER = static_cast<int16_t>(CURR_PLAYER % GAME.NUM_PLAYERS + 1);
    } else {
        CURR_PLAYER = RESUME_TURN_OF;
        if (PLAYERS[CURR_PLAYER].REGS <= 0) RESUME_TURN_OF = 0;  // nothing to resume
    }
    if (PLAYERS[CURR_PLAYER].REGS > 0) VIEW.TURN_BEGINS(CURR_PLAYER);
    GAME_TURN(CURR_PLAYER);
    if (GAME_REPLACED) return END_OF_REPLACED_PASS();
    TRACE_TURN(CURR_PLAYER);
    PROMPTS.GENERAL_COMMAND_POLL();
    if (GAME_REPLACED) return END_OF_REPLACED_PASS();

    // The last human region lost: the game plays on as a simulation.
    // PREV_HUMAN keeps the eliminated player's view of the map.
    if (GAME.HUMAN_PLAYER != 0 && PLAYERS[GAME.HUMAN_PLAYER].REGS == 0) {
        GAME.SIMULATION_MODE = true;
        GAME.HUMAN_PLAYER = 0;
    }
    if (GAME.SIMULATION_MODE)
        VIEW.WRITE_XY(1, 25, {MESSAGE_KIND::TURN_LINE, GAME.TURN, GAME.MEGAPOWER});
    if (CURR_PLAYER == GAME.NUM_PLAYERS) {
        TEMP_MEGAPOWER = CHECK_FOR_MEGAPOWER();
        AGE_MEGAPOWER(TEMP_MEGAPOWER);
        GAME.TURN = static_cast<int16_t>(GAME.TURN + 1);
    }
    // A quit is honoured only here, at the end of a whole pass.
    if (!QUIT) VIEW.DISPLAY_REGIONS();
    if (QUIT) return true;
    return CHECK_END_CONDITION();
}

bool ROUND_LIMIT_REACHED(int16_t player, int32_t limit) {
    if (player != GAME.NUM_PLAYERS || GAME.TURN < limit) return false;
    int16_t at_mark = 0;
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
        if (PLAYERS[p].REGS >= GAME.END_CONDITION) ++at_mark;
    return at_mark != 1;
}

void AGE_MEGAPOWER(int16_t qualifying) {
    if (qualifying != 0 && qualifying == GAME.MEGAPOWER) {
        GAME.MEGA_COUNT = MEGA_DURATION;
    } else if (GAME.MEGA_COUNT == 0) {
        // Also when nobody qualifies: the next designation then waits five rounds.
        GAME.MEGA_COUNT = MEGA_DURATION;
        GAME.MEGAPOWER = qualifying;
    } else {
        GAME.MEGA_COUNT = static_cast<int16_t>(GAME.MEGA_COUNT - 1);
    }
}

int16_t REINFORCEMENTS_FOR(int16_t regs, int16_t num_players) {
    int j;
    if (num_players < 6) {
        j = regs / 3;
        if (j < 3) j = 3;
    } else {
        j = (regs * 10) / 25;
        if (j < 2) j = 2;
    }
    if (j > 10) j = 10;
    return static_cast<int16_t>(j);
}

void GAME_TURN(int16_t PLAYR) {
    if (PLAYERS[PLAYR].REGS <= 0) return;
    // The region sets and counts kept as the game goes, against a fresh count.
    VERIFY_GAME_INVARIANTS("GAME_TURN");
    VERIFY_HOLDINGS("GAME_TURN");
    STATS();

    if (RESUME_TURN_OF == PLAYR) {
        RESUME_TURN_OF = 0;  // saved at this turn's action phase: the bonus is in the save
    } else {
        const int16_t bonus = ARMY_CONT_ALLOCATION(PLAYR);
        if (bonus > 0) ALLOCATE_PLAYER_ARMYS(PLAYR, bonus);
    }

    if (PLAYR == GAME.HUMAN_PLAYER && !GAME.SIMULATION_MODE) {
        CARD_GIVEN = false;
        PROMPTS.TURN_COMMANDS();
        if (GAME_REPLACED) return;
    } else {
        COMPUTER_PLAYER->ATTACK_DECISION(PLAYR);
        TRADE_CARDS(PLAYR, false);
    }

    // A player that attacked, won or lost, gets no regular reinforcements.
    if (PLAYER_ATTACK) {
        PLAYER_ATTACK = false;
    } else {
        const int16_t reinforcements = REINFORCEMENTS_FOR(PLAYERS[PLAYR].REGS, GAME.NUM_PLAYERS);
        if (!QUIT) {
            ALLOCATE_PLAYER_ARMYS(PLAYR, reinforcements);
            DELAY(static_cast<uint16_t>(DEL_FACTOR));
        }
    }

    if ((KEY == 'M' || KEY == 'm') && PLAYR == GAME.HUMAN_PLAYER) {
        PROMPTS.MANUAL_MOVE();
    } else if (PLAYR != GAME.HUMAN_PLAYER || KEY == ' ') {
        COMPUTER_PLAYER->MOVE_ARMIES(PLAYR);
    }
    // Any other key ends the human's turn without a move.
}

bool CHECK_END_CONDITION() {
    int16_t winner = 0;
    for (int16_t i = 1; i <= GAME.NUM_PLAYERS; ++i)
        if (PLAYERS[i].REGS >= GAME.END_CONDITION) winner = (winner == 0) ? i : -1;
    // Two players over the mark at once do not end the game.
    if (winner <= 0) return false;

    VIEW.SHOW_WINNER(winner);
    return true;
}
