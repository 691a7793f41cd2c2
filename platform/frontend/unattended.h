#pragma once
// The backend of an unattended run, with nobody at the keyboard: polls find
// nothing, time passes without waiting, and a read that waits for a key is
// answered with a space (the one key that dismisses the end of a game).
#include "platform/machine/machine.h"

BACKEND* UNATTENDED_BACKEND();
