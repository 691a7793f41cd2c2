// The challenger. Every decision starts from a reading of the position for the
// player it is made for: which continents it holds and which it pursues, how
// strong the enemy is next to each of its regions, and what each enemy region
// adjacent to it would be worth to take. Attacks are weighed by the chance of
// a conquest, worked out from the odds of a single exchange; armies go where
// a held continent needs guarding or to the region an attack will start from.
#include "ai/challenger.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/cards.h"
#include "game/combat.h"
#include "game/threat.h"
#include "game/turn_cycle.h"
#include "game/world_data.h"

CHALLENGER_WEIGHTS CHALLENGER_WEIGHT;

namespace {

constexpr int MAX_ARMIES = MAX_REGION_ARMIES;

// The chance that a attackers take d defenders, for a, d up to 999: each
// exchange removes one army, the defender's with the odds of game/combat.cpp.
struct ODDS_TABLE {
    std::vector<float> WIN;  // [a * (MAX_ARMIES + 1) + d]
    ODDS_TABLE() : WIN(static_cast<size_t>(MAX_ARMIES + 1) * (MAX_ARMIES + 1)) {
        const auto at = [](int a, int d) { return static_cast<size_t>(a) * (MAX_ARMIES + 1) + d; };
        for (int a = 0; a <= MAX_ARMIES; ++a)
            for (int d = 0; d <= MAX_ARMIES; ++d) {
                if (d == 0) {
                    WIN[at(a, d)] = a > 0 ? 1.0F : 0.0F;
                    continue;
                }
                if (a == 0) {
                    WIN[at(a, d)] = 0.0F;
                    continue;
                }
                double p;  // the defender loses this exchange
                if (a == 1 && d > 1)
                    p = 1.0 / 3.0;
                else if (a == 2 && d > 1)
                    p = 2.0 / 5.0;
                else
                    p = 5.0 / 11.0;
                WIN[at(a, d)] = static_cast<float>(p * WIN[at(a, d - 1)] + (1.0 - p) * WIN[at(a - 1, d)]);
            }
    }
};

const ODDS_TABLE& ODDS() {
    static const ODDS_TABLE table;
    return table;
}

int CLAMP_ARMIES(int n) { return std::clamp(n, 0, MAX_ARMIES); }

// The position as the player PLAYR reads it.
struct READING {
    int16_t PLAYR = 0;
    std::array<int, ABS_MAX_REG + 1> THREAT{};      // the strongest enemy region next to each region of PLAYR's
    std::array<int, ABS_MAX_REG + 1> NEIGHBOURS{};  // PLAYR's armies next to each enemy region, less one a region
    std::array<int, ABS_MAX_CONT + 1> OWN{};        // PLAYR's regions in each continent
    std::array<int, ABS_MAX_CONT + 1> ENEMY{};      // the other players' armies in each continent
    std::array<bool, ABS_MAX_CONT + 1> HELD{};      // PLAYR holds the continent whole
    int16_t PURSUED = 0;                            // the continent PLAYR goes for next
    int RIVALS = 0;                                 // the other players still in the game
    // PLAYR has more armies than DOMINANCE times all the others together: it
    // can afford its losses, and only its attacks will end the game.
    bool DOMINANT = false;
    // Every region of PLAYR's on the front holds 999: it cannot grow, and a
    // game it does not move on can only stall.
    bool STUCK = false;
    // The other computer players turn on PLAYR: it is the megapower.
    bool HUNTED = false;
    // The regions PLAYR may hold before the megapower test would name it.
    int REGION_LIMIT = ABS_MAX_REG;

