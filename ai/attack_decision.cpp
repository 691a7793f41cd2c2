#include "ai/attack_decision.h"

#include "ai/region_cursor.h"
#include "game/cards.h"
#include "game/combat.h"
#include "game/stats.h"
#include "game/threat.h"
#include "game/world_data.h"
#include "platform/libraries/system.h"

namespace {

// One link of a source region under consideration, with the sweep's flags.
struct CANDIDATE {
    int16_t PLAYR;
    int16_t I;       // source region
    int16_t TARGET;
    int16_t HOST;    // hostile links of I
    int16_t HOST_A;  // hostile armies next to I
    bool& ATTACKED;  // an attack has been made from I in this iteration
    bool& CHANGED;   // an attack has been made since HOST and HOST_A were counted
    bool& GAIN_CARD;
    bool& RESET;
};

int16_t A(const CANDIDATE& v) { return REGIONS[v.I].ARMIES; }
int16_t TA(const CANDIDATE& v) { return REGIONS[v.TARGET].ARMIES; }

bool PURSUIT(const CANDIDATE& v) {
    const int16_t pursued = PLAYERS[v.PLAYR].NEXT_CONT;
    return pursued == 0 || pursued == REG_CONTS[v.TARGET];
}

void LAUNCH(CANDIDATE& v, int16_t size) {
    v.GAIN_CARD = ATTACK(v.I, v.TARGET, size);
    v.RESET = true;
    v.ATTACKED = true;
    v.CHANGED = true;
}

// While a megapower exists everyone else goes for it, and for third players
// only with overwhelming force.
void MEGAPOWER_RULES(CANDIDATE& v) {
    if (REGIONS[v.TARGET].PLAYER == GAME.MEGAPOWER) {
        if (A(v) - 6 > TA(v)) LAUNCH(v, static_cast<int16_t>(A(v) - (RANDOM(4) + 1)));  // M1
        // A target already taken by M1 is no longer the megapower's and is left alone.
        if (REGIONS[v.TARGET].PLAYER != GAME.MEGAPOWER) return;
        if (A(v) > 250) LAUNCH(v, static_cast<int16_t>(A(v) - 100));  // M2
        // M3 spreads the target's armies over its hostile links; a target that
        // sees no hostile link (a one-sided link) is not attacked this way.
        if (!v.ATTACKED && A(v) > 40) {
            const int16_t target_hostile = HOSTILE(v.TARGET);
            if (target_hostile > 0 && TA(v) / target_hostile < A(v)) LAUNCH(v, static_cast<int16_t>(A(v) - 10));
        }
    } else {
        if (A(v) / 20 > TA(v) && v.HOST_A < A(v) && A(v) > 30) LAUNCH(v, static_cast<int16_t>(A(v) / 2));  // M4
    }
}

void STYLE_1(CANDIDATE& v) {
    int16_t FACTOR = 0;
    if (PURSUIT(v)) FACTOR = 15;
    if (A(v) * 10 / 12 > v.HOST_A && AVERAGE_CONTS[REG_CONTS[v.I]] < A(v)) FACTOR += 15;
    if (v.HOST_A < 3 && A(v) > 10) FACTOR += 15;
    if (RANDOM(20) == 1 && A(v) > 20) FACTOR += 15;
    if (A(v) * 10 / 13 > TA(v) && FACTOR >= 20) LAUNCH(v, static_cast<int16_t>(A(v) * 8 / 10));
}

void STYLE_2(CANDIDATE& v) {
    if (A(v) * 10 / 12 > v.HOST_A && PURSUIT(v)) {
        // Everything but one army and what the other hostile neighbours hold.
        LAUNCH(v, static_cast<int16_t>(A(v) - 1 - v.HOST_A + TA(v)));
        return;
    }
    const int16_t D = static_cast<int16_t>(4 + RANDOM(4));
    if (TA(v) < A(v) / D) LAUNCH(v, static_cast<int16_t>(A(v) / 4));
}

void STYLE_3(CANDIDATE& v) {
    // Four armies stay home for every hostile link.
    const int16_t guard = static_cast<int16_t>(v.HOST * 4);
    if (guard < A(v) && A(v) - guard > TA(v) && (PURSUIT(v) || RANDOM(20) == 1))
        LAUNCH(v, static_cast<int16_t>(A(v) - guard));
}

void STYLE_4(CANDIDATE& v) {
    int16_t FACTOR = 0;
    if (A(v) > v.HOST_A) FACTOR = 15;
    if (v.HOST == 1) FACTOR += 5;
    if (A(v) / 2 > TA(v)) FACTOR += 10;
    if (PURSUIT(v)) FACTOR += 10;
    PLAYER_REC& me = PLAYERS[v.PLAYR];
    if ((me.NEXT_REG == v.TARGET || me.CURRENT_ENEMY == REGIONS[v.TARGET].PLAYER) && me.REVENGE_MODE > 0 &&
        TA(v) < A(v)) {
        LAUNCH(v, static_cast<int16_t>(A(v) / 2));
        --me.REVENGE_MODE;
        return;
    }
    if (AVERAGE_CONTS[REG_CONTS[v.I]] < A(v) || PERCENT_HELD(v.PLAYR, REG_CONTS[v.I]) > 25) FACTOR += 5;
    if (FACTOR >= 20 && TA(v) < A(v) / 2) LAUNCH(v, static_cast<int16_t>(A(v) / 2));
}

}  // namespace

