// The built-in world, world files and the checks on the game state.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "game/world_data.h"
#include "game/world_file.h"
#include "tests/support/scratch_dir.h"

namespace {

// Builds world records in memory, writes them out as files and checks which ones load, then checks
// that a damaged game state ends the program. BYTES_OF turns a record into the bytes of a file,
// LOAD_WORLD_DETAILS reads such a file into the world tables, and CURRENT_WORLD_RECORD gathers the
// tables into a record again for comparison. The world tables, GAME, REGIONS and PLAYERS are
// globals shared by the tests, so they are set up anew before use.
std::vector<uint8_t> BYTES_OF(const MAP_DEFINITION_RECORD& w) {
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(w, bytes);
    return {bytes.begin(), bytes.end()};
}

MAP_DEFINITION_RECORD BUILT_IN_WORLD() {
    // Installing is a side effect: the world that was current before the call is gone from the
    // tables.
    INSTALL_BUILT_IN_WORLD();
    return CURRENT_WORLD_RECORD();
}

// Three regions in a row, the last one a continent of its own:
//   Westland: 1 - 2   Eastland: 3, linked to 2.
MAP_DEFINITION_RECORD SMALL_WORLD() {
    MAP_DEFINITION_RECORD w;
    w.M_WORLD_NAME = "Small World";
    w.M_MAP_FILE_NAME = "small.map";
    w.M_MAX_CONT = 2;
    w.M_MAX_REG = 3;
    // A row is an unused 0, then x and y of the seed point, then x and y of a second one; a second
    // x of 0 means there is none.
    w.M_POS[1] = {0, 10, 50, 0, 0};
    w.M_POS[2] = {0, 30, 70, 35, 75};
    w.M_POS[3] = {0, 50, 90, 0, 0};
    w.M_REG_CONTS = {0, 1, 1, 2};
    w.M_NUM_LINKS = {0, 1, 2, 1};
    // The link 2 - 3 joins two continents, so both its ends carry the edge flag.
    w.M_EDGE_CONT = {0, 0, 1, 1};
    w.M_LINKS[1] = {0, 2};
    w.M_LINKS[2] = {0, 1, 3};
    w.M_LINKS[3] = {0, 2};
    w.M_REG_NAMES[1] = "Alpha";
    w.M_REG_NAMES[2] = "Beta";
    w.M_REG_NAMES[3] = "Gamma";
    w.M_CONT_NAMES[1] = "Westland";
    w.M_CONT_NAMES[2] = "Eastland";
    w.M_CONT_VALUE = {0, 2, 1};
    w.M_CONT_SIZES = {0, 2, 1};
    return w;
}

// `regions` regions in a chain, spread evenly over `continents` continents.
MAP_DEFINITION_RECORD CHAIN_WORLD(int regions, int continents) {
    MAP_DEFINITION_RECORD w;
    w.M_WORLD_NAME = "Chain";
    w.M_MAX_REG = static_cast<int16_t>(regions);
    w.M_MAX_CONT = static_cast<int16_t>(continents);
    for (int r = 1; r <= regions; ++r) {
        // Integer division keeps the continent numbers from going back and leaves none empty as
        // long as there are no more continents than regions. With 52 and 12, regions 1 to 5 give
        // 1, region 6 gives 1 + 60 / 52 = 2 and region 52 gives 12.
        w.M_REG_CONTS[r] = static_cast<uint8_t>(1 + (r - 1) * continents / regions);
        ++w.M_CONT_SIZES[w.M_REG_CONTS[r]];
        w.M_POS[r] = {0, static_cast<uint16_t>(r * 10), 100, 0, 0};
    }
    // This needs a loop of its own, because the edge flag compares with region r + 1, whose
    // continent must already be set.
    for (int r = 1; r <= regions; ++r) {
        for (int other : {r - 1, r + 1}) {
            if (other < 1 || other > regions) continue;
            // The count goes up first, so links fill the slots from 1 and slot 0 stays unused.
            w.M_LINKS[r][++w.M_NUM_LINKS[r]] = static_cast<uint8_t>(other);
            if (w.M_REG_CONTS[other] != w.M_REG_CONTS[r]) w.M_EDGE_CONT[r] = 1;
        }
    }
    return w;
}

class WorldFile : public ::testing::Test {
protected:
    SCRATCH_DIR scratch;
    void SetUp() override { WORLD_DATA_INIT(); }
};

}  // namespace