    bool OWNS(int16_t r) const { return REGIONS[r].PLAYER == PLAYR; }
    bool FRONT(int16_t r) const { return OWNS(r) && THREAT[r] > 0; }
    // A region on the border of a continent PLAYR holds whole.
    bool GUARDS(int16_t r) const { return HELD[REG_CONTS[r]] && FRONT(r); }
};

READING READ_POSITION(int16_t PLAYR) {
    READING m;
    m.PLAYR = PLAYR;
    int32_t rival_armies = 0;
    for (int16_t p = 1; p <= GAME.NUM_PLAYERS; ++p)
        if (p != PLAYR && PLAYERS[p].REGS > 0) {
            ++m.RIVALS;
            rival_armies += PLAYERS[p].ARMIES;
        }
    m.DOMINANT = PLAYERS[PLAYR].ARMIES > CHALLENGER_WEIGHT.DOMINANCE * rival_armies;
    m.HUNTED = GAME.MEGAPOWER == PLAYR;
    // With two players left there is no megapower; otherwise the test's lowest
    // threshold, in percent of the regions, for the players alive.
    const int alive = m.RIVALS + 1;
    if (alive > 2) {
        const int level = (alive > 5 ? 220 : 190) / alive;
        m.REGION_LIMIT = (level * MAX_REG + 99) / 100 - 1;
    }
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const int16_t c = REG_CONTS[r];
        if (m.OWNS(r))
            ++m.OWN[c];
        else
            m.ENEMY[c] += REGIONS[r].ARMIES;
        for (int16_t i = 1; i <= NUM_LINKS[r]; ++i) {
            const int16_t n = LINKS[r][i];
            if (m.OWNS(r) && !m.OWNS(n)) m.THREAT[r] = std::max<int>(m.THREAT[r], REGIONS[n].ARMIES);
            if (!m.OWNS(r) && m.OWNS(n)) m.NEIGHBOURS[r] += REGIONS[n].ARMIES - 1;
        }
    }
    m.STUCK = true;
    for (int16_t r = 1; r <= MAX_REG; ++r)
        if (m.FRONT(r) && REGIONS[r].ARMIES < MAX_REGION_ARMIES - 9) m.STUCK = false;
    // The continent to pursue: the most bonus for the least resistance, where it
    // has a foothold already.
    double best = -1.0;
    for (int16_t c = 1; c <= MAX_CONT; ++c) {
        if (CONT_SIZES[c] == 0) continue;
        m.HELD[c] = m.OWN[c] == CONT_SIZES[c];
        if (m.HELD[c]) continue;
        const int missing = CONT_SIZES[c] - m.OWN[c];
        const double score = (CONT_VALUE[c] + 1.0) * (m.OWN[c] + 1.0) / CONT_SIZES[c] /
                             (m.ENEMY[c] + 2.0 * missing + 1.0);
        if (m.OWN[c] > 0 && score > best) {
            best = score;
            m.PURSUED = c;
        }
    }
    return m;
}

// What taking the enemy region T is worth to PLAYR, in armies.
double CONQUEST_VALUE(const READING& m, int16_t T) {
    const CHALLENGER_WEIGHTS& w = CHALLENGER_WEIGHT;
    const int16_t c = REG_CONTS[T];
    const int16_t owner = REGIONS[T].PLAYER;
    double value = w.REGION;
    if (m.OWN[c] == CONT_SIZES[c] - 1) value += w.CONTINENT * CONT_VALUE[c];
    if (c == m.PURSUED) value += w.PURSUIT;
    if (owner > 0) {
        int held = 0;
        for (int16_t r = 1; r <= MAX_REG; ++r)
            if (REG_CONTS[r] == c && REGIONS[r].PLAYER == owner) ++held;
        if (held == CONT_SIZES[c]) value += w.BREAK * CONT_VALUE[c];
        if (PLAYERS[owner].REGS == 1) value += w.REGION * 2;
    }
    return value;
}

struct PLANNED_ATTACK {
    int16_t TARGET = 0;
    int16_t SOURCE = 0;  // PLAYR's strongest region next to TARGET
    double ODDS = 0.0;   // of taking TARGET with all PLAYR's armies next to it
    double WORTH = 0.0;  // the conquest's value, less the armies it is expected to cost
};

