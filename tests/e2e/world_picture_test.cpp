// The pictures velmoria-world draws hold what the game relies on, checked
// apart from the tool's own checks: the world file is loaded and the picture
// decoded by the game itself, then every region is filled from its seed points
// and its neighbours on the picture are compared with its links.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/map_screen.h"
#include "game/world_data.h"
#include "game/world_file.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int W = MAX_X + 1;

uint8_t COLOUR_AT(int x, int y) { return MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]; }
bool ON_MAP(int x, int y) { return x >= 0 && x < W && y >= MIN_Y && y <= MAX_Y; }

bool LINKED(int a, int b) {
    for (int l = 1; l <= NUM_LINKS[a]; ++l)
        if (LINKS[a][l] == b) return true;
    return false;
}

// Loads the world and draws its picture with the game's own decoder, then
// checks the picture against the world.
void EXPECT_PICTURE_FITS_WORLD(const std::string& world_file, const std::string& map_file) {
    MACHINE_RESET();
    INSTALL_BUILT_IN_WORLD();
    ASSERT_TRUE(LOAD_WORLD_DETAILS(world_file)) << world_file;
    SCREEN_0();
    MAP_FILE_NAME = map_file;
    EGA_MAP();
    ASSERT_EQ(ERROR, 0);
    ASSERT_EQ(TEXT_SNAPSHOT().find("Error"), std::string::npos) << "the picture decodes without a message";

    // Only outlines, sea and bare land: no red, which finds the region under the pointer.
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t c = COLOUR_AT(x, y);
            ASSERT_TRUE(c == OUTLINE_COLOUR || c == SEA_COLOUR || c == UNOWNED_COLOUR) << x << "," << y;
        }

    // Each region's area: what a fill from its seed points paints, 4-connected
    // up to black, as the game fills it.
    std::vector<int> area(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    auto at = [](int x, int y) { return y * SCREEN_WIDTH + x; };
    for (int r = 1; r <= MAX_REG; ++r) {
        SCOPED_TRACE("region " + std::to_string(r));
        std::vector<std::pair<int, int>> stack;
        for (int piece : {1, 3}) {
            if (piece == 3 && POS[r][3] == 0) continue;
            const int x = POS[r][piece], y = POS[r][piece + 1];
            ASSERT_TRUE(ON_MAP(x, y));
            ASSERT_EQ(COLOUR_AT(x, y), UNOWNED_COLOUR) << "a seed point on land";
            ASSERT_TRUE(area[at(x, y)] == 0 || area[at(x, y)] == r) << "reached by region " << area[at(x, y)];
            area[at(x, y)] = r;
            stack.push_back({x, y});
        }
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            ASSERT_NE(COLOUR_AT(x, y), SEA_COLOUR) << "the fill runs into the sea at " << x << "," << y;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (!ON_MAP(nx[k], ny[k]) || COLOUR_AT(nx[k], ny[k]) == OUTLINE_COLOUR) continue;
                const int q = at(nx[k], ny[k]);
                if (area[q] == r) continue;
                ASSERT_EQ(area[q], 0) << "the fill runs into region " << area[q];
                area[q] = r;
                stack.push_back({nx[k], ny[k]});
            }
        }
        // The figure: up to three digits of the 8 x 8 font, centred on the first seed point.
        for (int y = POS[r][2] - 4; y <= POS[r][2] + 4; ++y)
            for (int x = POS[r][1] - 12; x <= POS[r][1] + 12; ++x)
                ASSERT_TRUE(ON_MAP(x, y) && area[at(x, y)] == r) << "figure box at " << x << "," << y;
    }
    // No land that no region's fill reaches.
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x)
            if (COLOUR_AT(x, y) == UNOWNED_COLOUR) {
                ASSERT_NE(area[at(x, y)], 0) << x << "," << y;
            }

    // The regions around a pixel, in a square of the given half-width; x may
    // wrap round, as lines across the sea do.
    auto areas_near = [&](int x, int y, int reach, bool wrap) {
        std::set<int> near;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int qx = wrap ? (x + dx + W) % W : x + dx, qy = y + dy;
                if (ON_MAP(qx, qy) && area[at(qx, qy)] != 0) near.insert(area[at(qx, qy)]);
            }
        return near;
    };
    // Neighbours on land: areas that one outline pixel parts.
    std::set<std::pair<int, int>> land;
    std::vector<std::pair<int, int>> ink;  // black pixels out at sea
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            if (COLOUR_AT(x, y) != OUTLINE_COLOUR) continue;
            const std::set<int> near = areas_near(x, y, 1, false);
            for (int a : near)
                for (int b : near)
                    if (a < b) land.insert({a, b});
            if (areas_near(x, y, 1, true).empty()) ink.push_back({x, y});
        }
    for (auto [a, b] : land) EXPECT_TRUE(LINKED(a, b)) << "regions " << a << " and " << b << " meet without a link";

    // Lines across the sea: ink pixels joined when at most a dash's gap apart.
    std::vector<int> parent(ink.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::map<std::pair<int, int>, int> index;
    for (std::size_t i = 0; i < ink.size(); ++i) index[ink[i]] = static_cast<int>(i);
    for (std::size_t i = 0; i < ink.size(); ++i)
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                auto it = index.find({(ink[i].first + dx + W) % W, ink[i].second + dy});
                if (it != index.end()) parent[root(it->second)] = root(static_cast<int>(i));
            }
    std::map<int, std::set<int>> ends;  // per line, the regions it reaches
    for (std::size_t i = 0; i < ink.size(); ++i)
        for (int r : areas_near(ink[i].first, ink[i].second, 4, true)) ends[root(static_cast<int>(i))].insert(r);
    std::set<std::pair<int, int>> across;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const std::set<int>& e = ends[root(static_cast<int>(i))];
        ASSERT_EQ(e.size(), 2u) << "a line at " << ink[i].first << "," << ink[i].second
                                << " must join exactly two regions";
        across.insert({*e.begin(), *e.rbegin()});
    }
    // (Black where a border meets the coast counts as a line between the two
    // neighbours; that is harmless, so lines between neighbours are let be.)
    for (auto [a, b] : across)
        EXPECT_TRUE(LINKED(a, b)) << "a line joins regions " << a << " and " << b << " without a link";
    // Every link shows: a border or a line.
    for (int a = 1; a <= MAX_REG; ++a)
        for (int l = 1; l <= NUM_LINKS[a]; ++l) {
            const int b = LINKS[a][l];
            const std::pair<int, int> pair{std::min(a, b), std::max(a, b)};
            EXPECT_TRUE(land.count(pair) || across.count(pair)) << "the link " << a << "-" << b << " does not show";
        }
}