TEST(BuiltInWorld, AfterStartUp) {
    // Emptied first, so that the defaults found afterwards must come from WORLD_DATA_INIT.
    GAME.PLAYER_ATTRIBS = {};
    WORLD_DATA_INIT();
    EXPECT_EQ(MAX_REG, 42);
    EXPECT_EQ(MAX_CONT, 6);
    EXPECT_EQ(REG_NAMES[10], "Columbia");
    EXPECT_EQ(WORLD_NAME, "World 1990");
    EXPECT_EQ(WORLD_FILE_NAME, "world90.wld");
    EXPECT_EQ(MAP_FILE_NAME, "world90.map");
    EXPECT_EQ(GAME.PLAYER_ATTRIBS, DEFAULT_PLAYER_ATTRIBS);
    const std::array<uint8_t, 5> player_8 = {0, 3, 1, 3, 4};
    EXPECT_EQ(DEFAULT_PLAYER_ATTRIBS[8], player_8);
    EXPECT_EQ(CARD_TYPE[1], "S");
    EXPECT_EQ(CARD_TYPE[2], "L");
    EXPECT_EQ(CARD_TYPE[3], "A");
}

TEST(BuiltInWorld, KeepsEveryPropertyOfAWorld) { EXPECT_TRUE(WORLD_RECORD_VALID(BUILT_IN_WORLD())); }

TEST(BuiltInWorld, RowsAsTheWorldDefinesThem) {
    INSTALL_BUILT_IN_WORLD();
    const std::array<uint16_t, 5> britain = {0, 308, 90, 298, 90};
    EXPECT_EQ(POS[15], britain);
    // Six links followed by zeros: a row has room for eight after the unused slot 0, and NUM_LINKS
    // says how many count.
    const std::array<uint8_t, 9> ukraine = {0, 16, 18, 20, 31, 37, 38, 0, 0};
    EXPECT_EQ(LINKS[17], ukraine);
    EXPECT_EQ(NUM_LINKS[17], 6);
    EXPECT_EQ(NUM_LINKS[13], 2);
    EXPECT_EQ(REG_NAMES[9], "Central America");
    EXPECT_EQ(REG_NAMES[42], "Mongolia");
    EXPECT_EQ(CONT_NAMES[5], "Australasia");
    const CONT_BYTE_ARRAY values = {0, 5, 3, 6, 4, 2, 9};
    EXPECT_EQ(CONT_VALUE, values);
    const CONT_BYTE_ARRAY sizes = {0, 9, 4, 7, 6, 4, 12};
    EXPECT_EQ(CONT_SIZES, sizes);
}

TEST(BuiltInWorld, SlotsPastTheWorldAreEmpty) {
    INSTALL_BUILT_IN_WORLD();
    for (int r = C_MAX_REG + 1; r <= ABS_MAX_REG; ++r) {
        EXPECT_EQ(POS[r], POSITION_ARRAY::value_type{}) << r;
        EXPECT_EQ(REG_CONTS[r] + NUM_LINKS[r] + EDGE_CONT[r], 0) << r;
        EXPECT_EQ(LINKS[r], REG_LINKS_ARRAY::value_type{}) << r;
        EXPECT_TRUE(REG_NAMES[r].empty()) << r;
    }
    for (int c = C_MAX_CONT + 1; c <= ABS_MAX_CONT; ++c) {
        EXPECT_TRUE(CONT_NAMES[c].empty()) << c;
        EXPECT_EQ(CONT_VALUE[c] + CONT_SIZES[c], 0) << c;
    }
}

TEST_F(WorldFile, BuiltFileLoadsBackAsTheBuiltInWorld) {
    const std::filesystem::path built = std::filesystem::path(VELMORIA_RUN_DIR) / "world90.wld";
    ASSERT_EQ(std::filesystem::file_size(built), WORLD_RECORD_SIZE);
    std::filesystem::copy_file(built, "world90.wld");
    // Another world goes in first, so that the tables do not already hold the built-in one when
    // its file is read.
    WRITE_BYTES("small.wld", BYTES_OF(SMALL_WORLD()));
    ASSERT_TRUE(LOAD_WORLD_DETAILS("small.wld"));

    ASSERT_TRUE(LOAD_WORLD_DETAILS("world90.wld"));
    EXPECT_EQ(CURRENT_WORLD_RECORD(), BUILT_IN_WORLD());
}

TEST_F(WorldFile, ExactRecordLoadsAndKeepsTheWorldFileName) {
    WRITE_BYTES("small.wld", BYTES_OF(SMALL_WORLD()));
    ASSERT_TRUE(LOAD_WORLD_DETAILS("small.wld"));
    EXPECT_EQ(CURRENT_WORLD_RECORD(), SMALL_WORLD());
    // The record carries a world name and a map file name but not the name of its own file, so a
    // load leaves WORLD_FILE_NAME as it was.
    EXPECT_EQ(WORLD_FILE_NAME, "world90.wld");
}

