// Decoding the map picture: the run records, the ends of rows, and every failure.
#include <fstream>
#include <utility>

#include "display_fixture.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/system.h"
#include "platform/machine/snapshot.h"

namespace {

using RUNS = std::vector<std::pair<uint8_t, uint8_t>>;

// Records that fill one row in one colour, from x = 0.
void WHOLE_ROW(RUNS& runs, uint8_t colour) {
    runs.push_back({colour, 255});
    runs.push_back({colour, 255});
    runs.push_back({colour, 130});
}

// Rows 30..last, each in one colour (the row number mod 3, plus 5).
RUNS ROWS_UP_TO(int last) {
    RUNS runs;
    for (int y = MIN_Y; y <= last; ++y) WHOLE_ROW(runs, static_cast<uint8_t>(5 + y % 3));
    return runs;
}

int COUNT(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class MapFileTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        SCREEN_0();
        MAP_FILE_NAME = "test.map";
    }
    void WRITE_FILE(const RUNS& runs) {
        std::ofstream out(path("test.map"), std::ios::binary);
        for (auto [colour, length] : runs) {
            out.put(static_cast<char>(colour));
            out.put(static_cast<char>(length));
        }
    }
    std::string MESSAGES() { return TEXT_SNAPSHOT(); }
};

TEST_F(MapFileTest, ExactRecordsDrawEveryRowWithoutAMessage) {
    WRITE_FILE(ROWS_UP_TO(MAX_Y));
    EGA_MAP();
    EXPECT_EQ(ERROR, 0);
    EXPECT_EQ(COUNT(MESSAGES(), "Error"), 0);
    for (int y = MIN_Y; y <= MAX_Y; ++y) {
        ASSERT_EQ(PIXEL_AT(0, y), 5 + y % 3) << y;
        ASSERT_EQ(PIXEL_AT(639, y), 5 + y % 3) << y;
    }
    EXPECT_EQ(PIXEL_AT(0, 29), 0);
    EXPECT_EQ(PIXEL_AT(0, 301), 0);
}

TEST_F(MapFileTest, SurplusRecordsAreNotRead) {
    RUNS runs = ROWS_UP_TO(MAX_Y);
    for (int i = 0; i < 20; ++i) WHOLE_ROW(runs, 12);
    WRITE_FILE(runs);
    EGA_MAP();
    EXPECT_EQ(COUNT(MESSAGES(), "Error"), 0);
    EXPECT_EQ(PIXEL_AT(0, 301), 0);
    EXPECT_EQ(PIXEL_AT(100, 302), 0);
}

TEST_F(MapFileTest, RunsThatReachTheLastColumnEndTheirRow) {
    RUNS runs;
    // Row 30: up to x = 638, then a run of length 1 on x = 639.
    runs.insert(runs.end(), {{2, 255}, {2, 255}, {2, 129}, {3, 1}});
    // Row 31: up to x = 499, then 200 pixels of which only 500..639 fit.
    runs.insert(runs.end(), {{2, 255}, {2, 245}, {9, 200}});
    // Row 32: a run of length 0 paints nothing that lasts and does not advance.
    runs.insert(runs.end(), {{10, 0}, {11, 3}, {10, 0}, {2, 255}, {2, 255}, {2, 127}});
    RUNS rest = ROWS_UP_TO(MAX_Y);
    runs.insert(runs.end(), rest.begin() + 9, rest.end());
    WRITE_FILE(runs);
    EGA_MAP();
    EXPECT_EQ(COUNT(MESSAGES(), "Error"), 0);
    EXPECT_EQ(PIXEL_AT(638, 30), 2);
    EXPECT_EQ(PIXEL_AT(639, 30), 3);
    EXPECT_EQ(PIXEL_AT(499, 31), 2);
    EXPECT_EQ(PIXEL_AT(500, 31), 9);
    EXPECT_EQ(PIXEL_AT(639, 31), 9);
    EXPECT_EQ(PIXEL_AT(0, 32), 11);
    EXPECT_EQ(PIXEL_AT(2, 32), 11);
    EXPECT_EQ(PIXEL_AT(3, 32), 2);
    EXPECT_EQ(PIXEL_AT(639, 32), 2);
    // Each following record started its row at x = 0: row 33 is whole.
    EXPECT_EQ(PIXEL_AT(0, 33), 5 + 33 % 3);
    EXPECT_EQ(PIXEL_AT(0, MAX_Y), 5 + MAX_Y % 3);
}

