#include "console/field_keys.h"

#include "platform/libraries/crt.h"

// Only after a 0 is the next character taken as part of the same key: a key
// typed ahead stays waiting for whoever reads next.
bool READ_KEY(char& KEY) {
    KEY = READKEY();
    if (KEY == 0 && KEYPRESSED()) {
        KEY = READKEY();
        return true;
    }
    return false;
}

void SAVE_CURSOR(int16_t& X, int16_t& Y) {
    X = WHEREX();
    Y = WHEREY();
}

bool ACCEPTED(char c, bool number) {
    if (c == BACKSPACE || c == ENTER) return true;
    if (number) return c >= '0' && c <= '9';
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 32 && u <= 127;
}