TEST_F(WorldFile, OneByteShortFailsAndKeepsTheWorld) {
    std::vector<uint8_t> bytes = BYTES_OF(SMALL_WORLD());
    bytes.pop_back();
    WRITE_BYTES("short.wld", bytes);
    EXPECT_FALSE(LOAD_WORLD_DETAILS("short.wld"));
    EXPECT_EQ(CURRENT_WORLD_RECORD(), BUILT_IN_WORLD());
}

TEST_F(WorldFile, LongerFileLoadsFromItsFirstRecord) {
    std::vector<uint8_t> bytes = BYTES_OF(SMALL_WORLD());
    bytes.insert(bytes.end(), 300, 0xFF);
    WRITE_BYTES("long.wld", bytes);
    ASSERT_TRUE(LOAD_WORLD_DETAILS("long.wld"));
    EXPECT_EQ(CURRENT_WORLD_RECORD(), SMALL_WORLD());
}

TEST_F(WorldFile, FillerAfterTheNamesIsIgnored) {
    std::vector<uint8_t> bytes = BYTES_OF(SMALL_WORLD());
    // A name is stored as a length byte followed by a fixed room for its characters. The filler
    // starts after the last used character: for Beta, of length 4, it covers bytes 5 to 15.
    auto fill = [&](std::size_t field, std::size_t capacity) {
        for (std::size_t i = 1 + bytes[field]; i <= capacity; ++i) bytes[field + i] = 0xAA;
    };
    fill(0, 255);
    fill(256, 255);
    // Slots are filled whether used or not. Region names take 16 bytes each from 1504, so 52 of
    // them end at 2336, where the 14-byte continent names begin.
    for (int r = 1; r <= ABS_MAX_REG; ++r) fill(1504 + 16 * (r - 1), 15);
    for (int c = 1; c <= ABS_MAX_CONT; ++c) fill(2336 + 14 * (c - 1), 13);
    WRITE_BYTES("filler.wld", bytes);
    ASSERT_TRUE(LOAD_WORLD_DETAILS("filler.wld"));
    EXPECT_EQ(CURRENT_WORLD_RECORD(), SMALL_WORLD());
    EXPECT_EQ(REG_NAMES[2], "Beta");
}

TEST_F(WorldFile, MissingFileIsCreatedEmptyAndFails) {
    EXPECT_FALSE(LOAD_WORLD_DETAILS("absent.wld"));
    ASSERT_TRUE(std::filesystem::exists("absent.wld"));
    EXPECT_EQ(std::filesystem::file_size("absent.wld"), 0u);
    EXPECT_EQ(CURRENT_WORLD_RECORD(), BUILT_IN_WORLD());
}

TEST_F(WorldFile, WorldsAtTheLimitsLoad) {
    // The least of both, the most of both, one region per continent, and one continent holding all
    // 52 regions. The first pair spells out the type that the bare braces after it take.
    for (const auto& [regions, continents] : {std::pair{1, 1}, {52, 12}, {12, 12}, {52, 1}}) {
        SCOPED_TRACE(std::to_string(regions) + " regions, " + std::to_string(continents) + " continents");
        const MAP_DEFINITION_RECORD w = CHAIN_WORLD(regions, continents);
        WRITE_BYTES("chain.wld", BYTES_OF(w));
        ASSERT_TRUE(LOAD_WORLD_DETAILS("chain.wld"));
        EXPECT_EQ(CURRENT_WORLD_RECORD(), w);
    }
}

TEST_F(WorldFile, SeedPointsOnTheEdgesOfTheMapAreaLoad) {
    MAP_DEFINITION_RECORD w = SMALL_WORLD();
    // The area runs from x 0 to 639 and from y 30 to 300, limits included. A first point at x 0 is
    // an ordinary point, unlike a second one.
    w.M_POS[1] = {0, 0, 30, 639, 300};
    w.M_POS[2] = {0, 639, 300, 0, 0};
    w.M_POS[3] = {0, 0, 300, 0, 30};  // x 0 marks no second area
    WRITE_BYTES("edges.wld", BYTES_OF(w));
    ASSERT_TRUE(LOAD_WORLD_DETAILS("edges.wld"));
    EXPECT_EQ(CURRENT_WORLD_RECORD(), w);
}