// The best attack PLAYR can make now, with `card` the worth of the card a
// first conquest earns; TARGET 0 when no attack reaches the odds.
PLANNED_ATTACK BEST_ATTACK(const READING& m, double card) {
    const CHALLENGER_WEIGHTS& w = CHALLENGER_WEIGHT;
    PLANNED_ATTACK best;
    for (int16_t t = 1; t <= MAX_REG; ++t) {
        if (m.OWNS(t) || m.NEIGHBOURS[t] <= 0) continue;
        int16_t source = 0;
        for (int16_t i = 1; i <= NUM_LINKS[t]; ++i) {
            const int16_t s = LINKS[t][i];
            // The attack goes along the source's own list of links.
            if (!m.OWNS(s) || REGIONS[s].ARMIES < 2) continue;
            if (LINKED(s, t) && (source == 0 || REGIONS[s].ARMIES > REGIONS[source].ARMIES)) source = s;
        }
        if (source == 0) continue;
        const int d = REGIONS[t].ARMIES;
        const double odds = WIN_PROBABILITY(m.NEIGHBOURS[t], d);
        const bool pressing = m.DOMINANT || m.STUCK;
        if (!pressing && odds < w.ATTACK_ODDS) continue;
        // Not over-extending: the survivors of a conquest must stand up to the
        // enemy regions it leaves them facing, at the target and at the source.
        int after = 0;
        for (int16_t i = 1; i <= NUM_LINKS[t]; ++i) {
            const int16_t n = LINKS[t][i];
            if (!m.OWNS(n) && n != t) after = std::max<int>(after, REGIONS[n].ARMIES);
        }
        for (int16_t i = 1; i <= NUM_LINKS[source]; ++i) {
            const int16_t n = LINKS[source][i];
            if (!m.OWNS(n) && n != t) after = std::max<int>(after, REGIONS[n].ARMIES);
        }
        if (!pressing && m.NEIGHBOURS[t] - 1.2 * d < w.SAFETY * after) continue;
        // A conquest costs six armies for every five defenders on average, a
        // repelled attack every army committed.
        const double loss = odds * 1.2 * d + (1.0 - odds) * m.NEIGHBOURS[t];
        // What the enemy loses counts too, shared among the players still in the game.
        const double kill = odds * d + (1.0 - odds) * std::min<double>(d, m.NEIGHBOURS[t] / 1.2);
        const double worth = odds * (CONQUEST_VALUE(m, t) + card) - (pressing ? w.DOMINANT_LOSS : w.LOSS) * loss +
                             w.KILL * kill / std::max(1, m.RIVALS);
        if (best.TARGET == 0 || worth > best.WORTH) best = {t, source, odds, worth};
    }
    return best;
}

// The region of PLAYR's that a new army strengthens most: the weakest border
// of a held continent against its strongest neighbour, else the region the
// next attack starts from.
int16_t WHERE_TO_PLACE(int16_t PLAYR) {
    const READING m = READ_POSITION(PLAYR);
    const CHALLENGER_WEIGHTS& w = CHALLENGER_WEIGHT;
    int16_t guard = 0;
    double guard_need = 0.0;
    // An army placed on a region that holds 999 is lost.
    const auto full = [](int16_t r) { return REGIONS[r].ARMIES >= MAX_REGION_ARMIES; };
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        if (!m.GUARDS(r) || full(r)) continue;
        const double need = (w.GUARD * m.THREAT[r] - REGIONS[r].ARMIES) * CONT_VALUE[REG_CONTS[r]];
        if (need > guard_need) {
            guard_need = need;
            guard = r;
        }
    }
    if (guard != 0) return guard;
    // Hunted, every region that an enemy region outnumbers by more than six
    // armies will be attacked: the most exposed is shored up first.
    if (m.HUNTED && w.HUNTED_GUARD > 0) {
        int16_t exposed = 0;
        int worst = 0;
        for (int16_t r = 1; r <= MAX_REG; ++r) {
            if (!m.FRONT(r) || full(r)) continue;
            const int gap = m.THREAT[r] - 6 - REGIONS[r].ARMIES;
            if (gap > worst && gap < 30) {
                worst = gap;
                exposed = r;
            }
        }
        if (exposed != 0) return exposed;
    }

    // The enemy region it would most like to take, for its worth against its armies.
    int16_t hub = 0;
    double best = -1.0;
    for (int16_t t = 1; t <= MAX_REG; ++t) {
        if (m.OWNS(t)) continue;
        int16_t source = 0;
        for (int16_t i = 1; i <= NUM_LINKS[t]; ++i) {
            const int16_t s = LINKS[t][i];
            if (m.OWNS(s) && !full(s) && (source == 0 || REGIONS[s].ARMIES > REGIONS[source].ARMIES)) source = s;
        }
        if (source == 0) continue;
        const double score = CONQUEST_VALUE(m, t) / (REGIONS[t].ARMIES + 2.0);
        if (score > best) {
            best = score;
            hub = source;
        }
    }
    if (hub != 0) return hub;
    int16_t weakest = 0;
    for (int16_t r = 1; r <= MAX_REG; ++r)
        if (m.OWNS(r) && (weakest == 0 || REGIONS[r].ARMIES < REGIONS[weakest].ARMIES)) weakest = r;
    return weakest;
}

