#pragma once
// The challenger: a fifth computer player, opt-in per player, that plays to
// win rather than by a style. It sees what the four styles see (the map, the
// cards in hand, the danger levels) and acts through the same calls of the
// rules: each decision is a pure function of the position, so it draws
// nothing from the game's random source and needs no generator of its own.
// How it decides and how it was tuned: docs/challenger.md.
#include <cstdint>
#include <string>

// The decisions, as the rules ask them (game/computer_player.h).
int16_t CHALLENGER_INITIAL_REGION(int16_t PLAYR);
int16_t CHALLENGER_PLACEMENT(int16_t PLAYR);
void CHALLENGER_ATTACKS(int16_t PLAYR);
void CHALLENGER_MOVES(int16_t PLAYR);
bool CHALLENGER_RETREATS(int16_t DEFENDER, int16_t SOURCE, int16_t TARGET, int16_t SIZE);
int16_t CHALLENGER_FOLLOWERS(int16_t SOURCE, int16_t TARGET, int16_t S_SIZE);

// The chance that SIZE attacking armies take a region held by DEFENDERS, by
// the odds of the rules' exchanges (game/combat.cpp), 0..1.
double WIN_PROBABILITY(int ATTACKERS, int DEFENDERS);

// The weights the challenger decides by. The lab may set them for a run
// (`velmoria-lab play --tune NAME=VALUE`) to tune them; a game of the program
// always plays with the defaults.
struct CHALLENGER_WEIGHTS {
    double ATTACK_ODDS = 0.8;        // the least chance of a conquest it attacks at
    double FIRST_ATTACK_GAIN = 0.0;  // what the first attack of a turn must be worth, over the armies it forgoes
    double CARD = 3.5;               // the armies a card is worth
    double REGION = 2.0;             // the worth of one more region
    double LOSS = 1.0;               // the worth of one army lost
    double DOMINANCE = 2.0;          // armies over all its rivals' together at which it presses on regardless
    double DOMINANT_LOSS = 0.3;      // the worth of one army lost then
    double SAFETY = 1.5;             // a conquest's survivors keep this many times the strongest enemy they then face
    double KILL = 3.0;               // the worth of one enemy army destroyed, shared among the rivals
    double CONTINENT = 3.0;          // times a continent's bonus, for completing it
    double BREAK = 1.5;              // times a continent's bonus, for breaking another's
    double PURSUIT = 1.5;            // for a region of the continent it pursues
    double GUARD = 1.0;              // a held continent's border keeps this many times the strongest neighbour
    double FOLLOW = 20.0;            // weight of the conquest's front over the source's, when survivors split
    double STAY_UNNAMED = 0.0;       // above 0: no conquest beyond the card's that would make it the megapower
    double HUNTED_GUARD = 1.0;       // above 0: as the megapower, armies go first where the others' rule would attack
    double RETREAT_ODDS = 0.8;       // a retreat when the attacker's chance is at least this
};
extern CHALLENGER_WEIGHTS CHALLENGER_WEIGHT;
// Sets one weight by name; false for a name it does not know.
bool SET_CHALLENGER_WEIGHT(const std::string& name, double value);