TEST_F(WorldFile, BrokenWorldsAreRefusedAndTheWorldStays) {
    struct BREAK {
        const char* WHAT;
        std::function<void(MAP_DEFINITION_RECORD&)> APPLY;
    };
    const BREAK breaks[] = {
        {"no regions", [](auto& w) { w.M_MAX_REG = 0; }},
        {"53 regions", [](auto& w) { w.M_MAX_REG = 53; }},
        {"negative region count", [](auto& w) { w.M_MAX_REG = -1; }},
        {"no continents", [](auto& w) { w.M_MAX_CONT = 0; }},
        {"13 continents", [](auto& w) { w.M_MAX_CONT = 13; }},
        {"region in continent 0", [](auto& w) { w.M_REG_CONTS[1] = 0; }},
        {"region in a continent past the count",
         [](auto& w) {
             // The sizes follow the region to continent 3, so they still agree with M_REG_CONTS.
             w.M_REG_CONTS[3] = 3;
             w.M_CONT_SIZES[2] = 0;
             w.M_CONT_SIZES[3] = 1;
         }},
        {"numbering goes back a continent",
         [](auto& w) {
             // Same sizes and edge flags, only the order is wrong.
             w.M_REG_CONTS = {0, 2, 1, 1};
             w.M_EDGE_CONT = {0, 1, 1, 0};
         }},
        {"continent size does not match", [](auto& w) { w.M_CONT_SIZES[1] = 3; }},
        {"empty continent",
         [](auto& w) {
             w.M_MAX_CONT = 3;
             w.M_CONT_NAMES[3] = "Nowhere";
         }},
        {"link one way only",
         [](auto& w) {
             // The new link 1 - 3 crosses continents, so the edge flag is set to match; region 3
             // still lists only region 2.
             w.M_NUM_LINKS[1] = 2;
             w.M_LINKS[1][2] = 3;
             w.M_EDGE_CONT[1] = 1;
         }},
        {"link to region 0", [](auto& w) { w.M_NUM_LINKS[1] = 2; }},
        {"link past the last region",
         [](auto& w) {
             // Region 4 is one past this world's last region but still fits the tables, so their
             // size alone does not rule it out.
             w.M_NUM_LINKS[3] = 2;
             w.M_LINKS[3][2] = 4;
         }},
        {"nine links", [](auto& w) { w.M_NUM_LINKS[2] = 9; }},
        {"edge flag without a crossing link", [](auto& w) { w.M_EDGE_CONT[1] = 1; }},
        {"crossing link without an edge flag", [](auto& w) { w.M_EDGE_CONT[3] = 0; }},
        {"edge flag other than 0 or 1", [](auto& w) { w.M_EDGE_CONT[2] = 2; }},
        {"link listed twice",
         [](auto& w) {
             w.M_NUM_LINKS[1] = 2;
             w.M_LINKS[1][2] = 2;
         }},
        {"link listed twice on both sides",
         [](auto& w) {
             // Each list now names the other region twice, so the links agree in both directions
             // and comparing the two sides would not show the repeat.
             w.M_NUM_LINKS[1] = 2;
             w.M_LINKS[1][2] = 2;
             w.M_NUM_LINKS[2] = 3;
             w.M_LINKS[2][3] = 1;
         }},
        {"seed point far to the right", [](auto& w) { w.M_POS[1][1] = 32767; }},
        {"seed point just right of the map", [](auto& w) { w.M_POS[1][1] = 640; }},
        {"seed point above the map area", [](auto& w) { w.M_POS[1][2] = 29; }},
        {"seed point below the map area", [](auto& w) { w.M_POS[3][2] = 301; }},
        {"second point outside", [](auto& w) { w.M_POS[2][4] = 65535; }},
        {"second point of x 0 with a y off the map", [](auto& w) { w.M_POS[1][4] = 400; }},
        {"carriage return in a region name", [](auto& w) { w.M_REG_NAMES[2] = "Be\rta"; }},
        {"line feed in the world name", [](auto& w) { w.M_WORLD_NAME = "Small\nWorld"; }},
        {"backspace in a continent name", [](auto& w) { w.M_CONT_NAMES[1] = "West\bland"; }},
        {"bell in a region name", [](auto& w) { w.M_REG_NAMES[3] = "\aGamma"; }},
        {"escape in the world name", [](auto& w) { w.M_WORLD_NAME = "\x1b[2J"; }},
    };
    // The unbroken world has to pass, or a refusal below would say nothing about the break.
    ASSERT_TRUE(WORLD_RECORD_VALID(SMALL_WORLD()));
    for (const BREAK& b : breaks) {
        SCOPED_TRACE(b.WHAT);
        MAP_DEFINITION_RECORD w = SMALL_WORLD();
        b.APPLY(w);
        EXPECT_FALSE(WORLD_RECORD_VALID(w));
        WRITE_BYTES("broken.wld", BYTES_OF(w));
        EXPECT_FALSE(LOAD_WORLD_DETAILS("broken.wld"));
        EXPECT_EQ(CURRENT_WORLD_RECORD(), BUILT_IN_WORLD());
    }
}

