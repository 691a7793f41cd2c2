// A world with a picture of its author's own: velmoria-world builds the map
// file from a painted PNG and checks it as the game will fill it, and dump
// --out writes a world's text with its picture, which builds back byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/snapshot.h"
#include "tests/support/file_calls.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs the world tool as a separate process and judges it by its exit status, the text it printed
// and the files it left. THREE_REGIONS paints a small picture and PAINTED_WORLD is the text that
// fits it; the tests change one or the other, write both to the current directory and call
// RUN_TOOL. Good worlds are compared byte for byte after a build, or after a dump and a second
// build. Faulty ones are run from tables of cases, each matched with the message it must bring.
struct TOOL_RUN {
    // The tool's exit code, or -1 when it did not exit by itself, for instance when a signal ended
    // it.
    int STATUS;
    std::string OUT, ERR;
};

// The bytes are taken over unchanged, so comparing two texts read this way also compares their
// line ends.
std::string READ_TEXT(const std::string& name) {
    const std::vector<uint8_t> bytes = READ_BYTES(name);
    return std::string(bytes.begin(), bytes.end());
}

void WRITE_TEXT(const std::string& name, const std::string& text) {
    WRITE_BYTES(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The arguments go to the shell as they stand, so a name with a space would need its own quotes.
// Each run overwrites tool.out and tool.err; both are read into the result before the next run can
// replace them.
TOOL_RUN RUN_TOOL(const std::string& arguments) {
    const std::string command = "'" VELMORIA_WORLD_TOOL "' " + arguments + " >tool.out 2>tool.err";
    // std::system returns a wait status, not the exit code, so it has to be taken apart with
    // WIFEXITED and WEXITSTATUS.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, READ_TEXT("tool.out"), READ_TEXT("tool.err")};
}

constexpr uint32_t BLACK = 0x000000, SEA = 0x0000AA, WHITE = 0xFFFFFF;

// A painting of the map area, 640 x 271, in screen rows 30 to 300.
struct PAINTING {
    // The round brackets matter: with braces this would be a list of two pixels instead of 640 *
    // 271 pixels of sea.
    std::vector<uint32_t> PIXELS = std::vector<uint32_t>(640 * 271, SEA);
    // Takes screen coordinates, the same as the "at:" lines of the text, so y = 30 is the first
    // row: SET(180, 131, c) writes pixel 101 * 640 + 180 = 64820. Nothing is checked: y must lie
    // in 30 to 300, and an x outside 0 to 639 would land in a neighbouring row.
    void SET(int x, int y, uint32_t c) { PIXELS[(y - 30) * 640 + x] = c; }
    // Land from x0,y0 to x1,y1, outlined in black.
    void LAND(int x0, int y0, int x1, int y1, uint32_t inside = WHITE) {
        // Both ends are included and the outline lies on them, so LAND(60, 70, 140, 130) leaves x
        // 61 to 139 and y 71 to 129 for the inside. Whatever was there before is painted over.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) SET(x, y, x == x0 || x == x1 || y == y0 || y == y1 ? BLACK : inside);
    }
    // The size is fixed, so PIXELS must still hold 640 * 271 entries; a picture of another size
    // has to go to WRITE_PNG directly.
    bool WRITE(const std::string& path) const { return WRITE_PNG(path, PIXELS, 640, 271); }
};

// Alpha and Beta share a border at x = 140; Gamma, an island, faces Beta across
// a dashed line of sea.
PAINTING THREE_REGIONS() {
    // Beta's left edge falls on Alpha's right edge, which leaves one column of black between them,
    // not two.
    PAINTING p;
    p.LAND(60, 70, 140, 130);
    p.LAND(140, 70, 220, 130);
    p.LAND(120, 170, 200, 230);
    // Rows 131 to 169 are the sea between Beta's lower edge at 130 and Gamma's upper edge at 170,
    // and x = 180 lies within both. The remainder gives four black rows and two of sea in turn:
    // 132 to 135 are black, 136 and 137 are not.
    for (int y = 131; y < 170; ++y)
        if (y % 6 < 4) p.SET(180, y, BLACK);
    return p;
}

// The numbers at the right are the line numbers the expected messages quote, so a line added or
// removed here moves them. Each "at:" point must lie inside its rectangle in THREE_REGIONS, and
// each link is written from both sides.
const std::string PAINTED_WORLD =
    "world: Painted\n"      // 1
    "map: painted.map\n"    // 2
    "picture: painted.png\n"  // 3
    "continent: North\n"    // 4
    "bonus: 2\n"            // 5
    "continent: South\n"    // 6
    "bonus: 1\n"            // 7
    "region: Alpha\n"       // 8
    "in: North\n"           // 9
    "at: 100 100\n"         // 10
    "links: Beta\n"         // 11
    "region: Beta\n"        // 12
    "in: North\n"           // 13
    "at: 180 100\n"         // 14
    "links: Alpha, Gamma\n"  // 15
    "region: Gamma\n"       // 16
    "in: South\n"           // 17
    "at: 160 200\n"         // 18
    "links: Beta\n";        // 19

// Works on a copy and replaces only the first match. A text that is not found fails the test but
// still returns the copy unchanged, so a case cannot quietly run on an unaltered world.
std::string CHANGED(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class PaintedPicture : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test, so this is built before each test body
    // and destroyed after it.
    SCRATCH_DIR scratch;
};

TEST_F(PaintedPicture, APaintedPictureBuildsIntoTheMapFileAndDumpsBack) {
    ASSERT_TRUE(THREE_REGIONS().WRITE("painted.png"));
    WRITE_TEXT("painted.txt", PAINTED_WORLD);
    const TOOL_RUN run = RUN_TOOL("build painted.txt --out .");
    ASSERT_EQ(run.STATUS, 0) << run.ERR;
    EXPECT_EQ(run.ERR, "");
    // Kept in memory as the reference for the later builds, which use the same file name.
    const std::vector<uint8_t> map = READ_BYTES("painted.map");
    ASSERT_FALSE(map.empty());
    // The first row is sea from end to end: runs of colour 1.
    EXPECT_EQ(map[0], 1);

    // Regions painted in colours of their own make the same map file.
    PAINTING coloured = THREE_REGIONS();
    // LAND draws the same black outline again, so only the insides of Alpha and Gamma change. Beta
    // stays white and gets no colour line, which puts both kinds of region in one picture.
    coloured.LAND(60, 70, 140, 130, 0x3CB371);
    coloured.LAND(120, 170, 200, 230, 0xFFD700);
    ASSERT_TRUE(coloured.WRITE("painted.png"));
    // The two lines differ on purpose: "colour" with bare capitals and "color" with 0x and small
    // letters must both be understood.
    std::string text = CHANGED(PAINTED_WORLD, "at: 100 100\n", "at: 100 100\ncolour: 3CB371\n");
    text = CHANGED(text, "at: 160 200\n", "at: 160 200\ncolor: 0xffd700\n");
    WRITE_TEXT("painted.txt", text);
    const TOOL_RUN again = RUN_TOOL("build painted.txt");
    ASSERT_EQ(again.STATUS, 0) << again.ERR;
    EXPECT_EQ(READ_BYTES("painted.map"), map);

    // Dumped with its picture, the world builds back byte for byte.
    std::filesystem::create_directory("dumped");
    const TOOL_RUN dump = RUN_TOOL("dump painted.wld --out dumped");
    ASSERT_EQ(dump.STATUS, 0) << dump.ERR;
    // The dumped text names its map and picture without a folder, although it was written into
    // one.
    EXPECT_NE(READ_TEXT("dumped/painted.txt").find("map: painted.map\npicture: painted.png\n"), std::string::npos);
    std::filesystem::create_directory("rebuilt");
    // Built into a third folder, so that the results are compared with the earlier files and not
    // with themselves.
    const TOOL_RUN rebuilt = RUN_TOOL("build dumped/painted.txt --out rebuilt --force");
    ASSERT_EQ(rebuilt.STATUS, 0) << rebuilt.ERR;
    EXPECT_EQ(READ_BYTES("rebuilt/painted.map"), map);
    EXPECT_EQ(READ_BYTES("rebuilt/painted.wld"), READ_BYTES("painted.wld"));
    // A second dump into the same folder replaces nothing unless told to.
    EXPECT_EQ(RUN_TOOL("dump painted.wld --out dumped").STATUS, 1);
    EXPECT_EQ(RUN_TOOL("dump painted.wld --out dumped --force").STATUS, 0);
}

TEST_F(PaintedPicture, TheShippedWorldsDumpWithTheirPicturesAndBuildBackByteForByte) {
    for (const std::string name : {"world90", "shards", "isles"}) {
        SCOPED_TRACE(name);
        // Both folders start empty for each world, so a file left by the previous one can neither
        // satisfy a check nor stand in the way of the dump.
        std::filesystem::remove_all("text");
        std::filesystem::remove_all("built");
        std::filesystem::create_directory("text");
        std::filesystem::create_directory("built");
        const TOOL_RUN dump = RUN_TOOL("dump " + name + ".wld --out text");
        ASSERT_EQ(dump.STATUS, 0) << dump.ERR;
        EXPECT_EQ(dump.ERR, "") << "the text and the picture carry the whole world";
        EXPECT_TRUE(std::filesystem::exists("text/" + name + ".png"));
        const TOOL_RUN build = RUN_TOOL("build text/" + name + ".txt --out built --force");
        ASSERT_EQ(build.STATUS, 0) << build.ERR;
        EXPECT_EQ(READ_BYTES("built/" + name + ".wld"), READ_BYTES(std::string(VELMORIA_RUN_DIR) + "/" + name + ".wld"));
        EXPECT_EQ(READ_BYTES("built/" + name + ".map"), READ_BYTES(std::string(VELMORIA_RUN_DIR) + "/" + name + ".map"));
    }
}

// The painted world is what its painter script paints: the text as shipped,
// and a picture that builds into the shipped world and map files. (The PNG's
// bytes may differ with the zlib that compressed it; its pixels may not.)
TEST_F(PaintedPicture, TheShippedPaintedWorldIsWhatItsPainterPaints) {
    // The painter writes into the current directory and needs python3 on the path; what it prints
    // is kept for the failure message.
    const int raw = std::system("python3 '" VELMORIA_SOURCE_DIR "/scripts/paint-world.py' . >painter.out 2>&1");
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << READ_TEXT("painter.out");
    EXPECT_EQ(READ_TEXT("isles.txt"), READ_TEXT(VELMORIA_SOURCE_DIR "/worlds/isles.txt"));
    std::filesystem::create_directory("built");
    const TOOL_RUN build = RUN_TOOL("build isles.txt --out built --force");
    ASSERT_EQ(build.STATUS, 0) << build.ERR;
    // Notes do not change the exit status, so the check above would let them pass.
    EXPECT_EQ(build.ERR.find("note:"), std::string::npos) << "a shipped picture reads plainly: " << build.ERR;
    for (const std::string ext : {".wld", ".map"})
        EXPECT_EQ(READ_BYTES("built/isles" + ext), READ_BYTES(std::string(VELMORIA_RUN_DIR) + "/isles" + ext)) << ext;
}

// Every fault of a painted picture names the region, or the picture, and a pixel.
TEST_F(PaintedPicture, EveryFaultOfAPaintedPictureNamesTheRegionAndAPixel) {
    // PAINT alters the standard picture in place, and MESSAGE leaves out the tool's name and the
    // file name, which the loop puts in front.
    struct CASE {
        std::string NAME;
        std::function<void(PAINTING&)> PAINT;
        std::string TEXT;  // the world text, PAINTED_WORLD when empty
        std::string MESSAGE;
    };
    const std::vector<CASE> cases = {
        {"a gap in a border", [](PAINTING& p) { p.SET(140, 100, WHITE); }, "",
         "line 8: the map picture: the fill of region 1 (Alpha) reaches the seed point (180, 100) of region 2 (Beta): "
         "close the outline between them"},
        {"a gap in a coast", [](PAINTING& p) { p.SET(120, 200, WHITE); }, "",
         "line 16: the map picture: the fill of region 3 (Gamma) runs out into the sea at (119, 200): close its "
         "outline"},
        {"a seed in the sea", [](PAINTING&) {}, CHANGED(PAINTED_WORLD, "at: 160 200", "at: 160 250"),
         "line 16: the map picture: the seed point (160, 250) of region 3 (Gamma) lies in the sea"},
        {"a seed on an outline", [](PAINTING&) {}, CHANGED(PAINTED_WORLD, "at: 180 100", "at: 140 100"),
         "line 12: the map picture: the seed point (140, 100) of region 2 (Beta) falls on an outline"},
        {"the probe's red", [](PAINTING& p) { p.SET(300, 250, 0xAA0000); }, "",
         "line 3: the map picture: the picture has the colour AA0000 at (300, 250), the red the game keeps for "
         "finding the region under the pointer"},
        {"a colour of no region", [](PAINTING& p) { p.SET(300, 250, 0x123456); }, "",
         "line 3: the map picture: the picture has the colour 123456 at (300, 250), which is no region's"},
        {"a seed on another region's colour", [](PAINTING& p) { p.LAND(60, 70, 140, 130, 0x3CB371); },
         CHANGED(PAINTED_WORLD, "at: 180 100\n", "at: 180 100\ncolour: 3CB371\n"),
         "line 8: the map picture: the seed point (100, 100) of region 1 (Alpha) lies on the colour of region 2 "
         "(Beta)"},
        {"a colour the picture keeps", [](PAINTING&) {},
         CHANGED(PAINTED_WORLD, "at: 180 100\n", "at: 180 100\ncolour: 0000AA\n"),
         "line 12: the map picture: the colour 0000AA of region 2 (Beta) is one the picture keeps"},
        {"a picture of the wrong size", [](PAINTING& p) { p.PIXELS.resize(640 * 100); }, "",
         "line 3: the map picture: the picture painted.png is 640 x 100 pixels"},
        {"no picture", [](PAINTING&) {}, CHANGED(PAINTED_WORLD, "painted.png", "missing.png"),
         "line 3: the map picture: cannot read the picture missing.png"},
        {"coasts beside a picture", [](PAINTING&) {}, PAINTED_WORLD + "coast: 10 40, 90 35, 60 90\n",
         "line 20: a world with a picture of its own has no coasts"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        // Painted afresh for each case, so that one fault does not carry over to the next.
        PAINTING p = THREE_REGIONS();
        c.PAINT(p);
        // The case of the wrong size has only 100 rows of pixels, so it is written with that
        // height; WRITE would claim 271.
        ASSERT_TRUE(p.PIXELS.size() == 640 * 271 ? p.WRITE("painted.png") : WRITE_PNG("painted.png", p.PIXELS, 640, 100));
        WRITE_TEXT("case.txt", c.TEXT.empty() ? PAINTED_WORLD : c.TEXT);
        const TOOL_RUN run = RUN_TOOL("build case.txt");
        EXPECT_EQ(run.STATUS, 1);
        EXPECT_NE(run.ERR.find("velmoria-world: case.txt " + c.MESSAGE), std::string::npos) << run.ERR;
        // The map's name comes from the "map:" line, so it is painted.map although the text is
        // case.txt.
        EXPECT_FALSE(std::filesystem::exists("painted.map")) << "nothing is written";
    }
}

// What only makes a picture harder to read is said, and the world is built:
// World 1990's own picture has such places.
TEST_F(PaintedPicture, WhatOnlyMakesAPictureHarderToReadIsNoted) {
    struct CASE {
        std::string NAME;
        std::function<void(PAINTING&)> PAINT;
        std::string TEXT, NOTE;
    };
    // In the first case a box of sea wipes out the dashes between Beta and Gamma; its own outline
    // stays black, on rows 131 and 169. In the second, a figure of 25 x 9 pixels around (70, 100)
    // starts at (70 - 12, 100 - 4) = (58, 96), left of Alpha's edge at x = 60.
    const std::vector<CASE> cases = {
        {"a link not shown", [](PAINTING& p) { p.LAND(0, 131, 639, 169, SEA); }, "",
         "line 12: note: the map picture: region 2 (Beta) and region 3 (Gamma) are linked, but neither share a border "
         "nor have a line across the sea between them"},
        {"no room for a figure", [](PAINTING&) {}, CHANGED(PAINTED_WORLD, "at: 100 100", "at: 70 100"),
         "line 8: note: the map picture: no room for a figure of three digits (25 x 9 pixels) around the seed point "
         "(70, 100) of region 1 (Alpha): (58, 96) is not inside the region"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        PAINTING p = THREE_REGIONS();
        c.PAINT(p);
        ASSERT_TRUE(p.WRITE("painted.png"));
        WRITE_TEXT("case.txt", c.TEXT.empty() ? PAINTED_WORLD : c.TEXT);
        const TOOL_RUN run = RUN_TOOL("build case.txt");
        EXPECT_EQ(run.STATUS, 0) << run.ERR;
        EXPECT_NE(run.ERR.find("velmoria-world: case.txt " + c.NOTE), std::string::npos) << run.ERR;
        EXPECT_TRUE(std::filesystem::exists("painted.map"));
        // Removed so that the next case's check can only be met by a map that case built.
        std::filesystem::remove("painted.map");
        std::filesystem::remove("painted.wld");
    }
}

}  // namespace
