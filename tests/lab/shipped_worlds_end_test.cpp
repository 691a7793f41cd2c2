// The worlds that ship with the game mostly come to an end when computer players
// with drawn characteristics play them: a world where holdings too small to be
// worth attacking reach 999 armies on every border never ends, and a world
// that does so often is not worth shipping. Seeded games, so the counts are
// fixed; the bounds leave room for a rules change that shifts them a little.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "tests/support/program_run.h"

namespace {

class SHIPPED_WORLDS : public PROGRAM_RUN {
protected:
    // The share of `games` seeded games on `world` that reach the round limit.
    double STALLED_SHARE(const std::string& world, int players, int games) const {
        const std::string command = "cd '" VELMORIA_RUN_DIR "' && '" VELMORIA_LAB_PROGRAM "' play --world " + world +
                                    " --random-styles --players " + std::to_string(players) + " --games " +
                                    std::to_string(games) + " --jobs 2 --out '" + PATH("games.jsonl") + "' 2>&1";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
        int stalled = 0, played = 0;
        for (const std::string& line : LINES(READ(PATH("games.jsonl")))) {
            ++played;
            if (line.find("\"end\":\"stalled\"") != std::string::npos) ++stalled;
        }
        EXPECT_EQ(played, games);
        std::filesystem::remove(PATH("games.jsonl"));
        return played == 0 ? 1.0 : static_cast<double>(stalled) / played;
    }
};

// World 1990 stalls in about one game of ten at any number of players; the
// other shipped worlds must do no worse. (The second world, before its
// redesign, stalled in over half of the ten-player games and a quarter of the
// two-player ones; the painted third, with bonuses of 7 or 8 and fewer lines
// across the sea, in a quarter of the two-player games.)
TEST_F(SHIPPED_WORLDS, TheShippedWorldsEndAsOftenAsWorld1990) {
    // 80 games at the ends of the range keep this quick in every build; the
    // margin is wide for so few, and still far below the old second world.
    for (const int players : {2, 10}) {
        const double world90 = STALLED_SHARE("world90.wld", players, 80);
        EXPECT_LT(world90, 0.18) << players << " players";
        for (const std::string world : {"shards.wld", "isles.wld"}) {
            const double share = STALLED_SHARE(world, players, 80);
            EXPECT_LT(share, 0.18) << world << ", " << players << " players";
            EXPECT_LT(share, world90 + 0.06) << world << ", " << players << " players";
        }
    }
}

}  // namespace
