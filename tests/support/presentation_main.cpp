// The entry of every test program that links the presentation: the tests run
// with the map screen and the human player's prompts installed, as the program
// leaves them at start-up.
#include <gtest/gtest.h>

#include "interaction/human_prompts.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    INSTALL_MAP_SCREEN_PLAYER();
    return RUN_ALL_TESTS();
}