TEST_F(MapFileTest, AFailedReadIsToldOnceAndEndsThePicture) {
    RUNS runs = ROWS_UP_TO(MAX_Y - 1);
    runs.push_back({14, 200});  // x 0..199 of row 300; the file ends here
    WRITE_FILE(runs);
    EGA_MAP();
    EXPECT_EQ(COUNT(MESSAGES(), "Error reading from map file : 100"), 1);
    EXPECT_EQ(PIXEL_AT(199, MAX_Y), 14);
    EXPECT_EQ(PIXEL_AT(250, MAX_Y), 0) << "the last run is not repeated";

    // A file of one record: one message, not one for each run of the area.
    MACHINE_RESET();
    SCREEN_0();
    WRITE_FILE({{3, 10}});
    EGA_MAP();
    EXPECT_EQ(COUNT(MESSAGES(), "Error reading from map file : 100"), 1);
    EXPECT_EQ(PIXEL_AT(5, MIN_Y), 3);
}

TEST_F(MapFileTest, EndlessRunsOfLengthZeroStopAtOneRecordPerPixel) {
    // Twice as many records of length 0 as the area has pixels, then a run
    // that would be drawn if the decoder read that far.
    RUNS runs(2 * 640 * (MAX_Y - MIN_Y + 1), {9, 0});
    runs.push_back({12, 50});
    WRITE_FILE(runs);
    EGA_MAP();
    EXPECT_EQ(MESSAGES().find("Error"), std::string::npos);
    EXPECT_NE(PIXEL_AT(10, MIN_Y), 12);
}

TEST_F(MapFileTest, OnlyAPlainFileOfTheCurrentDirectoryIsAPicture) {
    WRITE_FILE(ROWS_UP_TO(MAX_Y));
    std::filesystem::create_directory(path("sub"));
    std::filesystem::copy_file(path("test.map"), path("sub/inner.map"));
    std::filesystem::create_directory(path("folder.map"));
    for (const char* name : {"/dev/zero", "sub/inner.map", "../test.map", "folder.map", "C:test.map"}) {
        SCOPED_TRACE(name);
        MACHINE_RESET();
        SCREEN_0();
        MAP_FILE_NAME = name;
        EGA_MAP();
        EXPECT_EQ(ERROR, 2);
        EXPECT_EQ(COUNT(MESSAGES(), "Error opening map file : 2"), 1);
        EXPECT_EQ(PIXEL_AT(0, MAX_Y), 0);
    }
}

TEST_F(MapFileTest, AFailedReadAfterARunOfLengthZeroStillEnds) {
    RUNS runs = ROWS_UP_TO(MAX_Y - 1);
    runs.push_back({6, 0});
    WRITE_FILE(runs);
    EGA_MAP();
    EXPECT_EQ(COUNT(MESSAGES(), "Error reading from map file : 100"), 1);
    EXPECT_EQ(PIXEL_AT(0, MAX_Y - 1), 5 + (MAX_Y - 1) % 3);

    // An empty file: the first read fails with nothing read at all.
    MACHINE_RESET();
    SCREEN_0();
    WRITE_FILE({});
    EGA_MAP();
    EXPECT_EQ(COUNT(MESSAGES(), "Error reading from map file : 100"), 1);
}

TEST_F(MapFileTest, AMissingFileLeavesTheMapAreaBlack) {
    MAP_FILE_NAME = "nowhere.map";
    EGA_MAP();
    EXPECT_EQ(ERROR, 2);
    EXPECT_EQ(COUNT(MESSAGES(), "Error opening map file : 2"), 1);
    for (int y = MIN_Y; y <= MAX_Y; y += 10) EXPECT_EQ(PIXEL_AT(320, y), 0);
}

TEST_F(MapFileTest, AReadOnlyMapFileStillShows) {
    WRITE_FILE(ROWS_UP_TO(MAX_Y));
    std::filesystem::permissions(path("test.map"), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    EGA_MAP();
    EXPECT_EQ(ERROR, 0);
    EXPECT_EQ(PIXEL_AT(0, MAX_Y), 5 + MAX_Y % 3);
}

TEST_F(MapFileTest, ViewWorldMapsShowsTheBarePicture) {
    // What "View world maps" does: graphics mode, then the picture alone.
    WRITE_FILE(ROWS_UP_TO(MAX_Y));
    MACHINE_RESET();
    SCREEN_0();
    EGA_MAP();
    EXPECT_EQ(GETGRAPHMODE(), EGAHI);
    EXPECT_EQ(PIXEL_AT(10, 100), 5 + 100 % 3);
    EXPECT_EQ(PIXEL_AT(10, 10), 0);  // no icon-bar frame
}

TEST(GraphicsModeTest, FailingToEnterGraphicsModeEndsTheProgram) {
    MACHINE_RESET();
    GRAPH_FAIL_NEXT_INIT(GRNOTDETECTED);
    int16_t code = -1;
    SET_HALT_HOOK([&](int16_t c) {
        code = c;
        throw c;
    });
    EXPECT_THROW(SCREEN_0(), int16_t);
    SET_HALT_HOOK(nullptr);
    EXPECT_EQ(code, 1);
    EXPECT_NE(TEXT_SNAPSHOT().find("Fatal error while entering EGA graphics mode"), std::string::npos);
}

}  // namespace
