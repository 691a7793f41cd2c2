// Pages and messages that wait for "a key or a button", played through the real
// program headless during a simulation of two players: a quick tap on an icon
// counts, the click that opened a page does not also close it, and a key typed
// straight after the one that ends a wait is not lost.
#include "tests/support/program_run.h"

namespace {

constexpr int SCRIPT_DONE = 3;  // the script was used up while the program waited
const std::string HISTORY_PAGE = "Recent Conflict History";
const std::string HISTORY_ICON = "365 15";  // icon 9

class WaitsEndToEnd : public PROGRAM_RUN {
protected:
    // A new game on World 1990, two computer players, the mouse in use or not.
    static std::string SIMULATION(bool mouse) {
        return std::string("wait\ntype 1\nwait\nkey Enter\ntype 2\nkey Enter Enter Enter Enter\ntype 0\n") +
               "key Enter Enter Enter Enter\ntype " + (mouse ? "y" : "n") + "\nkey Enter\nwait\ntype y\n";
    }
    std::string RUN(const std::string& script) {
        EXPECT_EQ(PLAY(script, "--seed 7"), SCRIPT_DONE) << OUTPUT();
        return FINAL_TEXT();
    }
};

TEST_F(WaitsEndToEnd, ATapOnTheHistoryIconOpensThePageAndTheNextTapClosesIt) {
    const std::string opened = SIMULATION(true) + "tap left " + HISTORY_ICON + "\nwait\n";
    EXPECT_NE(RUN(opened).find(HISTORY_PAGE), std::string::npos) << FINAL_TEXT();
    EXPECT_EQ(RUN(opened + "tap left 300 200\n").find(HISTORY_PAGE), std::string::npos) << FINAL_TEXT();
}

TEST_F(WaitsEndToEnd, TheClickThatOpensThePageLeavesItUpUntilANewPress) {
    // The button is held a while, as a hand holds it.
    const std::string opened =
        SIMULATION(true) + "mouse " + HISTORY_ICON + "\npress left\npause 120\nrelease left\nwait\n";
    EXPECT_NE(RUN(opened).find(HISTORY_PAGE), std::string::npos) << FINAL_TEXT();
    EXPECT_EQ(RUN(opened + "click left 300 200\n").find(HISTORY_PAGE), std::string::npos) << FINAL_TEXT();
}

TEST_F(WaitsEndToEnd, AKeyTypedRightAfterTheKeyThatEndsAWaitIsKept) {
    // Space leaves the history page; the D typed with it opens the world's page.
    const std::string text = RUN(SIMULATION(false) + "key h\nwait\nkey Space d\n");
    EXPECT_EQ(text.find(HISTORY_PAGE), std::string::npos) << text;
    EXPECT_NE(text.find("World Information"), std::string::npos) << text;
}

}  // namespace
