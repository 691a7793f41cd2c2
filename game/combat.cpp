#include "game/combat.h"

#include "console/file_utils.h"
#include "game/computer_player.h"
#include "game/stats.h"
#include "game/threat.h"
#include "game/view.h"
#include "game/world_data.h"
#include "platform/libraries/system.h"

namespace {

std::string NAME(int16_t r) { return REG_NAMES[r].str(); }

// One draw removes one army from one side. A lone attacker, or a pair, facing
// more than one defender fights at worse odds.
void FIGHT_ONE_EXCHANGE(int16_t& S_SIZE, int16_t& T_SIZE) {
    bool defender_loses;
    if (S_SIZE == 1 && T_SIZE > 1)
        defender_loses = RANDOM(3) == 2;
    else if (S_SIZE == 2 && T_SIZE > 1)
        defender_loses = RANDOM(5) >= 3;
    else
        defender_loses = RANDOM(11) >= 6;
    if (defender_loses)
        --T_SIZE;
    else
        --S_SIZE;
}

// How many of the S_SIZE survivors still in SOURCE follow into the conquered TARGET.
int16_t VICTORIOUS_ARMIES_TO_MOVE(int16_t SOURCE, int16_t TARGET, int16_t S_SIZE, bool SHOW_COMBAT) {
    if (SHOW_COMBAT) {
        if (WAITS) PROMPTS.WAIT();
        VIEW.CLEAR_LINE(25);
        VIEW.TEXT_COLOUR(15);
    }
    if (REGIONS[SOURCE].PLAYER == GAME.HUMAN_PLAYER && !GAME.SIMULATION_MODE) {
        if (S_SIZE > 0 && !PROMPTS.YES_OR_NO("Automatically Move Victorious Armies"))
            return static_cast<int16_t>(PROMPTS.ARMIES_TO_FOLLOW(static_cast<int16_t>(S_SIZE + 1)) - 1);
        return AUTOMATIC_VICTORIOUS_ARMIES(SOURCE, TARGET, S_SIZE);
    }
    return COMPUTER_PLAYER->VICTORIOUS_ARMIES(SOURCE, TARGET, S_SIZE, SHOW_COMBAT);
}

}  // namespace

int16_t AUTOMATIC_VICTORIOUS_ARMIES(int16_t SOURCE, int16_t TARGET, int16_t S_SIZE) {
    // The survivors stay to guard a source that is more endangered than its conquest.
    if (REG_DANGER[SOURCE] > REG_DANGER[TARGET]) return 0;
    if (REG_DANGER[SOURCE] == REG_DANGER[TARGET] && REGIONS[SOURCE].ARMIES - S_SIZE < S_SIZE)
        return static_cast<int16_t>(REGIONS[SOURCE].ARMIES / 2);
    return S_SIZE;
}