// The armies PLAYR gets when it makes no attack this turn.
int16_t FORGONE_REINFORCEMENTS(int16_t PLAYR) { return REINFORCEMENTS_FOR(PLAYERS[PLAYR].REGS, GAME.NUM_PLAYERS); }

// Moves one army from A to B, as every move of the rules is made.
void MOVE_ONE(int16_t A, int16_t B) {
    ADJUST_ARMY_SIZE(A, -1);
    ADJUST_ARMY_SIZE(B, 1);
}

}  // namespace

double WIN_PROBABILITY(int ATTACKERS, int DEFENDERS) {
    const int a = CLAMP_ARMIES(ATTACKERS), d = CLAMP_ARMIES(DEFENDERS);
    return ODDS().WIN[static_cast<size_t>(a) * (MAX_ARMIES + 1) + d];
}

int16_t CHALLENGER_INITIAL_REGION(int16_t PLAYR) { return WHERE_TO_PLACE(PLAYR); }

int16_t CHALLENGER_PLACEMENT(int16_t PLAYR) { return WHERE_TO_PLACE(PLAYR); }

void CHALLENGER_ATTACKS(int16_t PLAYR) {
    const CHALLENGER_WEIGHTS& w = CHALLENGER_WEIGHT;
    // Cards are traded before the attacks, as the human may, so that their
    // armies take part.
    TRADE_CARDS(PLAYR, true);
    bool card_earned = false;
    // Every attack costs armies, and no region holds more than 999, so the
    // attacks end; the bound is a guard against a world of one-sided links.
    for (int n = 0; n < 4 * ABS_MAX_REG && PLAYERS[PLAYR].REGS > 0; ++n) {
        const READING m = READ_POSITION(PLAYR);
        const PLANNED_ATTACK a = BEST_ATTACK(m, card_earned ? 0.0 : w.CARD);
        if (a.TARGET == 0) break;
        // Below the megapower's mark it stays, unless it is strong enough not
        // to care, except for the conquest that earns the turn's card.
        if (w.STAY_UNNAMED > 0 && card_earned && !m.DOMINANT && PLAYERS[PLAYR].REGS >= m.REGION_LIMIT) break;
        // The first attack of a turn costs the turn's reinforcements.
        if (!PLAYER_ATTACK && !m.STUCK && a.WORTH < FORGONE_REINFORCEMENTS(PLAYR) + w.FIRST_ATTACK_GAIN) break;
        // Stuck, it makes one attack a turn, the best it has, whatever it is worth.
        if (m.STUCK && PLAYER_ATTACK && a.WORTH < 0) break;
        const bool won = ATTACK(a.SOURCE, a.TARGET, static_cast<int16_t>(REGIONS[a.SOURCE].ARMIES - 1));
        if (won && !card_earned) {
            GIVE_PLAYER_CARD(PLAYR);
            card_earned = true;
        }
    }
}

