/*
 * Feeds the machine a space whenever it is pumped with wait set; other pumps and delays do
 * nothing.
 */
#include "platform/frontend/unattended.h"

namespace {

class UNATTENDED final : public BACKEND {
public:
    void PUMP(bool wait) override {
        if (wait) MACHINE_PUSH_KEY(' ', 0x39);
    }
    void DELAY(unsigned) override {}
};
UNATTENDED NOBODY;

}  // namespace

BACKEND* UNATTENDED_BACKEND() { return &NOBODY; }
