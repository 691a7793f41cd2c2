// The map pictures our tool draws hold what colouring and pointer
// identification rely on: World 1990's, and one drawn for a made-up world.
#include <cstdlib>
#include <fstream>

#include "display_fixture.h"
#include "game/world_file.h"
#include "platform/graph.h"
#include "platform/snapshot.h"

namespace {

// Draws the picture of the current world and checks it region by region: a
// fill from a region's seed points keeps off the sea and meets no other seed.
void EXPECT_SOUND_PICTURE(const std::string& map_file) {
    MACHINE_RESET();
    SCREEN_0();
    // The game reads a picture from the current directory only.
    const std::filesystem::path copy = std::filesystem::path(map_file).filename();
    if (std::filesystem::absolute(copy) != std::filesystem::absolute(map_file))
        std::filesystem::copy_file(map_file, copy, std::filesystem::copy_options::overwrite_existing);
    MAP_FILE_NAME = copy.string();
    EGA_MAP();
    EXPECT_EQ(ERROR, 0);
    EXPECT_EQ(TEXT_SNAPSHOT().find("Error"), std::string::npos) << "the file decodes without a message";
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x <= MAX_X; ++x) ASSERT_NE(PIXEL_AT(x, y), PROBE_COLOUR) << x << "," << y;

    const auto picture = MACHINE.FRAMEBUFFER;
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        SCOPED_TRACE("region " + std::to_string(r));
        for (int piece : {1, 3}) {
            if (piece == 3 && POS[r][3] == 0) continue;
            const uint8_t c = PIXEL_AT(POS[r][piece], POS[r][piece + 1]);
            EXPECT_NE(c, OUTLINE_COLOUR);
            EXPECT_NE(c, SEA_COLOUR);
        }
        COLOUR_REGION(r, PROBE_COLOUR);
        for (std::size_t i = 0; i < picture.size(); ++i) {
            if (picture[i] == SEA_COLOUR) {
                ASSERT_NE(MACHINE.FRAMEBUFFER[i], PROBE_COLOUR) << "the fill reached the sea";
            }
        }
        for (int16_t other = 1; other <= MAX_REG; ++other) {
            if (other == r) continue;
            EXPECT_NE(PIXEL_AT(POS[other][1], POS[other][2]), PROBE_COLOUR) << "reached region " << other;
            if (POS[other][3] != 0) {
                EXPECT_NE(PIXEL_AT(POS[other][3], POS[other][4]), PROBE_COLOUR) << "reached region " << other;
            }
        }
        MACHINE.FRAMEBUFFER = picture;
    }
}

using MapPictureTest = DisplayTest;

TEST_F(MapPictureTest, TheBuiltInWorldsPictureHoldsItsRegions) {
    EXPECT_SOUND_PICTURE(std::string(VELMORIA_RUN_DIR) + "/world90.map");
    // Every pixel is sea, outline or bare land.
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x <= MAX_X; ++x) {
            const uint8_t c = PIXEL_AT(x, y);
            ASSERT_TRUE(c == SEA_COLOUR || c == OUTLINE_COLOUR || c == UNOWNED_COLOUR) << x << "," << y;
        }
    // Alaska's link to Okhotsk runs off the left edge and comes back on the right.
    // The line is dashed: some six columns at each edge hold ink in the sea there.
    auto inked = [](int x0) {
        for (int x = x0; x < x0 + 6; ++x)
            for (int y = 40; y <= 80; ++y)
                if (PIXEL_AT(x, y) == OUTLINE_COLOUR) return true;
        return false;
    };
    EXPECT_TRUE(inked(0));
    EXPECT_TRUE(inked(MAX_X - 5));
}

// A world file of six regions on two continents, one region in two pieces.
void WRITE_SMALL_WORLD(const std::string& file) {
    std::vector<uint8_t> b(2528, 0);
    auto put16 = [&](int at, int v) {
        b[at] = static_cast<uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    auto put_string = [&](int at, const std::string& s) {
        b[at] = static_cast<uint8_t>(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) b[at + 1 + i] = static_cast<uint8_t>(s[i]);
    };
    put_string(0, "Six Isles");
    put_string(256, "six.map");
    put16(512, 2);
    put16(514, 6);
    const int pos[7][4] = {{}, {100, 100, 0, 0}, {150, 100, 0, 0}, {125, 140, 0, 0},
                           {400, 200, 0, 0}, {450, 200, 520, 120}, {425, 240, 0, 0}};
    const std::vector<std::vector<int>> links = {{}, {2, 3}, {1, 3}, {1, 2, 4}, {3, 5, 6}, {4, 6}, {4, 5}};
    for (int r = 1; r <= 6; ++r) {
        for (int k = 0; k < 4; ++k) put16(516 + ((r - 1) * 4 + k) * 2, pos[r][k]);
        b[932 + r - 1] = r <= 3 ? 1 : 2;
        b[984 + r - 1] = static_cast<uint8_t>(links[r].size());
        b[1036 + r - 1] = (r == 3 || r == 4) ? 1 : 0;
        for (std::size_t l = 0; l < links[r].size(); ++l) b[1088 + (r - 1) * 8 + l] = static_cast<uint8_t>(links[r][l]);
        put_string(1504 + (r - 1) * 16, "Isle " + std::to_string(r));
    }
    put_string(2336, "West");
    put_string(2336 + 14, "East");
    b[2504] = 2;
    b[2505] = 3;
    b[2516] = 3;
    b[2517] = 3;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST_F(MapPictureTest, AnyWorldFileGetsAPicture) {
    const std::string world = path("six.wld"), map = path("six.map");
    WRITE_SMALL_WORLD(world);
    const std::string tool = std::string(VELMORIA_RUN_DIR) + "/../make_map";
    ASSERT_EQ(std::system((tool + " --world " + world + " " + map).c_str()), 0);
    ASSERT_TRUE(LOAD_WORLD_DETAILS(world));
    EXPECT_SOUND_PICTURE(map);
    // Regions 1 and 2 are linked across the water between them.
    int inked = 0;
    for (int x = 126; x <= 124 + 1 + 24; ++x) inked += PIXEL_AT(x, 100) == OUTLINE_COLOUR;
    EXPECT_GT(inked, 0);
}

}  // namespace
