// The rules ask the computer player that is set, and nothing else, for a
// computer player's choices; the human's turn asks it for the automove alone.
#include <string>
#include <vector>

#include "game/computer_game.h"
#include "game/deployment.h"
#include "game/turn_cycle.h"
#include "tests/support/rules_fixture.h"

namespace {

// A computer player that puts every army on its first region, never attacks,
// never moves, and keeps who was asked for what.
struct RECORDING_PLAYER {
    static inline std::vector<int16_t> INITIAL, PLACED, ATTACKED, MOVED;
    static int16_t FIRST_REGION(int16_t PLAYR) {
        for (int16_t r = 1; r <= MAX_REG; ++r)
            if (REGIONS[r].PLAYER == PLAYR) return r;
        ADD_FAILURE() << "player " << PLAYR << " has no region to place on";
        return 0;
    }
    static void START() {
        INITIAL.clear();
        PLACED.clear();
        ATTACKED.clear();
        MOVED.clear();
        SET_COMPUTER_PLAYER({
            [](int16_t PLAYR) {
                INITIAL.push_back(PLAYR);
                return FIRST_REGION(PLAYR);
            },
            [](int16_t PLAYR) {
                PLACED.push_back(PLAYR);
                return FIRST_REGION(PLAYR);
            },
            [](int16_t PLAYR) { ATTACKED.push_back(PLAYR); },
            [](int16_t PLAYR) { MOVED.push_back(PLAYR); },
            BUILT_IN_COMPUTER_PLAYER.RETREAT,
            BUILT_IN_COMPUTER_PLAYER.VICTORIOUS_ARMIES,
            BUILT_IN_COMPUTER_PLAYER.TRADES_TRIPLE,
            nullptr,
            0,
        });
    }
};

class COMPUTER_PLAYER_TEST : public RULES_TEST {};

TEST_F(COMPUTER_PLAYER_TEST, AComputerOnlyGameIsPlayedByThePlayerThatIsSet) {
    RECORDING_PLAYER::START();
    const COMPUTER_GAME_RESULT result = PLAY_COMPUTER_GAME(COMPUTER_GAME{4, 5, false, 0, 2}, NO_VIEW);
    // Nobody attacks, so the game lasts until the round limit.
    EXPECT_TRUE(result.HIT_ROUND_LIMIT);
    EXPECT_EQ(RECORDING_PLAYER::ATTACKED, (std::vector<int16_t>{2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(RECORDING_PLAYER::MOVED, RECORDING_PLAYER::ATTACKED);
    // One question for every starting army beyond the dealt ones...
    EXPECT_EQ(static_cast<int>(RECORDING_PLAYER::INITIAL.size()), 4 * NUM_START_ARMIES() - MAX_REG);
    // ...and one for every reinforcement, each placed where the player said.
    ASSERT_FALSE(RECORDING_PLAYER::PLACED.empty());
    int32_t armies = 0;
    for (int16_t p = 1; p <= 4; ++p) armies += PLAYERS[p].ARMIES;
    EXPECT_EQ(armies, 4 * NUM_START_ARMIES() + static_cast<int32_t>(RECORDING_PLAYER::PLACED.size()));
    for (int16_t p = 1; p <= 4; ++p) {
        const int16_t first = RECORDING_PLAYER::FIRST_REGION(p);
        EXPECT_EQ(PLAYERS[p].ARMIES - REGIONS[first].ARMIES, PLAYERS[p].REGS - 1)
            << "player " << p << " has armies off his first region beyond the dealt one each";
    }
}

TEST_F(COMPUTER_PLAYER_TEST, TheHumansTurnAsksTheComputerPlayerForTheAutomoveAlone) {
    struct CASE {
        char key;
        std::vector<int16_t> moved;
    };
    const std::vector<CASE> cases = {
        {' ', {1}},  // the automove
        {'M', {}},   // his manual move
        {'N', {}},   // no move
    };
    for (const CASE& c : cases) {
        CLEAR_GAME_STATE();
        BUILD_WORLD({1, 1, 1, 1}, {{1, 2}, {2, 3}, {3, 4}});  // no continent held whole: no bonus
        SET_MAP({{1, 3}, {1, 3}, {2, 3}, {2, 3}});
        RECOUNT_PLAYERS();
        GAME.NUM_PLAYERS = 2;
        GAME.HUMAN_PLAYER = 1;
        GAME.SIMULATION_MODE = false;
        RECORDING_PLAYER::START();
        KEY = c.key;
        GAME_TURN(1);
        EXPECT_EQ(RECORDING_PLAYER::MOVED, c.moved) << "key '" << c.key << "'";
        EXPECT_TRUE(RECORDING_PLAYER::ATTACKED.empty());
        EXPECT_TRUE(RECORDING_PLAYER::PLACED.empty());  // the human placed his reinforcements
        EXPECT_EQ(PLAYERS[1].ARMIES, 6 + REINFORCEMENTS_FOR(2, 2));
    }
}

}  // namespace