bool ATTACK(int16_t SOURCE, int16_t TARGET, int16_t SIZE) {
    const int16_t SOURCE_PLAYER = REGIONS[SOURCE].PLAYER;
    const int16_t TARGET_PLAYER = REGIONS[TARGET].PLAYER;
    const bool SHOW_COMBAT = SOURCE_PLAYER == GAME.HUMAN_PLAYER || TARGET_PLAYER == GAME.HUMAN_PLAYER;
    bool ATTACK_SUCCESS = false;

    // A target missing from the source's own link list is never fought, but the
    // attempt is still logged as a failed attack.
    for (int16_t link = 1; link <= NUM_LINKS[SOURCE]; ++link) {
        if (LINKS[SOURCE][link] != TARGET) continue;
        CHECK_FOR_RETREAT(SOURCE, TARGET, SIZE);
        int16_t S_SIZE = SIZE;
        int16_t T_SIZE = REGIONS[TARGET].ARMIES;
        while (S_SIZE > 0 && T_SIZE > 0) {
            if (SHOW_COMBAT) {
                VIEW.CLEAR_LINE(25);
                VIEW.PLAYER_TEXT_COLOUR(REGIONS[SOURCE].PLAYER);
                VIEW.WRITE({MESSAGE_KIND::ATTACKER_STRENGTH, SOURCE, S_SIZE});
                VIEW.PLAYER_TEXT_COLOUR(REGIONS[TARGET].PLAYER);
                VIEW.WRITE({MESSAGE_KIND::DEFENDER_STRENGTH, TARGET, T_SIZE});
            }
            FIGHT_ONE_EXCHANGE(S_SIZE, T_SIZE);
        }
        VIEW.TEXT_COLOUR(15);

        if (S_SIZE > 0) {
            ATTACK_SUCCESS = true;
            // Breaking into a continent its owner held whole marks the attacker for revenge.
            const int16_t defender = REGIONS[TARGET].PLAYER;
            const int16_t cont = REG_CONTS[TARGET];
            if (PERCENT_HELD(defender, cont) == 100) {
                PLAYERS[defender].CURRENT_ENEMY = static_cast<uint8_t>(REGIONS[SOURCE].PLAYER);
                PLAYERS[defender].NEXT_REG = static_cast<uint8_t>(TARGET);
                PLAYERS[defender].REVENGE_MODE = CONT_VALUE[cont];
            }
        }
        ADJUST_ARMY_SIZE(TARGET, static_cast<int16_t>(T_SIZE - REGIONS[TARGET].ARMIES));

        if (ATTACK_SUCCESS) {
            if (SHOW_COMBAT) {
                VIEW.CLEAR_LINE(25);
                VIEW.PLAYER_TEXT_COLOUR(REGIONS[SOURCE].PLAYER);
                VIEW.WRITE({MESSAGE_KIND::ATTACKER_WINS, SOURCE, S_SIZE});
            }
            const int16_t conqueror = REGIONS[SOURCE].PLAYER;
            CHANGE_CONTROL_OF_REGION(TARGET, conqueror, 1);
            ++PLAYERS[conqueror].REGS;
            CONTS[REG_CONTS[TARGET]] = 0;
            VERIFY_GAME_INVARIANTS("ATTACK");
            // The casualties and the one army that has entered the target leave the source.
            ADJUST_ARMY_SIZE(SOURCE, static_cast<int16_t>(S_SIZE - (SIZE + 1)));
            --S_SIZE;
            SET_REG_DANGER_LEVELS();
            S_SIZE = VICTORIOUS_ARMIES_TO_MOVE(SOURCE, TARGET, S_SIZE, SHOW_COMBAT);
            ADJUST_ARMY_SIZE(SOURCE, static_cast<int16_t>(-S_SIZE));
            ADJUST_ARMY_SIZE(TARGET, S_SIZE);
        } else {
            ADJUST_ARMY_SIZE(SOURCE, static_cast<int16_t>(S_SIZE - SIZE));
            if (SHOW_COMBAT) {
                VIEW.CLEAR_LINE(25);
                VIEW.PLAYER_TEXT_COLOUR(REGIONS[TARGET].PLAYER);
                VIEW.WRITE({MESSAGE_KIND::DEFENDER_REPELS, TARGET, T_SIZE});
                if (WAITS) PROMPTS.WAIT();
            }
        }
        PLAYER_ATTACK = true;
    }

    if (ATTACK_SUCCESS) ARMY_CONT_ALLOCATION(REGIONS[SOURCE].PLAYER);
    VIEW.DISPLAY_REGIONS();
    VIEW.TEXT_COLOUR(15);
    if (SHOW_COMBAT) VIEW.CLEAR_LINE(25);
    VIEW.DISPLAY_PLAYER_STATS(TARGET_PLAYER);
    VIEW.DISPLAY_PLAYER_STATS(SOURCE_PLAYER);
    LOG_ATTACK(SOURCE_PLAYER, SOURCE, SIZE, TARGET_PLAYER, TARGET, ATTACK_SUCCESS);
    return ATTACK_SUCCESS;
}

void CHECK_FOR_RETREAT(int16_t SOURCE, int16_t TARGET, int16_t SIZE) {
    if (!GAME.RETREAT_ALLOWED) return;
    const int16_t DEFENDER = REGIONS[TARGET].PLAYER;
    const int16_t NUM_DEFENDER_REGIONS = static_cast<int16_t>(NUM_LINKS[TARGET] - HOSTILE(TARGET));
    // The defender always leaves one army, and one more for every full ten attackers.
    const int16_t RETREAT_NUMBER = static_cast<int16_t>(REGIONS[TARGET].ARMIES - (SIZE / 10 + 1));
    // Every friendly neighbour must receive at least one army.
    if (NUM_DEFENDER_REGIONS <= 0 || RETREAT_NUMBER < NUM_DEFENDER_REGIONS) return;

    bool retreat = false;
    if (DEFENDER == GAME.HUMAN_PLAYER) {
        retreat = PROMPTS.YES_OR_NO(NAME(TARGET) + " is under attack. Retreat armies");
    } else {
        retreat = COMPUTER_PLAYER->RETREAT(DEFENDER, SOURCE, TARGET, SIZE);
    }
    if (!retreat) return;

    VIEW.CLEAR_LINE(25);
    VIEW.WRITE({MESSAGE_KIND::RETREAT, DEFENDER, TARGET});
    // Each friendly neighbour gets an equal share; the remainder stays to face the attack.
    const int16_t share = static_cast<int16_t>(RETREAT_NUMBER / NUM_DEFENDER_REGIONS);
    for (int16_t i = 1; i <= NUM_LINKS[TARGET]; ++i) {
        const int16_t neighbour = LINKS[TARGET][i];
        if (REGIONS[neighbour].PLAYER != DEFENDER) continue;
        ADJUST_ARMY_SIZE(TARGET, static_cast<int16_t>(-share));
        ADJUST_ARMY_SIZE(neighbour, share);
    }
    VIEW.DISPLAY_REGIONS();
    if (WAITS) PROMPTS.WAIT();
}

