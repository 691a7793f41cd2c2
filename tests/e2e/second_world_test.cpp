// The second world that ships with the game, "The Shattered Reaches"
// (shards.wld, made at build time from worlds/shards.txt), through the real
// program: shown by "View world maps", chosen in the setup form, played by
// computer players to its end, saved, loaded and taken over by a human player.
// Each run works in a copy of the run directory, so that saves stay out of the build.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string READ(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> ROWS(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    rows.resize(25);
    return rows;
}

// Menu option 1 and the setup form: a world by its name, then the defaults
// except human player 0 (a simulation) and no mouse, confirmed with Y.
std::string NEW_SIMULATION_ON(const std::string& world) {
    return "wait\ntype 1\nwait\n"
           "type " + world + "\nkey Enter\n"                     // world
           "key Enter\nkey Enter\nkey Enter\nkey Enter\n"       // players, attributes, regions, moves
           "type 0\nkey Enter\n"                                // human player 0
           "key Enter\nkey Enter\nkey Enter\n"                  // delay, waits, retreat
           "type n\n"                                           // no mouse
           "key Enter\n"                                        // level
           "wait\nsnap-text setup.txt\n"
           "type y\n";
}
const std::string NEW_SIMULATION_ON_SHARDS = NEW_SIMULATION_ON("shards");

class SecondWorld : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmoria-shards-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        for (const auto& entry : fs::directory_iterator(VELMORIA_RUN_DIR))
            if (entry.is_regular_file() && entry.path().filename() != "velmoria" &&
                entry.path().filename() != "velmoria-world")
                fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Plays the script from the title screen on; the exit status.
    int PLAY(const std::string& script, int seed) {
        std::ofstream(dir / "script.txt") << "wait\nkey Space\n" << script;
        const std::string command = "cd '" + dir.string() + "' && '" VELMORIA_PROGRAM
                                    "' --headless --script script.txt --seed " + std::to_string(seed) +
                                    " --trace trace.txt --final-text final.txt >out.txt 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::vector<std::string> SNAP(const std::string& name) { return ROWS(READ(dir / name)); }
    std::string OUT() { return READ(dir / "out.txt"); }
};

uint32_t PNG_PIXEL(const fs::path& path, int x, int y) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.string().c_str())) return 0xFFFFFFFFu;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    const bool read = png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr);
    const int width = static_cast<int>(png.width);
    png_image_free(&png);
    if (!read) return 0xFFFFFFFFu;
    const uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

}  // namespace

TEST_F(SecondWorld, ViewWorldMapsListsAndShowsItsPicture) {
    const std::string script = "wait\ntype 3\nwait\nsnap-text maps.txt\ntype shards\nkey Enter\nwait\n"
                               "snap-png map.png\nkey Space\nwait\ntype 0\n";
    ASSERT_EQ(PLAY(script, 7), 0) << OUT();
    const std::string maps = READ(dir / "maps.txt");
    EXPECT_NE(maps.find("shards.map"), std::string::npos) << maps;
    EXPECT_NE(maps.find("world90.map"), std::string::npos) << maps;
    // Land at Icewatch's seed point, sea at the map's left edge between the two western lands.
    EXPECT_EQ(PNG_PIXEL(dir / "map.png", 45, 70), 0xFFFFFFu);
    EXPECT_EQ(PNG_PIXEL(dir / "map.png", 2, 162), 0x0000AAu);
}

TEST_F(SecondWorld, ComputerPlayersPlayItToItsEnd) {
    ASSERT_EQ(PLAY(NEW_SIMULATION_ON_SHARDS, 7), 3) << OUT();
    const std::vector<std::string> setup = SNAP("setup.txt");
    EXPECT_NE(setup[3].find("Enter name of world to play : shards"), std::string::npos) << setup[3];
    EXPECT_NE(setup[6].find("Number of regions to win game (6-38) : 38"), std::string::npos) << setup[6];

    // The program waits on the winner's message when the script runs out.
    const std::string end = SNAP("final.txt")[24];
    EXPECT_EQ(end.find("Player "), 0u) << end;
    EXPECT_NE(end.find(" has conquered 38 regions in "), std::string::npos) << end;
    // Every turn traced: turn, player, owner and armies of 38 regions, three
    // card counts of ten players, the megapower and its count.
    std::istringstream first(READ(dir / "trace.txt"));
    std::string line;
    std::getline(first, line);
    std::istringstream fields(line);
    int count = 0;
    for (long v; fields >> v;) ++count;
    EXPECT_EQ(count, 2 + 2 * 38 + 3 * 10 + 2);
}

TEST_F(SecondWorld, ASavedGameLoadsItsWorldAndAHumanTakesOver) {
    const std::string script = NEW_SIMULATION_ON_SHARDS +
                               // Saved mid-game; the simulation then runs on to its end.
                               "pause 20000\ntype f\nwait\ntype shgame\nkey Enter\nwait\nsnap-text saved.txt\n"
                               "key Space\nwait\nsnap-text first-end.txt\nkey Space\n"
                               // Loaded from the menu, and player 1 taken over by the user.
                               "wait\ntype 2\nwait\ntype shgame\nkey Enter\nwait\nsnap-text loaded.txt\n"
                               "key Space\npause 200\ntype s\nwait\ntype y\nwait\ntype 1\nkey Enter\nwait\n"
                               "snap-text human.txt\ntype n\nwait\nsnap-text placing.txt\n";
    ASSERT_EQ(PLAY(script, 7), 3) << OUT();
    EXPECT_EQ(SNAP("saved.txt")[24].find("Game saved OK. Press [space]"), 0u);
    EXPECT_NE(SNAP("first-end.txt")[24].find(" has conquered 38 regions in "), std::string::npos);
    // The save names the world file, which the load reads back.
    EXPECT_EQ(READ(dir / "SHGAME.SAV").substr(0, 11), std::string("\x0ashards.wld"));
    EXPECT_EQ(SNAP("loaded.txt")[24].find("Game loaded OK. In simulation. Press [space]"), 0u);
    // The status panel shows the saved game again, not the finished one.
    EXPECT_EQ(SNAP("loaded.txt")[22], SNAP("saved.txt")[22]);
    EXPECT_EQ(SNAP("human.txt")[24].find("(A)ttack  trade (C)ards  [SPACE] automove  (M)anual move  (N)o Move"), 0u)
        << SNAP("human.txt")[24];
    // No move ends the human's turn; at his next one he places his reinforcements.
    EXPECT_NE(SNAP("placing.txt")[24].find("Army(s) to allocate. Enter Region :"), std::string::npos)
        << SNAP("placing.txt")[24];
}

// The third world, painted as a picture, is found by its name as the others
// are, and computer players play it to its end.
TEST_F(SecondWorld, ThePaintedWorldIsFoundByItsNameAndPlayedToItsEnd) {
    ASSERT_EQ(PLAY(NEW_SIMULATION_ON("isles"), 7), 3) << OUT();
    const std::vector<std::string> setup = SNAP("setup.txt");
    EXPECT_NE(setup[3].find("Enter name of world to play : isles"), std::string::npos) << setup[3];
    EXPECT_NE(setup[6].find("Number of regions to win game (7-45) : 45"), std::string::npos) << setup[6];
    EXPECT_NE(SNAP("final.txt")[24].find(" has conquered 45 regions in "), std::string::npos) << SNAP("final.txt")[24];
}
