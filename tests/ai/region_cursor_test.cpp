// The computer players' rotating region cursor.
#include <set>
#include <vector>

#include "ai/region_cursor.h"
#include "tests/support/rules_fixture.h"

namespace {

class REGION_CURSOR_TEST : public RULES_TEST {};

TEST_F(REGION_CURSOR_TEST, CursorStepsByFiveAndRedrawsAnOutOfRangeStart) {
    BUILD_WORLD(std::vector<int16_t>(12, 1), {});
    SCRIPTED_RANDOM draws({11, 2});
    INIT_SELECT_REGION();
    EXPECT_EQ(CURR_REG, 12);  // MAX_REG itself: the next call draws again
    std::vector<int16_t> visited;
    for (int k = 0; k < 12; ++k) visited.push_back(SELECT_REGION());
    // Start 3 (drawn 2 + 1), then 5 apart: every one of the 12 regions once.
    EXPECT_EQ(visited, (std::vector<int16_t>{9, 2, 7, 12, 5, 10, 3, 8, 1, 6, 11, 4}));
    EXPECT_EQ(draws.requests(), (std::vector<int16_t>{12, 12}));
}

TEST_F(REGION_CURSOR_TEST, CursorOnAMultipleOfFiveVisitsOnlyAFifth) {
    BUILD_WORLD({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {});
    SCRIPTED_RANDOM draws({3});
    INIT_SELECT_REGION();
    std::set<int16_t> visited;
    for (int k = 0; k < 10; ++k) visited.insert(SELECT_REGION());
    EXPECT_EQ(visited, (std::set<int16_t>{5, 10}));
}

}  // namespace