namespace {

// The attacks from one front-line region I of PLAYR's, link by link.
void ATTACKS_FROM(int16_t PLAYR, int16_t I, bool& GAIN_CARD, bool& RESET) {
    // No link is tried from a region of five armies or fewer, and only an
    // attack from it could change that; its counts would go unread.
    if (REGIONS[I].ARMIES <= 5) return;
    bool ATTACKED = false, CHANGED = true;
    int16_t HOST = 0, HOST_A = 0;
    const int16_t LINK_COUNT = NUM_LINKS[I];
    for (int16_t R = 1; R <= LINK_COUNT; ++R) {
        const int16_t TARGET = LINKS[I][R];
        if (REGIONS[TARGET].PLAYER == PLAYR || REGIONS[I].ARMIES <= 5) continue;
        // The counts are taken afresh for every link, but only an attack
        // can change them, so they are counted again only after one (and
        // only for a link that is tried: they are read nowhere else).
        if (CHANGED) {
            // HOSTILE(I) and HOSTILE_ARMIES(I), in one walk of the links.
            HOST = 0;
            HOST_A = 0;
            const int16_t owner = REGIONS[I].PLAYER;
            for (int16_t l = 1; l <= NUM_LINKS[I]; ++l) {
                const REG_REC& link = REGIONS[LINKS[I][l]];
                if (link.PLAYER == owner) continue;
                ++HOST;
                HOST_A = static_cast<int16_t>(HOST_A + link.ARMIES);
            }
            CHANGED = false;
        }
        CANDIDATE v{PLAYR, I, TARGET, HOST, HOST_A, ATTACKED, CHANGED, GAIN_CARD, RESET};
        if (GAME.MEGAPOWER != 0 && GAME.MEGAPOWER != PLAYR) {
            MEGAPOWER_RULES(v);
            continue;
        }
        switch (GAME.PLAYER_ATTRIBS[PLAYR][ATTACK_STYLE]) {
        case 1: STYLE_1(v); break;
        case 2: STYLE_2(v); break;
        case 3: STYLE_3(v); break;
        case 4: STYLE_4(v); break;
        default: break;
        }
    }
}

// One card per turn, for a region whose last attack took its target.
void CARD_FOR_CONQUEST(int16_t PLAYR, bool GAIN_CARD, bool& RECEIVED_CARD) {
    if (GAIN_CARD && !RECEIVED_CARD) {
        GIVE_PLAYER_CARD(PLAYR);
        RECEIVED_CARD = true;
    }
}

}  // namespace

void ATTACK_DECISION(int16_t PLAYR) {
    VERIFY_HOLDINGS("ATTACK_DECISION");
    bool GAIN_CARD = false, RECEIVED_CARD = false, RESET = true;
    if (WORLD_SETS.SWEEP_VISITS_EACH_ONCE) {
        // The sweep visits the player's regions only: the others are passed
        // over without a draw, and nothing changes until an attack is made,
        // after which the sweep starts again (or ends, on its last step).
        for (;;) {
            RESET = false;
            SWEEP sweep(HOLDINGS.OWNED_BY_RANK[PLAYR]);
            int16_t STEP = 0;
            for (int16_t I; (I = sweep.NEXT(STEP)) != 0;) {
                if (REG_DANGER[I] != FRONT_LINE) continue;
                ATTACKS_FROM(PLAYR, I, GAIN_CARD, RESET);
                CARD_FOR_CONQUEST(PLAYR, GAIN_CARD, RECEIVED_CARD);
                if (RESET) break;
            }
            if (!RESET) {
                sweep.FINISH();
                return;
            }
            if (STEP >= MAX_REG) return;
        }
    }
    int16_t J = 0;
    for (;;) {
        if (RESET) {
            RESET = false;
            J = 0;
            INIT_SELECT_REGION();
        }
        ++J;
        const int16_t I = SELECT_REGION();
        if (REGIONS[I].PLAYER == PLAYR && REG_DANGER[I] == FRONT_LINE) ATTACKS_FROM(PLAYR, I, GAIN_CARD, RESET);
        CARD_FOR_CONQUEST(PLAYR, GAIN_CARD, RECEIVED_CARD);
        if (J >= MAX_REG) return;
    }
}
