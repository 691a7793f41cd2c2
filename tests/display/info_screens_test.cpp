// The world information pages and the conflict history, read back from the
// text screen at every wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/info_screens.h"
#include "display/map_screen.h"
#include "game/world_data.h"
#include "platform/libraries/graph.h"
#include "tests/display/screen_feeder.h"

namespace {

// The names hold no blank, so WORD_AT can read one back whole as a single word from the screen.
std::string CONT_NAME(int i) { return "Continent" + std::to_string(i); }
std::string REG_NAME(int r) { return "Region" + std::to_string(r); }

// A world whose continents have the given numbers of regions; regions are
// dealt to the continents in turn, so a continent's regions are not numbered
// one after another.
void MAKE_WORLD(const std::vector<int>& sizes) {
    WORLD_NAME = "Testland";
    MAX_CONT = static_cast<int16_t>(sizes.size());
    std::vector<int> left = sizes;
    int16_t r = 0;
    // Each pass deals one region to every continent that still has some left, and the loop ends
    // after a pass that places nothing. With sizes {3, 5, 2, 4}, continent 2 gets regions 2, 6,
    // 10, 12 and 14, so a page that assumed consecutive numbers would fail.
    for (bool placed = true; placed;) {
        placed = false;
        for (std::size_t c = 0; c < sizes.size(); ++c) {
            if (left[c] == 0) continue;
            --left[c];
            ++r;
            REG_CONTS[r] = static_cast<uint8_t>(c + 1);
            REG_NAMES[r] = REG_NAME(r);
            placed = true;
        }
    }
    MAX_REG = r;
    for (std::size_t c = 0; c < sizes.size(); ++c) {
        CONT_NAMES[c + 1] = CONT_NAME(static_cast<int>(c + 1));
        // The value is the continent's number plus one, so the figure in brackets can't be
        // confused with the number itself: continent 1 reads "Continent1(2)".
        CONT_VALUE[c + 1] = static_cast<uint8_t>(c + 2);
    }
}

// The text at a column: the cells from `column` up to the next blank.
std::string WORD_AT(const SCREEN_SHOT& shot, int column, int row) {
    // A blank at the starting cell gives an empty string, which the tests use to mean that nothing
    // is printed there. Column 80 ends the word if no blank does.
    std::string s;
    for (int c = column; c <= 80 && shot.CHAR_AT(c, row) != ' '; ++c) s += static_cast<char>(shot.CHAR_AT(c, row));
    return s;
}

class WorldInfo : public SCREEN_TEST {};

struct PAGE_CASE {
    std::vector<int> SIZES;
    // For each page, the continents it shows, left to right.
    std::vector<std::vector<int>> PAGES;
};

// GoogleTest finds this function by its name and prints the parameter with it in failure messages.
void PrintTo(const PAGE_CASE& c, std::ostream* os) { *os << c.SIZES.size() << " continents"; }

class WorldInfoPages : public WorldInfo, public ::testing::WithParamInterface<PAGE_CASE> {};

TEST_P(WorldInfoPages, FourContinentsToAPageWithTheirRegionsInNumberOrder) {
    const PAGE_CASE& p = GetParam();
    MAKE_WORLD(p.SIZES);
    // The keys are queued before the call, one for each expected page, because the display waits
    // for a key on every page.
    PRESS_SPACES(static_cast<int>(p.PAGES.size()));
    DISPLAY_WORLD_INFO();

    // This must stop the test on a mismatch, since the loop below indexes SHOTS by page number.
    ASSERT_EQ(FEEDER.SHOTS.size(), p.PAGES.size());
    for (std::size_t page = 0; page < p.PAGES.size(); ++page) {
        const SCREEN_SHOT& shot = FEEDER.SHOTS[page];
        SCOPED_TRACE("page " + std::to_string(page + 1));
        EXPECT_FALSE(shot.GRAPHICS);
        EXPECT_NE(shot.ROW(1).find(" World Information : Testland "), std::string::npos);
        EXPECT_EQ(shot.CELLS_TEXT(26, 23, 27), "press [SPACE] for next page");
        const int columns[] = {5, 23, 41, 59};
        for (std::size_t k = 0; k < 4; ++k) {
            // Columns beyond the last continent must stay blank: with five continents, page 2
            // fills only the column at 5.
            if (k >= p.PAGES[page].size()) {
                EXPECT_EQ(WORD_AT(shot, columns[k], 5), "") << "column " << columns[k];
                continue;
            }
            int cont = p.PAGES[page][k];
            EXPECT_EQ(WORD_AT(shot, columns[k], 5),
                      CONT_NAME(cont) + "(" + std::to_string(cont + 1) + ")");
            // The row advances only when a region belongs to this continent, so it ends just below
            // the list. Five regions fill rows 7 to 11, and row 12 must then be blank.
            int row = 7;
            for (int r = 1; r <= MAX_REG; ++r) {
                if (REG_CONTS[r] != cont) continue;
                EXPECT_EQ(WORD_AT(shot, columns[k], row++), REG_NAME(r));
            }
            EXPECT_EQ(row, 7 + p.SIZES[cont - 1]);
            EXPECT_EQ(WORD_AT(shot, columns[k], row), "");
        }
    }
    EXPECT_TRUE(MACHINE.GRAPHICS_ON) << "back on the map screen";
}

// Test names come from the number of continents, so each case needs a different count. The longest
// list here, 12 regions, ends at row 18 and needs no continuation page.
INSTANTIATE_TEST_SUITE_P(, WorldInfoPages,
                         ::testing::Values(PAGE_CASE{{3, 5, 2, 4}, {{1, 2, 3, 4}}},
                                           PAGE_CASE{{3, 5, 2, 4, 6}, {{1, 2, 3, 4}, {5}}},
                                           PAGE_CASE{{9, 4, 12, 6, 4, 7}, {{1, 2, 3, 4}, {5, 6}}}),
                         [](const auto& info) { return std::to_string(info.param.SIZES.size()) + "Continents"; });

// A world name as long as the format allows is cut between the frame's corners.
TEST_F(WorldInfo, ALongWorldNameIsCutBetweenTheCorners) {
    MAKE_WORLD({2, 2});
    WORLD_NAME = std::string(255, 'w');
    PRESS_SPACES(1);
    DISPLAY_WORLD_INFO();
    ASSERT_EQ(FEEDER.SHOTS.size(), 1u);
    const SCREEN_SHOT& shot = FEEDER.SHOTS[0];
    // The title fills columns 2 to 78: 21 cells of heading, 55 of the name and one closing blank
    // make 77.
    EXPECT_EQ(shot.CELLS_TEXT(2, 1, 77), " World Information : " + std::string(55, 'w') + " ");
    EXPECT_NE(shot.CHAR_AT(1, 1), 'w');
    EXPECT_NE(shot.CHAR_AT(79, 1), 'w');
    EXPECT_NE(shot.CHAR_AT(80, 1), 'w');
    for (int c = 1; c <= 80; ++c) ASSERT_NE(shot.CHAR_AT(c, 2), 'w') << "column " << c << " of row 2";
    EXPECT_EQ(WORD_AT(shot, 5, 5), CONT_NAME(1) + "(2)");
}

TEST_F(WorldInfo, AnyKeyTurnsThePage) {
    // Five continents make two pages, one for each of the two keys below.
    MAKE_WORLD({2, 2, 2, 2, 2});
    PRESS('x', 0x2D);
    // An extended key arrives as a zero followed by its scan code. If only the zero were taken,
    // the second code would stay waiting and answer a later prompt.
    PRESS(0, 0x3B);  // F1
    DISPLAY_WORLD_INFO();
    EXPECT_EQ(FEEDER.SHOTS.size(), 2u);
    EXPECT_FALSE(MACHINE_KEY_WAITING()) << "both codes of the extended key are taken";
    EXPECT_TRUE(MACHINE.GRAPHICS_ON);
}

TEST_F(WorldInfo, AContinentTooLongForAColumnGoesOnOverTheNextPage) {
    // 20 regions in continent 2: 16 fill rows 7..22, the other 4 follow on a
    // second page of the same four continents.
    MAKE_WORLD({3, 20, 2, 4, 1});
    // Two pages go to the first four continents and the third to continent 5.
    PRESS_SPACES(3);
    DISPLAY_WORLD_INFO();
    ASSERT_EQ(FEEDER.SHOTS.size(), 3u);

    std::vector<std::string> listed;
    for (int page = 0; page < 2; ++page) {
        const SCREEN_SHOT& shot = FEEDER.SHOTS[page];
        EXPECT_EQ(WORD_AT(shot, 23, 5), CONT_NAME(2) + "(3)");
        // Names are gathered across both pages in reading order, so the comparison below catches a
        // region that is lost, repeated or out of order where the list breaks.
        for (int row = 7; row <= 22; ++row)
            if (!WORD_AT(shot, 23, row).empty()) listed.push_back(WORD_AT(shot, 23, row));
        // The prompt and the frame stay clear of the list.
        EXPECT_EQ(shot.CELLS_TEXT(26, 23, 27), "press [SPACE] for next page");
        EXPECT_EQ(WORD_AT(shot, 23, 23), "");
        EXPECT_EQ(WORD_AT(shot, 23, 24).find("Region"), std::string::npos);
    }
    std::vector<std::string> expected;
    for (int r = 1; r <= MAX_REG; ++r)
        if (REG_CONTS[r] == 2) expected.push_back(REG_NAME(r));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(WORD_AT(FEEDER.SHOTS[1], 5, 7), "") << "the short lists ended on the first page";
    EXPECT_EQ(WORD_AT(FEEDER.SHOTS[2], 5, 5), CONT_NAME(5) + "(6)");
}

// --- Conflict history

struct ATTACK {
    // The order matters: the tests fill these fields by position, so {12, 4, 7, 30, 9, 8, true} is
    // turn 12, player 4 from region 7 with 30 armies against player 9 in region 8.
    int16_t TURN, ATTACKER, ATTACK_REG, SIZE, DEFENDER, DEFEND_REG;
    bool SUCCESS;
};

// Logs an attack the way combat does: the cursor moves on, then fills its slot.
void LOG_ATTACK(const ATTACK& a) {
    // Entry 0 holds no attack; its TURN_NUM is the cursor, taken by reference so that the move is
    // stored in the ring.
    int16_t& cursor = GAME_HISTORY[0].TURN_NUM;
    // Taking the remainder before adding one keeps the cursor within 1..HISTORY_SIZE, so entry 0
    // is not overwritten. An empty ring goes from 0 to 1, and a full one wraps from HISTORY_SIZE
    // to 1.
    cursor = static_cast<int16_t>(cursor % HISTORY_SIZE + 1);
    GAME_HISTORY[cursor] = {a.TURN, a.ATTACKER, a.ATTACK_REG, a.SIZE, a.DEFENDER, a.DEFEND_REG, a.SUCCESS};
}

// Attack k: in turn k, player k mod 3 + 1 attacks from region k to region k + 1
// of player (k + 1) mod 3 + 1 with k + 2 armies, winning every other time.
ATTACK NUMBERED_ATTACK(int16_t k) {
    return {k, static_cast<int16_t>(k % 3 + 1), k, static_cast<int16_t>(k + 2),
            static_cast<int16_t>((k + 1) % 3 + 1), static_cast<int16_t>(k + 1), k % 2 == 0};
}

// Attack 3 reads "3 : Region3 attacked Region4 with a force of 5, and lost."
std::string LINE_OF(const ATTACK& a) {
    return std::to_string(a.TURN) + " : " + REG_NAME(a.ATTACK_REG) + " attacked " + REG_NAME(a.DEFEND_REG) +
           " with a force of " + std::to_string(a.SIZE) + "," + (a.SUCCESS ? " and won." : " and lost.");
}

class History : public SCREEN_TEST {
protected:
    void SetUp() override {
        SCREEN_TEST::SetUp();
        MAKE_WORLD({20, 20});
        // This also sets the cursor to 0, so the first attack logged lands in entry 1.
        GAME_HISTORY = {};
    }
    const SCREEN_SHOT& SHOW() {
        PRESS(' ', 0x39);
        DISPLAY_HISTORY();
        EXPECT_EQ(FEEDER.SHOTS.size(), 1u);
        EXPECT_TRUE(MACHINE.GRAPHICS_ON) << "back on the map screen";
        // The reference points into FEEDER.SHOTS; at() throws if no screen was captured.
        return FEEDER.SHOTS.at(0);
    }
    // The row's text from column 4, without the trailing blanks and frame.
    static std::string LINE_AT(const SCREEN_SHOT& shot, int row) {
        std::string s = shot.CELLS_TEXT(4, row, 76);
        // On a blank row the search returns npos, and adding one wraps it to 0, so the whole
        // string is erased.
        return s.erase(s.find_last_not_of(' ') + 1);
    }
};

TEST_F(History, NothingLoggedSaysSo) {
    const SCREEN_SHOT& shot = SHOW();
    EXPECT_NE(shot.ROW(1).find(" Recent Conflict History "), std::string::npos);
    EXPECT_EQ(LINE_AT(shot, 3), "No conflicts recorded");
    for (int row = 4; row <= 22; ++row) EXPECT_EQ(LINE_AT(shot, row), "") << "row " << row;
}

TEST_F(History, ThreeAttacksNewestOnTop) {
    for (int16_t k = 1; k <= 3; ++k) LOG_ATTACK(NUMBERED_ATTACK(k));
    const SCREEN_SHOT& shot = SHOW();
    EXPECT_EQ(LINE_AT(shot, 3), LINE_OF(NUMBERED_ATTACK(3)));
    EXPECT_EQ(LINE_AT(shot, 4), LINE_OF(NUMBERED_ATTACK(2)));
    EXPECT_EQ(LINE_AT(shot, 5), LINE_OF(NUMBERED_ATTACK(1)));
    for (int row = 6; row <= 22; ++row) EXPECT_EQ(LINE_AT(shot, row), "") << "row " << row;
}

TEST_F(History, AfterTwentyFiveAttacksTheRingHoldsTheLastTwenty) {
    for (int16_t k = 1; k <= 25; ++k) LOG_ATTACK(NUMBERED_ATTACK(k));
    // Attacks 21 to 25 have overwritten entries 1 to 5, while 6 to 20 keep theirs.
    ASSERT_EQ(GAME_HISTORY[0].TURN_NUM, 5);
    const SCREEN_SHOT& shot = SHOW();
    // Row 3 shows attack 25 and row 22 attack 6. The step from entry 1 back to entry 20 falls
    // between rows 7 and 8.
    for (int row = 3; row <= 22; ++row)
        EXPECT_EQ(LINE_AT(shot, row), LINE_OF(NUMBERED_ATTACK(static_cast<int16_t>(28 - row)))) << "row " << row;
}

TEST_F(History, EntriesOfTurnZeroLeaveTheirRowsBlank) {
    for (int16_t k = 1; k <= 5; ++k) {
        ATTACK a = NUMBERED_ATTACK(k);
        // Blanking the newest attack and one in the middle shows that a turn of zero neither ends
        // the list nor lets older lines move up.
        if (k == 2 || k == 5) a.TURN = 0;
        LOG_ATTACK(a);
    }
    const SCREEN_SHOT& shot = SHOW();
    EXPECT_EQ(LINE_AT(shot, 3), "");  // attack 5
    EXPECT_EQ(LINE_AT(shot, 4), LINE_OF(NUMBERED_ATTACK(4)));
    EXPECT_EQ(LINE_AT(shot, 5), LINE_OF(NUMBERED_ATTACK(3)));
    EXPECT_EQ(LINE_AT(shot, 6), "");  // attack 2
    EXPECT_EQ(LINE_AT(shot, 7), LINE_OF(NUMBERED_ATTACK(1)));
}

TEST_F(History, RegionsInTheColoursOfAttackerAndDefender) {
    LOG_ATTACK({12, 4, 7, 30, 9, 8, true});
    const SCREEN_SHOT& shot = SHOW();
    const std::string line = LINE_OF({12, 4, 7, 30, 9, 8, true});
    // The colour checks below rely on this match, since character i of the line is looked up at
    // column 4 + i.
    ASSERT_EQ(LINE_AT(shot, 3), line);
    const std::size_t attacker = line.find(REG_NAME(7));
    const std::size_t defender = line.find(REG_NAME(8));
    for (std::size_t i = 0; i < line.size(); ++i) {
        uint8_t expected = 15;
        if (i >= attacker && i < attacker + REG_NAME(7).size()) expected = PLAYER_COLS[4];
        if (i >= defender && i < defender + REG_NAME(8).size()) expected = PLAYER_COLS[9];
        // The low four bits of the attribute are the text colour. Region7 starts at index 5 of the
        // line, so its colour is expected in columns 9 to 15.
        EXPECT_EQ(shot.ATTR_AT(static_cast<int>(4 + i), 3) & 0x0F, expected) << "at '" << line.substr(i) << "'";
    }
}

}  // namespace