// The fenced block of docs/making-worlds.md marked `world`.
std::string EXAMPLE_OF_THE_DOCUMENT() {
    std::ifstream in(VELMORIA_SOURCE_DIR "/docs/making-worlds.md");
    std::stringstream s;
    s << in.rdbuf();
    const std::string doc = s.str();
    const std::size_t start = doc.find("```world\n");
    if (start == std::string::npos) return "";
    const std::size_t body = start + 9;
    return doc.substr(body, doc.find("```", body) - body);
}

int BUILD(const std::string& text_file) {
    const std::string command = "'" VELMORIA_WORLD_TOOL "' build '" + text_file + "' >tool.out 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class WorldPicture : public ::testing::Test {
protected:
    SCRATCH_DIR scratch;
};

TEST_F(WorldPicture, TheDocumentsExampleBuildsAndItsPictureFitsItsWorld) {
    const std::string example = EXAMPLE_OF_THE_DOCUMENT();
    ASSERT_NE(example.find("coast:"), std::string::npos);
    std::ofstream("example.txt") << example;
    ASSERT_EQ(BUILD("example.txt"), 0) << std::ifstream("tool.out").rdbuf();
    EXPECT_PICTURE_FITS_WORLD("shores.wld", "shores.map");
    // Saltmere's islet is its second piece, and a piece of its own.
    EXPECT_NE(POS[6][3], 0);
}

