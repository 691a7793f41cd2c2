#pragma once
// The comfort layer: what a player of today misses on the map screen of 1990,
// laid over the exact game and never into its rules. Off (the vanilla game),
// every screen is the original's to the pixel, and nothing here draws. On, it
// draws only in cells the map screen leaves empty (the strip above the map
// when there is no icon bar, the gaps of the status panel) and says why a
// prompt refused an answer. Neither mode touches a rule, a random draw or
// what a computer player does: a game of computer players plays the same in
// both, and the same input gives the same game in each (a journal names the
// mode it was played in).
#include <cstddef>
#include <cstdint>
#include <string>

// On by default in the window and the page, off in headless runs and the lab.
extern bool COMFORT_MODE;
// Comfort only: the army figures and the status panel in colours that stand
// out from the regions' fills and the panel's ground.
extern bool HIGH_CONTRAST;

// A player's turn begins (0: none is under way, as while the armies are first
// placed):
// the whose-turn line says so.
void SHOW_WHOSE_TURN(int16_t PLAYER);
// Draws the whose-turn line again, as the map screen is built.
void DRAW_WHOSE_TURN();
// Out of a game: no turn is under way.
void FORGET_WHOSE_TURN();
// The mark of the human player's field in the status panel, in the cell left
// of it; the other fields' cells are blanked.
void MARK_STATUS_FIELD(int16_t I);

// Keys typed while the computers play. Comfort mode: a question asked in a
// computer's turn (a wait after an attack, a retreat) takes only a key typed
// after it appeared, and leaves the earlier ones for whatever reads the
// keyboard next (the general command between turns); the keys still waiting
// when the human's own turn begins are dropped. Vanilla takes them in order.
bool ONLY_NEW_KEYS_ANSWER();
// The key typed after the `older` oldest ones, waited for (an extended key
// comes whole: its character 0). A full buffer gives its oldest key.
char READ_NEW_KEY(std::size_t older);
// A new key ready (taken out of the buffer when there is one): for a wait that
// also watches the mouse.
bool TAKE_NEW_KEY(std::size_t older);
void DROP_KEYS_TYPED_AHEAD();

// An answer a prompt will not take: its reason on the message line until a
// key or a button, before the prompt asks again.
void REFUSE(const std::string& WHY);

// The colour of an army figure on a region of fill colour FILL whose owner's
// figure colour is NUMBER_COLOUR: the owner's own, unless high contrast asks
// for black or white, whichever stands out from the fill.
uint16_t FIGURE_COLOUR(uint16_t FILL, uint16_t NUMBER_COLOUR);