void LOG_ATTACK(int16_t SOURCE_PLAYER, int16_t SOURCE, int16_t SIZE, int16_t TARGET_PLAYER, int16_t TARGET,
                bool A_SUCCESS) {
    // Entry 0 heads the ring: its TURN_NUM is the index of the newest entry.
    const int16_t h = static_cast<int16_t>(GAME_HISTORY[0].TURN_NUM % HISTORY_SIZE + 1);
    GAME_HISTORY[0].TURN_NUM = h;
    GAME_HISTORY[h] = HISTORY_REC{GAME.TURN, SOURCE_PLAYER, SOURCE, SIZE, TARGET_PLAYER, TARGET,
                                  static_cast<uint8_t>(A_SUCCESS)};
}

void CHANGE_CONTROL_OF_REGION(int16_t REGION, int16_t NEW_PLAYR, int16_t NEW_ARMIES) {
    const int16_t OLD_PLAYR = REGIONS[REGION].PLAYER;
    SET_REGION_HOLDING(REGION, NEW_PLAYR, NEW_ARMIES);
    PLAYERS[NEW_PLAYR].ARMIES += NEW_ARMIES;
    // REGS is the caller's: in a conquest the former owner's count fell when the
    // region emptied, and ATTACK counts the region for the conqueror.
    PLAYERS[NEW_PLAYR].NEXT_CONT = static_cast<uint8_t>(FIND_BEST_CONT(NEW_PLAYR));
    if (OLD_PLAYR > 0) PLAYERS[OLD_PLAYR].NEXT_CONT = static_cast<uint8_t>(FIND_BEST_CONT(OLD_PLAYR));
}

void ADJUST_ARMY_SIZE(int16_t REGION, int16_t ADJUST) {
    REG_REC& region = REGIONS[REGION];
    const int16_t before = region.ARMIES;
    region.ARMIES = static_cast<int16_t>(region.ARMIES + ADJUST);
    // No region holds more than 999; the excess is lost.
    if (region.ARMIES > MAX_REGION_ARMIES) {
        ADJUST = static_cast<int16_t>(ADJUST - (region.ARMIES - MAX_REGION_ARMIES));
        region.ARMIES = MAX_REGION_ARMIES;
    }
    const int16_t p = region.PLAYER;
    if (p > 0) PLAYERS[p].ARMIES += ADJUST;
    // A region without armies has no owner.
    const int c = REG_CONTS[REGION];
    if (region.ARMIES < 1) {
        if (p > 0) --PLAYERS[p].REGS;
        region.PLAYER = 0;
        region.ARMIES = 0;
        HOLDINGS.OWNED[p] &= ~REGION_BIT(REGION);
        HOLDINGS.OWNED[0] |= REGION_BIT(REGION);
        const REGION_SET ranked = REGION_BIT(WORLD_SETS.SWEEP_RANK[REGION]);
        HOLDINGS.OWNED_BY_RANK[p] &= ~ranked;
        HOLDINGS.OWNED_BY_RANK[0] |= ranked;
        if (p > 0) HOLDINGS.PROFILE[c][p] = static_cast<int16_t>(HOLDINGS.PROFILE[c][p] - before);
        if (p != 0) REDRAW_BORDER(REGION);
    } else if (p > 0) {
        HOLDINGS.PROFILE[c][p] = static_cast<int16_t>(HOLDINGS.PROFILE[c][p] + region.ARMIES - before);
    }
    HOLDINGS.CONT_ARMIES[c] = static_cast<int16_t>(HOLDINGS.CONT_ARMIES[c] + region.ARMIES - before);
    VERIFY_GAME_INVARIANTS("ADJUST_ARMY_SIZE");
}