void CHALLENGER_MOVES(int16_t PLAYR) {
    int budget = GAME.NUM_MOVE_ARMIES;
    const READING m = READ_POSITION(PLAYR);
    // Steps from each region of PLAYR's to its nearest front region, through its own.
    std::array<int, ABS_MAX_REG + 1> steps;
    steps.fill(-1);
    std::vector<int16_t> queue;
    for (int16_t r = 1; r <= MAX_REG; ++r)
        if (m.FRONT(r)) {
            steps[r] = 0;
            queue.push_back(r);
        }
    for (size_t q = 0; q < queue.size(); ++q) {
        const int16_t r = queue[q];
        for (int16_t i = 1; i <= NUM_LINKS[r]; ++i) {
            const int16_t n = LINKS[r][i];
            if (!m.OWNS(n) || steps[n] >= 0) continue;
            // n sends its armies to r, which must be among n's own links.
            if (!LINKED(n, r)) continue;
            steps[n] = steps[r] + 1;
            queue.push_back(n);
        }
    }
    // Nearest the front first, so that the budget (each army moved one link
    // costs one) goes to the armies that reach it this turn.
    for (size_t q = 0; q < queue.size() && budget > 0; ++q) {
        const int16_t r = queue[q];
        if (steps[r] <= 0 || REGIONS[r].ARMIES < 2) continue;
        int16_t next = 0;
        for (int16_t i = 1; i <= NUM_LINKS[r]; ++i) {
            const int16_t n = LINKS[r][i];
            if (m.OWNS(n) && steps[n] == steps[r] - 1 && REGIONS[n].ARMIES < MAX_REGION_ARMIES &&
                (next == 0 || m.THREAT[n] > m.THREAT[next]))
                next = n;
        }
        if (next == 0) continue;
        while (REGIONS[r].ARMIES > 1 && REGIONS[next].ARMIES < MAX_REGION_ARMIES && budget > 0) {
            MOVE_ONE(r, next);
            --budget;
        }
    }
    // Then along the front: from a region with armies to spare against its
    // neighbours to the border of a held continent that lacks them.
    const CHALLENGER_WEIGHTS& w = CHALLENGER_WEIGHT;
    for (int16_t d = 1; d <= MAX_REG && budget > 0; ++d) {
        if (!m.GUARDS(d)) continue;
        for (int16_t i = 1; i <= NUM_LINKS[d] && budget > 0; ++i) {
            const int16_t s = LINKS[d][i];
            if (!m.FRONT(s) || m.GUARDS(s)) continue;
            if (!LINKED(s, d)) continue;
            while (budget > 0 && REGIONS[d].ARMIES < w.GUARD * m.THREAT[d] && REGIONS[d].ARMIES < MAX_REGION_ARMIES &&
                   REGIONS[s].ARMIES - 1 > w.GUARD * m.THREAT[s]) {
                MOVE_ONE(s, d);
                --budget;
            }
        }
    }
}

bool CHALLENGER_RETREATS(int16_t, int16_t, int16_t TARGET, int16_t SIZE) {
    // A region that will fall anyway is not worth its armies.
    return WIN_PROBABILITY(SIZE, REGIONS[TARGET].ARMIES) >= CHALLENGER_WEIGHT.RETREAT_ODDS;
}

int16_t CHALLENGER_FOLLOWERS(int16_t SOURCE, int16_t TARGET, int16_t S_SIZE) {
    if (S_SIZE <= 0) return 0;
    const READING m = READ_POSITION(REGIONS[SOURCE].PLAYER);
    const double behind = m.THREAT[SOURCE] * (m.GUARDS(SOURCE) ? 1.5 : 1.0);
    const double ahead = m.THREAT[TARGET] * CHALLENGER_WEIGHT.FOLLOW + 1.0;
    if (behind <= 0) return S_SIZE;
    const double share = ahead / (ahead + behind);
    return static_cast<int16_t>(std::clamp<int>(static_cast<int>(S_SIZE * share + 0.5), 0, S_SIZE));
}

bool SET_CHALLENGER_WEIGHT(const std::string& name, double value) {
    CHALLENGER_WEIGHTS& w = CHALLENGER_WEIGHT;
    const std::array<std::pair<const char*, double*>, 17> names = {{
        {"loss", &w.LOSS},
        {"stay_unnamed", &w.STAY_UNNAMED},
        {"hunted_guard", &w.HUNTED_GUARD},
        {"dominance", &w.DOMINANCE},
        {"dominant_loss", &w.DOMINANT_LOSS},
        {"safety", &w.SAFETY},
        {"kill", &w.KILL},
        {"attack_odds", &w.ATTACK_ODDS},
        {"first_attack_gain", &w.FIRST_ATTACK_GAIN},
        {"card", &w.CARD},
        {"region", &w.REGION},
        {"continent", &w.CONTINENT},
        {"break", &w.BREAK},
        {"pursuit", &w.PURSUIT},
        {"guard", &w.GUARD},
        {"follow", &w.FOLLOW},
        {"retreat_odds", &w.RETREAT_ODDS},
    }};
    for (const auto& [n, p] : names)
        if (name == n) {
            *p = value;
            return true;
        }
    return false;
}
