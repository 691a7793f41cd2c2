#pragma once
// The keyboard while the mouse is in use. A player who chose the mouse, or got
// it by default, can still answer every prompt that waits for a click with the
// keys of its keyboard form: the command letters where an icon is awaited, and
// a region's number where a region is. Nobody is stuck in a mode he did not
// mean to choose.
#include <cstdint>
#include <string>

// Waits, as GET_ICON does, for a click on an icon 1..14 and returns it; a key
// typed meanwhile ends the wait too: then the result is 0, CH holds the key and
// CH2 the second code of an extended key (0 otherwise).
uint16_t GET_ICON_OR_KEY(char& CH, char& CH2);

// A region number being typed at a mouse prompt.
struct TYPED_REGION {
    std::string DIGITS;
    bool NUMBERS_SHOWN = false;  // the map shows the region numbers meanwhile
};
// Takes a key already waiting (the caller has just read the mouse), if any, into the number being typed after the prompt MSG
// (digits, Backspace, Enter; two digits end it, as they end the keyboard form's
// entry). True when the number is complete: REGION is the region typed, the
// exit icon's answer for 0, or 0 for a number outside the world.
bool TAKE_TYPED_REGION(TYPED_REGION& typed, const std::string& MSG, uint16_t& REGION);
// Puts the army figures back if typing showed the region numbers.
void END_TYPED_REGION(TYPED_REGION& typed);
