// A computer-only game of ten players on the built-in world, set up through
// the real program's menu and setup form and played to its end.
#include <png.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

// Menu option 1, then the setup form with its defaults except human player 0
// (a simulation) and no mouse, confirmed with Y.
const std::string NEW_SIMULATION =
    "wait\ntype 1\nwait\n"
    "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"  // world, players, attributes, regions, moves
    "type 0\nkey Enter\n"                                       // human player 0
    "key Enter\nkey Enter\nkey Enter\n"                         // delay, waits, retreat
    "type n\n"                                                  // no mouse
    "key Enter\n"                                               // level
    "type y\n";

struct IMAGE {
    int WIDTH = 0, HEIGHT = 0;
    std::vector<uint8_t> RGB;
    uint32_t AT(int x, int y) const {
        const uint8_t* p = &RGB[3 * (static_cast<std::size_t>(y) * WIDTH + x)];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

IMAGE READ_PNG(const std::string& path) {
    IMAGE image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    image.RGB.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.RGB.data(), 0, nullptr)) {
        image.WIDTH = static_cast<int>(png.width);
        image.HEIGHT = static_cast<int>(png.height);
    }
    png_image_free(&png);
    return image;
}

class ComputerGame : public PROGRAM_RUN {};

}  // namespace

TEST_F(ComputerGame, TheSameSeedPlaysTheSameGameToItsEnd) {
    ASSERT_EQ(PLAY(NEW_SIMULATION, "--seed 7 --trace '" + PATH("first.trace") + "'"), 3) << OUTPUT();
    const std::string first_end = FINAL_TEXT();
    ASSERT_EQ(PLAY(NEW_SIMULATION, "--seed 7 --trace '" + PATH("second.trace") + "'"), 3) << OUTPUT();

    const std::string first = READ(PATH("first.trace"));
    EXPECT_EQ(first, READ(PATH("second.trace")));
    const auto lines = LINES(first);
    ASSERT_GT(lines.size(), 10u);
    // Turn, player, owner and armies of 42 regions, three card counts of ten
    // players, the megapower and its count.
    std::istringstream fields(lines.front());
    int count = 0;
    for (long v; fields >> v;) ++count;
    EXPECT_EQ(count, 2 + 2 * 42 + 3 * 10 + 2);

    // The program waits on the winner's message when the script runs out.
    const auto screen = LINES(first_end);
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[24].find("Player "), 0u) << first_end;
    EXPECT_NE(screen[24].find(" has conquered 42 regions in "), std::string::npos) << first_end;
}

TEST_F(ComputerGame, TheMapScreenMidGame) {
    ASSERT_EQ(PLAY(NEW_SIMULATION + "pause 20000\nsnap-png " + PATH("mid.png") + "\nsnap-text " + PATH("mid.txt") +
                       "\n",
                   "--seed 7"),
              3)
        << OUTPUT();
    const IMAGE image = READ_PNG(PATH("mid.png"));
    ASSERT_EQ(image.WIDTH, 640);
    ASSERT_EQ(image.HEIGHT, 350);
    // The white frame of the icon bar.
    EXPECT_EQ(image.AT(320, 0), 0xFFFFFFu);
    EXPECT_EQ(image.AT(320, 28), 0xFFFFFFu);
    // Colour 4 is kept for pointer identification and never shows on the map.
    for (int y = 30; y <= 300; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_NE(image.AT(x, y), 0xAA0000u) << x << "," << y;

    const auto text = LINES(READ(PATH("mid.txt")));
    ASSERT_EQ(text.size(), 25u);
    // The status panel: one field per player, five to a row.
    for (int row : {22, 23})
        for (int field = 0; field < 5; ++field) {
            const std::string cell = text[row].substr(1 + 16 * field, 15);
            EXPECT_TRUE(cell[0] == 'r' || cell == "---------------") << "row " << row + 1 << ": " << text[row];
        }
    EXPECT_EQ(text[24].find("Turn : "), 0u) << text[24];
    EXPECT_NE(text[24].find("Current Megapower : "), std::string::npos) << text[24];
}