// --- The checks on the game state
namespace {

class GameInvariants : public ::testing::Test {
protected:
    void SetUp() override {
        WORLD_DATA_INIT();
        GAME = GAME_DATA_REC{};
        GAME.NUM_PLAYERS = 2;
        REGIONS = REG_REC_ARRAY{};
        PLAYERS = PLAYER_REC_ARRAY{};
        REGIONS[1] = {5, 1};
        // 999 is the most armies a region may hold; 1000 is one of the breaks below.
        REGIONS[2] = {999, 2};
        REGIONS[42] = {3, 1};
        // Player totals are written by hand and must match REGIONS: regions 1 and 42 give player 1
        // two regions and 5 + 3 = 8 armies.
        PLAYERS[1].REGS = 2;
        PLAYERS[1].ARMIES = 8;
        PLAYERS[2].REGS = 1;
        PLAYERS[2].ARMIES = 999;
        // Comes last, since the region sets and the armies per continent are counted from the
        // REGIONS written above.
        RECOUNT_HOLDINGS();
    }
};

}  // namespace

// Returning is the pass: a broken state would end the program inside the call, as the next test
// shows.
TEST_F(GameInvariants, ConsistentStatePasses) { CHECK_GAME_INVARIANTS("set-up"); }

TEST_F(GameInvariants, EachBreakEndsTheProgramNamingIt) {
    struct BREAK {
        std::function<void()> APPLY;
        const char* MESSAGE;
        bool SETS = false;  // a break of the region sets, which their own check finds
    };
    const BREAK breaks[] = {
        {[] { REGIONS[2].ARMIES = 1000; }, "region 2 holds 1000 armies"},
        {[] { REGIONS[1].PLAYER = 0; }, "region 1 has 5 armies and owner 0"},
        {[] { REGIONS[3].PLAYER = 2; }, "region 3 has 0 armies and owner 2"},
        {[] { REGIONS[42].PLAYER = 3; }, "region 42 is owned by player 3 of 2"},
        {[] { PLAYERS[1].REGS = 3; }, "player 1 counts 3 regions but owns 2"},
        {[] { PLAYERS[2].ARMIES = 998; }, "player 2 counts 998 armies but holds 999"},
        // REGIONS written, PLAYERS kept in step, but the region sets not counted afresh.
        {[] {
             // Region 3 goes from nobody to player 2, whose totals follow: 2 regions and 999 + 4 =
             // 1003 armies. The sets are now out of date, and the one reported is player 0's,
             // which should have lost region 3.
             REGIONS[3] = {4, 2};
             PLAYERS[2].REGS = 2;
             PLAYERS[2].ARMIES = 1003;
         },
         "the set of player 0's regions is not the one REGIONS gives", true},
        {[] {
             // No owner changes, so the region sets still fit. Player 1's total follows to 6 + 3 =
             // 9, but the sum for the continent still counts the old 5.
             REGIONS[1].ARMIES = 6;
             PLAYERS[1].ARMIES = 9;
         },
         "the armies per continent are not those REGIONS gives", true},
        {[] { LINKS[1][1] = 3; }, "the world's region sets are not those of its tables", true},
    };
    for (const BREAK& b : breaks) {
        SCOPED_TRACE(b.MESSAGE);
        // The breaks are applied in the test's own process and would otherwise pile up from case
        // to case.
        SetUp();
        b.APPLY();
        // EXPECT_EXIT runs its statement in a child process, so the test itself survives the exit.
        // The expected text is matched as a regular expression, so special characters in a new
        // MESSAGE need escaping.
        if (b.SETS)
            EXPECT_EXIT(CHECK_HOLDINGS("GAME_TURN"), ::testing::ExitedWithCode(INVARIANT_ERROR),
                        std::string("game state broken before GAME_TURN: ") + b.MESSAGE);
        else
            EXPECT_EXIT(CHECK_GAME_INVARIANTS("ATTACK"), ::testing::ExitedWithCode(INVARIANT_ERROR),
                        std::string("game state broken after ATTACK: ") + b.MESSAGE);
    }
}