// Here the line across the sea from B to C would pass D's rounded land, too
// near to tell where it leads: the world is drawn as discs round its seeds.
TEST_F(WorldPicture, AWorldWithoutCoastsGetsLandAroundItsSeeds) {
    std::ofstream("plain.txt") << "world: Plain\nmap: plain.map\ncontinent: One\nbonus: 1\ncontinent: Two\nbonus: 1\n"
                                  "region: A\nin: One\nat: 100 100\nlinks: B\n"
                                  "region: B\nin: One\nat: 140 110\nlinks: A, C\n"
                                  "region: C\nin: Two\nat: 300 200\nlinks: B, D\n"
                                  "region: D\nin: Two\nat: 300 160\nlinks: C\n";
    ASSERT_EQ(BUILD("plain.txt"), 0) << std::ifstream("tool.out").rdbuf();
    EXPECT_PICTURE_FITS_WORLD("plain.wld", "plain.map");
}

// Without coasts, the regions of a continent that are linked and near each
// other make one land with a border between them, not two discs apart; the
// sea parts continents.
TEST_F(WorldPicture, AWorldWithoutCoastsDrawsEachContinentAsOneLand) {
    std::ofstream("plain.txt") << "world: Plain\nmap: plain.map\ncontinent: One\nbonus: 1\ncontinent: Two\nbonus: 1\n"
                                  "region: A\nin: One\nat: 100 100\nlinks: B\n"
                                  "region: B\nin: One\nat: 160 100\nlinks: A, C\n"
                                  "region: C\nin: Two\nat: 400 100\nlinks: B\n";
    ASSERT_EQ(BUILD("plain.txt"), 0) << std::ifstream("tool.out").rdbuf();
    EXPECT_PICTURE_FITS_WORLD("plain.wld", "plain.map");
    EXPECT_EQ(COLOUR_AT(126, 100), UNOWNED_COLOUR) << "A's land reaches B's";
    EXPECT_EQ(COLOUR_AT(134, 100), UNOWNED_COLOUR) << "B's land reaches A's";
    EXPECT_EQ(COLOUR_AT(130, 100), OUTLINE_COLOUR) << "the border between them";
    EXPECT_EQ(COLOUR_AT(280, 90), SEA_COLOUR) << "the sea between the continents";
}

// A `curve:` is a smooth coast through its points: round where a `coast:` of
// the same points has corners, so it holds land beyond each straight side.
TEST_F(WorldPicture, ACurveIsASmoothCoastThroughItsPoints) {
    for (const std::string key : {"coast", "curve"}) {
        SCOPED_TRACE(key);
        std::ofstream("round.txt") << "world: Round\nmap: round.map\ncontinent: One\nbonus: 1\n"
                                      "region: A\nin: One\nat: 200 150\nlinks: B\n"
                                      "region: B\nin: One\nat: 262 150\nlinks: A\n"
                                   << key << ": 230 60, 325 150, 230 240, 135 150\n";
        ASSERT_EQ(BUILD("round.txt"), 0) << std::ifstream("tool.out").rdbuf();
        EXPECT_PICTURE_FITS_WORLD("round.wld", "round.map");
        // Beside the middle of the north-west side, 6 pixels out; and the
        // points themselves stay on the coast, a pixel inside them land.
        EXPECT_EQ(COLOUR_AT(176, 100), key == "curve" ? UNOWNED_COLOUR : SEA_COLOUR);
        EXPECT_EQ(COLOUR_AT(230, 63), UNOWNED_COLOUR);
        EXPECT_EQ(COLOUR_AT(230, 57), SEA_COLOUR);
    }
}

TEST_F(WorldPicture, TheShippedWorldsPicturesFitTheirWorlds) {
    struct SHIPPED {
        std::string BASE, NAME;
        int REGIONS, CONTINENTS;
    };
    for (const SHIPPED& w : {SHIPPED{"shards", "The Shattered Reaches", 38, 6},  // drawn from coasts
                             SHIPPED{"isles", "The Painted Isles", 45, 6}}) {   // painted as a picture
        SCOPED_TRACE(w.BASE);
        // The game reads a picture from the current directory only.
        for (const std::string ext : {".wld", ".map"})
            std::filesystem::copy_file(std::string(VELMORIA_RUN_DIR) + "/" + w.BASE + ext, w.BASE + ext);
        EXPECT_PICTURE_FITS_WORLD(w.BASE + ".wld", w.BASE + ".map");
        EXPECT_EQ(WORLD_NAME, w.NAME);
        EXPECT_EQ(MAX_REG, w.REGIONS);
        EXPECT_EQ(MAX_CONT, w.CONTINENTS);
    }
}

}  // namespace
