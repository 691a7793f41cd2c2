// With the mouse in use the keyboard still answers: region prompts take typed
// region numbers, the action line and the yes-or-no questions take their letters.
#include <string>

#include "display/message_line.h"
#include "game/turn_cycle.h"
#include "interaction/turn_commands.h"
#include "mouse_fixture.h"
#include "platform/libraries/crt.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"

namespace {

class TypedKeys : public MouseTest {
protected:
    void SetUp() override {
        MouseTest::SetUp();
        GAME.NUM_PLAYERS = 2;
        GAME.HUMAN_PLAYER = 1;
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r] = {3, static_cast<int16_t>(r % 2 == 1 ? 1 : 2)};
        QUIT = false;
        // The mouse stays still and unpressed for many reads; a prompt that does
        // not take the keys runs out of them and fails instead of waiting for ever.
        HAND.ON_READ = [this] {
            if (HAND.STATES.empty() && ++reads_ < 5000) HAND.MOVE(600, 200);
        };
    }
    int reads_ = 0;
    static void TYPE(const std::string& keys) {
        for (char c : keys) MACHINE_PUSH_KEY(static_cast<uint8_t>(c), 0);
    }
};

TEST_F(TypedKeys, ARegionPromptTakesATypedRegionNumber) {
    using namespace std::string_literals;
    struct CASE {
        std::string KEYS;
        bool OWN;
        uint16_t REGION;
    };
    const CASE cases[] = {
        {"4\r", false, 4},
        {"12", false, 12},            // two digits end the number, as at the keyboard's prompt
        {"0\r", false, POINTER_EXIT}, // 0 leaves, as the exit icon does
        {"\r", false, POINTER_EXIT},  // an empty number is 0
        {"99" "7\r", false, 7},       // outside the world: asked again
        {"4\r" "3\r", true, 3},       // another player's region is passed over
        {"1\b" "5\r", true, 5},       // Backspace takes a digit back
        {"x\0\x48" "9\r"s, false, 9}, // letters and extended keys mean nothing here
    };
    for (const CASE& c : cases) {
        TYPE(c.KEYS);
        EXPECT_EQ(GET_POINTER_REGION("Select region to attack from", c.OWN), c.REGION) << c.KEYS;
        EXPECT_FALSE(KEY_WAITING()) << c.KEYS;
        EXPECT_EQ(TEXT_ROW(25).find_first_not_of(' '), std::string::npos) << TEXT_ROW(25);
    }
}

TEST_F(TypedKeys, TheActionLineAndItsQuestionsTakeTheirLetters) {
    for (const auto& [keys, key] : {std::pair{"n", 'N'}, std::pair{" ", ' '}, std::pair{"m", 'M'},
                                    std::pair{"\r" "x" "y" "n", 'N'}}) {
        TYPE(keys);
        PROCESS_TURN_COMMAND();
        EXPECT_EQ(KEY, key) << keys;
        EXPECT_FALSE(KEY_WAITING()) << keys;
    }
    // Q asks, and the question takes Y and N typed.
    TYPE("qxn" "n");
    PROCESS_TURN_COMMAND();
    EXPECT_FALSE(QUIT);
    TYPE("qy");
    PROCESS_TURN_COMMAND();
    EXPECT_TRUE(QUIT);
}

TEST_F(TypedKeys, BetweenTurnsAKeyGivesAGeneralCommandAsAClickWould) {
    CHECK_FOR_GENERAL_COMMAND();  // nothing clicked, nothing typed: at once
    EXPECT_FALSE(QUIT);
    TYPE("qY");
    CHECK_FOR_GENERAL_COMMAND();
    EXPECT_TRUE(QUIT);
}

}  // namespace
