// The program itself, headless: it opens on the title screen, a key goes on to
// the menu, and Esc at the title ends it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Starts the program through the shell with a script of keys, then checks its exit status, the
// text screen it ended on and, for the title, a PNG taken on the way. RUN writes the script and
// collects the results in a temporary directory made for each test. The title is checked by colour
// alone: yellow rows give the lettering and its underline, and the light blue rows below them fall
// into bands, one for each line of text.
struct PICTURE {
    int WIDTH = 0, HEIGHT = 0;
    std::vector<uint32_t> RGB;
    // No bounds check: x and y must lie inside the picture, so a test has to check the size first.
    uint32_t AT(int x, int y) const { return RGB[y * WIDTH + x]; }
};

// A file that cannot be read gives a picture of 0 x 0, which the caller's size checks then catch.
PICTURE READ_PNG(const fs::path& path) {
    PICTURE p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer from it: three
    // bytes a pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return p;
    p.WIDTH = static_cast<int>(image.width);
    p.HEIGHT = static_cast<int>(image.height);
    // Packs three bytes into one 0xRRGGBB number, the form the palette colours are compared in:
    // FF, FF, 55 becomes 0xFFFF55.
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        p.RGB.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return p;
}

// A file that cannot be opened reads as an empty string.
std::string READ_FILE(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramRun : public ::testing::Test {
protected:
    fs::path DIR;
    void SetUp() override {
        DIR = MAKE_TEMP_DIR("velmoria_title_");
    }
    // Also runs when an ASSERT has ended the test early, so the directory does not stay behind.
    void TearDown() override { fs::remove_all(DIR); }

    // Runs the program in its run directory; returns its exit status.
    int RUN(const std::string& script) {
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(DIR / "script.txt") << script;
        // The program runs in another directory, so the paths under DIR must be absolute to be
        // found from there.
        std::string command = "cd '" + std::string(VELMORIA_RUN_DIR) + "' && '" + VELMORIA_PROGRAM +
                              "' --headless --script '" + (DIR / "script.txt").string() + "' --final-text '" +
                              (DIR / "final.txt").string() + "' > '" + (DIR / "out.txt").string() + "' 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ProgramRun, OpensOnTheTitleAndAKeyGoesOnToTheMenu) {
    const fs::path png = DIR / "title.png";
    // The snapshot is taken before Enter, so title.png shows the title while final.txt shows the
    // menu. The script runs out while the program still waits, hence this status and not 0.
    ASSERT_EQ(RUN("wait\nsnap-png " + png.string() + "\nkey Enter\nwait\n"), HEADLESS_SCRIPT_DONE)
        << READ_FILE(DIR / "out.txt");
    EXPECT_NE(READ_FILE(DIR / "final.txt").find("VELMORIA : MAIN MENU"), std::string::npos);

    const PICTURE title = READ_PNG(png);
    ASSERT_EQ(title.WIDTH, SCREEN_WIDTH);
    ASSERT_EQ(title.HEIGHT, SCREEN_HEIGHT);
    const uint32_t yellow = EGA_RGB(DEFAULT_PALETTE[14]), light_blue = EGA_RGB(DEFAULT_PALETTE[9]);

    // The underline: the one long yellow row, with the title above it from row 87.
    int underline = -1, line_left = 0, line_right = 0;
    // The edges start at the far side, so the first yellow pixel replaces them and an empty title
    // fails the checks below.
    int title_top = SCREEN_HEIGHT, title_left = SCREEN_WIDTH, title_right = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        int n = 0, left = SCREEN_WIDTH, right = -1;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (title.AT(x, y) != yellow) continue;
            ++n;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        // More than 300 yellow pixels in a row mark the underline; rows above it with fewer belong
        // to the title. Once it is found, any further yellow row is a failure, so the underline
        // must be one row thick.
        if (n > 300 && underline < 0) {
            underline = y, line_left = left, line_right = right;
        } else if (n > 0 && underline < 0) {
            title_top = std::min(title_top, y);
            title_left = std::min(title_left, left);
            title_right = std::max(title_right, right);
        } else if (n > 0) {
            ADD_FAILURE() << "yellow below the underline on row " << y;
        }
    }
    ASSERT_GT(underline, 0) << "the title is underlined";
    EXPECT_EQ(title_top, 87) << "the title starts a quarter down the screen";
    EXPECT_GT(underline - title_top, 80) << "the title is large";
    // On 640 columns a centred line has edges that add up to 639, such as 100 and 539; a sum off
    // by 1 is a shift of half a pixel.
    EXPECT_NEAR(line_left + line_right, 639, 1) << "centred";
    EXPECT_GE(title_left, line_left);
    EXPECT_LE(title_right, line_right);

    // Light blue: the version line just under the underline, ending with it,
    // and two lines centred near the foot of the screen.
    std::vector<std::pair<int, int>> bands;  // rows with light blue, in runs
    int version_right = -1;
    for (int y = underline + 1; y < SCREEN_HEIGHT; ++y) {
        bool any = false;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (title.AT(x, y) != light_blue) continue;
            any = true;
            // Measured on the first light blue row only, since bands gets its first entry once
            // that row has been scanned.
            if (bands.empty()) version_right = std::max(version_right, x);
        }
        if (!any) continue;
        // A row with no light blue between two others starts a new band: after a band ending at
        // 209, row 210 would extend it, but row 211 opens another.
        if (bands.empty() || bands.back().second + 1 < y) bands.push_back({y, y});
        bands.back().second = y;
    }
    ASSERT_EQ(bands.size(), 3u) << "the version line and the two lines under it";
    // 10 rows down, or 11: these characters do not reach the dots of i and j.
    EXPECT_NEAR(bands[0].first, underline + 10, 1);
    EXPECT_LE(version_right, line_right);
    EXPECT_GE(version_right, line_right - 8) << "the version line ends where the title does";
    EXPECT_GT(bands[1].first, SCREEN_HEIGHT * 3 / 4);
    for (std::size_t b = 1; b < 3; ++b) {
        int left = SCREEN_WIDTH, right = -1;
        for (int y = bands[b].first; y <= bands[b].second; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (title.AT(x, y) == light_blue) left = std::min(left, x), right = std::max(right, x);
        // The tolerance is on the sum of both edges, so a line may sit up to 6 pixels off centre.
        EXPECT_NEAR(left + right, 639, 12) << "line " << b << " is centred";
    }
}

TEST_F(ProgramRun, EscAtTheTitleEndsTheProgram) {
    // Status 0 means the program ended by itself; had it gone on waiting, the used-up script would
    // have given HEADLESS_SCRIPT_DONE.
    EXPECT_EQ(RUN("wait\nkey Esc\n"), 0) << READ_FILE(DIR / "out.txt");
    EXPECT_EQ(READ_FILE(DIR / "final.txt").find("MAIN MENU"), std::string::npos);
}

}  // namespace
