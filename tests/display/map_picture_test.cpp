// The map pictures our tool draws hold what colouring and pointer
// identification rely on: World 1990's, and one drawn for a made-up world.
#include <cstdlib>
#include <fstream>

#include "display/figures.h"
#include "display_fixture.h"
#include "game/world_file.h"
#include "platform/libraries/graph.h"
#include "platform/machine/fonts.h"
#include "platform/machine/snapshot.h"

namespace {

// Draws the picture of the current world and checks it region by region: a
// fill from a region's seed points keeps off the sea and meets no other seed.
// The game reads a picture from the current directory only.
void USE_MAP(const std::string& map_file) {
    const std::filesystem::path copy = std::filesystem::path(map_file).filename();
    if (std::filesystem::absolute(copy) != std::filesystem::absolute(map_file))
        std::filesystem::copy_file(map_file, copy, std::filesystem::copy_options::overwrite_existing);
    MAP_FILE_NAME = copy.string();
}

void EXPECT_SOUND_PICTURE(const std::string& map_file) {
    MACHINE_RESET();
    SCREEN_0();
    USE_MAP(map_file);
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

// Which region each pixel of the map area belongs to on the bare picture (0 for
// the sea and the outlines): the pixels a fill from the region's seeds reaches.
std::vector<int16_t> REGION_OF_PIXELS() {
    std::vector<int16_t> owner(MACHINE.FRAMEBUFFER.size(), 0);
    const auto picture = MACHINE.FRAMEBUFFER;
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        COLOUR_REGION(r, PROBE_COLOUR);
        for (std::size_t i = 0; i < owner.size(); ++i)
            if (MACHINE.FRAMEBUFFER[i] == PROBE_COLOUR) owner[i] = r;
        MACHINE.FRAMEBUFFER = picture;
    }
    return owner;
}

// With the same number on every region (so on every neighbour of each), a
// refill of a region paints that region alone, and a click on any of its pixels
// (those under the figures, and a grid over the rest) finds that region or,
// when its seed point is not among the nearest, none.
void EXPECT_FIGURES_KEEP_REGIONS_CLOSED(const std::string& map_file, std::initializer_list<int16_t> values) {
    MACHINE_RESET();
    SCREEN_0();
    USE_MAP(map_file);
    EGA_MAP();
    const auto picture = MACHINE.FRAMEBUFFER;
    const std::vector<int16_t> owner = REGION_OF_PIXELS();
    GAME.NUM_PLAYERS = ABS_MAX_PLAYER;
    for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r].PLAYER = static_cast<int16_t>((r - 1) % ABS_MAX_PLAYER + 1);
    for (int16_t value : values) {
        SCOPED_TRACE("figure " + std::to_string(value));
        MACHINE.FRAMEBUFFER = picture;
        CLEAR_SAVE_AREA();
        for (int16_t r = 1; r <= MAX_REG; ++r) REGIONS[r].ARMIES = value;
        COLOUR_MAP_REGIONS();
        const auto shown = MACHINE.FRAMEBUFFER;
        const SAVE_AREA_ARRAY saved = SAVE_AREA;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (picture[i] == OUTLINE_COLOUR) {
                ASSERT_EQ(shown[i], OUTLINE_COLOUR) << "a figure covers an outline";
            }
        for (int16_t r = 1; r <= MAX_REG; ++r) {
            SCOPED_TRACE("region " + std::to_string(r));
            COLOUR_REGION(r, PROBE_COLOUR);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if (MACHINE.FRAMEBUFFER[i] != shown[i]) {
                    ASSERT_EQ(owner[i], r) << "the fill left its region";
                }
                if (owner[i] == r) {
                    ASSERT_EQ(MACHINE.FRAMEBUFFER[i], PROBE_COLOUR) << "the fill missed part of its region";
                }
            }
            MACHINE.FRAMEBUFFER = shown;

            // The pixels under any figure, and every sixth pixel each way elsewhere.
            std::vector<bool> under_figure(shown.size(), false);
            for (int16_t f = 1; f <= MAX_REG; ++f)
                for (int y = saved[f].Y; y <= saved[f].Y + 8; ++y)
                    for (int x = saved[f].X; x < saved[f].X + 8 * static_cast<int>(std::to_string(value).size()); ++x)
                        if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) under_figure[y * SCREEN_WIDTH + x] = true;
            int found = 0, probes = 0;
            for (int y = MIN_Y; y <= MAX_Y; ++y)
                for (int x = 0; x <= MAX_X; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * SCREEN_WIDTH + x);
                    if (owner[i] != r || (!under_figure[i] && (x % 6 != 0 || y % 6 != 0))) continue;
                    const uint16_t answer = IDENTIFY_REGION(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
                    ASSERT_TRUE(answer == static_cast<uint16_t>(r) || answer == 0)
                        << "a click at " << x << "," << y << " answers region " << answer;
                    found += answer != 0;
                    ++probes;
                }
            EXPECT_GT(found, probes / 2);
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (picture[i] == SEA_COLOUR || picture[i] == OUTLINE_COLOUR) {
                    ASSERT_EQ(MACHINE.FRAMEBUFFER[i], shown[i]) << "a probe painted the sea or an outline";
                }
            MACHINE.FRAMEBUFFER = shown;
            SAVE_AREA = saved;
        }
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

// Every region has land round its seed point for a two-digit figure: of the
// pixels any number from 10 to 99 paints there, nine in ten or more lie inside
// the region itself (not on its outline, the sea or a neighbour).
TEST_F(MapPictureTest, EveryRegionOfTheBuiltInWorldHoldsATwoDigitFigure) {
    MACHINE_RESET();
    SCREEN_0();
    USE_MAP(std::string(VELMORIA_RUN_DIR) + "/world90.map");
    EGA_MAP();
    const std::vector<int16_t> owner = REGION_OF_PIXELS();
    double worst = 2.0;
    int16_t worst_region = 1;
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        for (int value = 10; value <= 99; ++value) {
            const std::string text = std::to_string(value);
            const int x0 = POS[r][1] - 8, y0 = POS[r][2] - 4;  // centred as a figure is
            int inside = 0, all = 0;
            for (int i = 0; i < 2; ++i)
                for (int gy = 0; gy < 8; ++gy)
                    for (int gx = 0; gx < 8; ++gx) {
                        if (!(FONT_8X8[static_cast<uint8_t>(text[i])][gy] & (0x80 >> gx))) continue;
                        ++all;
                        inside += owner[(y0 + gy) * SCREEN_WIDTH + x0 + i * 8 + gx] == r;
                    }
            const double share = static_cast<double>(inside) / all;
            if (share < worst) {
                worst = share;
                worst_region = r;
            }
            EXPECT_GE(share, 0.9) << "region " << r << " with " << value;
        }
    }
    std::printf("worst share of a two-digit figure inside its region: %.3f, region %d (%s)\n", worst, worst_region,
                std::string(REG_NAMES[worst_region].CHARS, REG_NAMES[worst_region].LEN).c_str());
}

// Numbers of one, two and three of the widest digits, and the one a stalled game
// shows on every border.
TEST_F(MapPictureTest, NoFigureOpensARegionOfTheBuiltInWorld) {
    EXPECT_FIGURES_KEEP_REGIONS_CLOSED(std::string(VELMORIA_RUN_DIR) + "/world90.map", {8, 88, 888, 404, 999});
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
    EXPECT_FIGURES_KEEP_REGIONS_CLOSED(map, {8, 88, 888, 404, 999});
}

}  // namespace
