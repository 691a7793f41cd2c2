// Saved games: the byte layout against a fixture built by offsets, the round
// trip, saves over existing files, failed saves, and damaged files that a load
// must refuse without touching the game.
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "console/file_utils.h"
#include "game/computer_player.h"
#include "game/game_file.h"
#include "game/world_file.h"
#include "platform/libraries/dos.h"
#include "platform/libraries/system.h"
#include "platform/machine/machine.h"
#include "tests/support/game_state.h"

namespace {

// Keeps only the low eight bits, so -1 is stored as 255. The index is unchecked, so the vector
// must already reach past the offset.
void PUT8(std::vector<uint8_t>& b, std::size_t at, int v) { b[at] = static_cast<uint8_t>(v); }
// Low byte first, whatever the byte order of the host: 0x1234 becomes 34 12, and -2 becomes FE FF
// in two's complement.
void PUT16(std::vector<uint8_t>& b, std::size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// Two 16-bit halves, the low one first, so 0x01020304 is stored as 04 03 02 01. The upper half is
// shifted as unsigned, which keeps the shift independent of the sign.
void PUT32(std::vector<uint8_t>& b, std::size_t at, int32_t v) {
    PUT16(b, at, static_cast<int16_t>(v & 0xFFFF));
    PUT16(b, at + 2, static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF));
}
// The cast back to int16_t restores the sign: FF FF reads as -1 and not as 65535.
int GET16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }
// The top byte is widened to unsigned before its shift, because a byte of 0x80 or more moved up 24
// places would not fit a signed int.
int32_t GET32(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}
// A length byte followed by up to 12 characters. The 13 bytes are cleared first, so that a shorter
// name leaves nothing of the longer one it replaces. A name of more than 12 characters would run
// into the player count at offset 13.
void PUT_NAME(std::vector<uint8_t>& b, const std::string& name) {
    for (std::size_t i = 0; i < 13; ++i) b[i] = 0;
    b[0] = static_cast<uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) b[1 + i] = static_cast<uint8_t>(name[i]);
}

// Starts of the two record tables. Regions take 4 bytes in each of 52 slots, 93 + 208 = 301, where
// the next table begins; players take 15 bytes in each of 10 slots, 705 + 150 = 855, where the
// current player lies.
constexpr std::size_t REGION_AT = 93, PLAYER_AT = 705;
// Gives regions 1 to 42 distinct counts from 24 to 967, under the 1000 that a load refuses. From
// region 12 on (277) the count needs both bytes, so a lost high byte shows.
int REGION_ARMIES(int r) { return 1 + (r * 23) % 999; }

// A ten-player game with a different value in every field the record holds.
void GIVEN_STATE() {
    // The values here must agree with GIVEN_BYTES, which states them a second time, and must stay
    // within what a load accepts, since other tests load this game.
    WORLD_FILE_NAME = "world90.wld";
    GAME.NUM_PLAYERS = 10;
    // Two different bytes here and a negative value on the next line show up swapped bytes and a
    // lost sign.
    GAME.INTEL_OFF = 0x1234;
    GAME.INTEL_DEF = -2;
    GAME.SIMULATION_MODE = 0;
    GAME.RETREAT_ALLOWED = 1;
    GAME.END_CONDITION = 30;
    GAME.LEVEL = 3;
    GAME.TURN = 517;
    // The attributes stay within 1 to 4, as a load refuses 0 and 5. Player 1 gets 3, 4, 1, 2 and
    // player 2 gets 4, 1, 2, 3, so neighbouring records differ.
    for (int p = 1; p <= 10; ++p)
        for (int a = 1; a <= 4; ++a) GAME.PLAYER_ATTRIBS[p][a] = static_cast<uint8_t>((p + a) % 4 + 1);
    GAME.MEGAPOWER = 7;
    GAME.MEGA_COUNT = 4;
    GAME.NUM_MOVE_ARMIES = 99;
    GAME.HUMAN_PLAYER = 4;
    GAME.PREV_HUMAN = 4;
    for (int i = 0; i < 16; ++i) GAME.SPARE[i] = static_cast<uint8_t>(0xA0 + i);
    // Both tables are emptied before the regions are dealt out in turn: region 1 to player 1,
    // region 10 to player 10, region 11 to player 1 again. Players 1 and 2 end with five regions
    // and the others with four.
    REGIONS = REG_REC_ARRAY{};
    PLAYERS = PLAYER_REC_ARRAY{};
    for (int16_t r = 1; r <= 42; ++r)
        SET_REGION(r, static_cast<int16_t>((r - 1) % 10 + 1), static_cast<int16_t>(REGION_ARMIES(r)));
    // Runs over all 52 slots of the record and not just the 42 regions of this world.
    for (int r = 1; r <= 52; ++r) REG_DANGER[r] = static_cast<int16_t>(r % 16);
    for (int c = 1; c <= 12; ++c) {
        // Owners 0 to 10, where 0 is nobody: continent 11 gets 0 and continent 12 gets 1. Owner 11
        // would be refused.
        CONTS[c] = static_cast<uint8_t>(c % 11);
        AVERAGE_CONTS[c] = static_cast<int16_t>(100 + c);
        TOTAL_CONTS[c] = static_cast<int16_t>(-300 - c);
        // Continent and player can both be read from the value, 101 for the first and 1210 for the
        // last, so a table written with its two indexes exchanged would not match.
        for (int p = 1; p <= 10; ++p) PROFILE_CONTS[c][p] = static_cast<int16_t>(c * 100 + p);
    }
    for (int p = 1; p <= 10; ++p) {
        PLAYERS[p].NEXT_REG = static_cast<uint8_t>(p + 30);
        // Gives 0 to 6, all accepted on the built-in world. On a world with fewer continents these
        // values make the load fail, which the tests with oneland.wld depend on.
        PLAYERS[p].NEXT_CONT = static_cast<uint8_t>(p % 7);
        PLAYERS[p].CURRENT_ENEMY = static_cast<uint8_t>(11 - p);
        // Odd players get a negative value and even ones a value above 255, so both the sign and
        // the high byte of the field are exercised.
        PLAYERS[p].REVENGE_MODE = static_cast<int16_t>(p % 2 ? -p : 300 + p);
        // The leading 0 has no byte in the file; the four after it are stored. A hand here is at
        // most four cards (player 5 has 1 + 2 + 1), below the six that are refused, and the last
        // kind must stay 0.
        PLAYERS[p].CARD_ARRAY = {0, static_cast<uint8_t>(p % 2), static_cast<uint8_t>(p % 3), 1, 0};
    }
    CURR_PLAYER = 6;
    PLAYER_ATTACK = true;
    // Set to true on purpose: the expected byte at 858 is 0, so a save that copied the flag would
    // be caught.
    CARD_GIVEN = true;
    DEL_FACTOR = 250;
    WAITS = true;
}

// The bytes of GIVEN_STATE, placed by the offsets of the file format.
std::vector<uint8_t> GIVEN_BYTES() {
    // The last byte written below is at 861; the 130 bytes from 862 to the end of the record are
    // expected to be zero.
    std::vector<uint8_t> b(992, 0);
    PUT_NAME(b, "world90.wld");
    PUT16(b, 13, 10);
    PUT16(b, 15, 0x1234);
    PUT16(b, 17, -2);
    PUT8(b, 19, 0);
    PUT8(b, 20, 1);
    PUT16(b, 21, 30);
    PUT16(b, 23, 3);
    PUT16(b, 25, 517);
    for (int p = 1; p <= 10; ++p)
        for (int a = 1; a <= 4; ++a) PUT8(b, 27 + 4 * (p - 1) + (a - 1), (p + a) % 4 + 1);
    PUT16(b, 67, 7);
    PUT16(b, 69, 4);
    PUT16(b, 71, 99);
    PUT16(b, 73, 4);
    PUT16(b, 75, 4);
    for (int i = 0; i < 16; ++i) PUT8(b, 77 + i, 0xA0 + i);
    // Totals are added up here from the same deal of regions and not read from PLAYERS, so they
    // check the game's own counts. Player 1 holds regions 1, 11, 21, 31 and 41 with 24 + 254 + 484
    // + 714 + 944 = 2420 armies.
    std::array<int32_t, 11> armies{};
    std::array<int, 11> regs{};
    for (int r = 1; r <= 42; ++r) {
        const int p = (r - 1) % 10 + 1;
        // Armies come before the owner in a region record. Region 42 lies at 93 + 164 = 257; slots
        // 43 to 52 stay zero, without owner or armies.
        PUT16(b, REGION_AT + 4 * (r - 1), REGION_ARMIES(r));
        PUT16(b, REGION_AT + 4 * (r - 1) + 2, p);
        armies[p] += REGION_ARMIES(r);
        regs[p]++;
    }
    for (int r = 1; r <= 52; ++r) PUT16(b, 301 + 2 * (r - 1), r % 16);
    for (int c = 1; c <= 12; ++c) {
        PUT8(b, 405 + (c - 1), c % 11);
        PUT16(b, 417 + 2 * (c - 1), 100 + c);
        PUT16(b, 441 + 2 * (c - 1), -300 - c);
        // Twenty bytes per continent, two per player. The last entry, continent 12 and player 10,
        // is at 465 + 220 + 18 = 703, so the table ends just before PLAYER_AT.
        for (int p = 1; p <= 10; ++p) PUT16(b, 465 + 20 * (c - 1) + 2 * (p - 1), c * 100 + p);
    }
    for (int p = 1; p <= 10; ++p) {
        // Records of 15 bytes without padding, so the 16-bit field at +9 follows three single
        // bytes directly. Player 10 starts at 840.
        const std::size_t at = PLAYER_AT + 15 * (p - 1);
        PUT32(b, at, armies[p]);
        PUT16(b, at + 4, regs[p]);
        PUT8(b, at + 6, p + 30);
        PUT8(b, at + 7, p % 7);
        PUT8(b, at + 8, 11 - p);
        PUT16(b, at + 9, p % 2 ? -p : 300 + p);
        PUT8(b, at + 11, p % 2);
        PUT8(b, at + 12, p % 3);
        PUT8(b, at + 13, 1);
        PUT8(b, at + 14, 0);
    }
    PUT16(b, 855, 6);
    PUT8(b, 857, 1);
    PUT8(b, 858, 0);  // the card flag is never saved
    PUT16(b, 859, 250);
    PUT8(b, 861, 1);
    return b;
}

// Moves region r to player p with `armies`, keeping the players' counts in the
// bytes in step, so that only the rule a case is about is broken.
void MOVE_REGION(std::vector<uint8_t>& b, int r, int p, int armies) {
    const std::size_t at = REGION_AT + 4 * (r - 1);
    auto count = [&](int owner, int a, int sign) {
        // Owner 0 and the deliberately wrong owner 11 have no player record; adjusting one would
        // overwrite bytes that belong to other fields.
        if (owner < 1 || owner > 10) return;
        const std::size_t pl = PLAYER_AT + 15 * (owner - 1);
        PUT32(b, pl, GET32(b, pl) + sign * a);
        PUT16(b, pl + 4, GET16(b, pl + 4) + sign);
    };
    // The old holder is debited before the region is overwritten, since its owner and armies are
    // read from those bytes. Giving region 1 to player 1 with 1000 armies takes the total from
    // 2420 to 2396 and then to 3396, and the region count from 5 to 4 and back to 5.
    count(GET16(b, at + 2), GET16(b, at), -1);
    PUT16(b, at, armies);
    PUT16(b, at + 2, p);
    count(p, armies, +1);
}

// Everything a load may change, as bytes, to see that a refused load changed nothing.
struct GAME_PICTURE {
    SAVE_BYTES SAVE;
    // Held apart from SAVE because the encoded record has 0 for this flag whatever its value, so a
    // change to it would not show in the bytes.
    bool CARD;
    // This and the two members after it lie outside the save record: the loaded world and the game
    // history, which a refused load must not disturb either.
    int16_t MAX_REGIONS;
    std::string WORLD;
    GAME_HISTORY_ARRAY HISTORY;
    bool operator==(const GAME_PICTURE&) const = default;
};
GAME_PICTURE PICTURE() {
    GAME_PICTURE g{};
    ENCODE_SAVE_RECORD(CURRENT_SAVE_RECORD(), g.SAVE);
    g.CARD = CARD_GIVEN;
    g.MAX_REGIONS = MAX_REG;
    g.WORLD = WORLD_NAME.str();
    g.HISTORY = GAME_HISTORY;
    return g;
}

// The built-in world with region 42 taken out.
MAP_DEFINITION_RECORD WORLD_OF_41() {
    // Starts from the world now in the globals, so the built-in one must be loaded when this is
    // called.
    MAP_DEFINITION_RECORD w = CURRENT_WORLD_RECORD();
    w.M_MAX_REG = 41;
    // Region 42 belongs to continent 6, whose size has to drop with it for the world to remain
    // valid.
    w.M_CONT_SIZES[6]--;
    for (int r = 1; r <= 41; ++r) {
        // The links that stay are packed from slot 1 without gaps: a list of 40, 42, 41 would
        // become 40, 41 with a count of 2. Replacing the whole row also clears the slot left over
        // at the end.
        ARRAY_1<uint8_t, 8> kept{};
        int n = 0;
        for (int l = 1; l <= w.M_NUM_LINKS[r]; ++l)
            if (w.M_LINKS[r][l] != 42) kept[++n] = w.M_LINKS[r][l];
        w.M_LINKS[r] = kept;
        w.M_NUM_LINKS[r] = static_cast<uint8_t>(n);
    }
    w.M_REG_CONTS[42] = 0;
    w.M_NUM_LINKS[42] = 0;
    w.M_LINKS[42] = {};
    w.M_REG_NAMES[42] = "";
    w.M_POS[42] = {};
    return w;
}

// The built-in world's regions and links as one continent.
MAP_DEFINITION_RECORD WORLD_OF_ONE_CONTINENT() {
    MAP_DEFINITION_RECORD w = CURRENT_WORLD_RECORD();
    w.M_WORLD_NAME = "One Land";
    w.M_MAX_CONT = 1;
    // Cleared before the single entry is set, so that no size or value of the former continents
    // remains behind M_MAX_CONT.
    w.M_CONT_SIZES = {};
    w.M_CONT_SIZES[1] = 42;
    w.M_CONT_VALUE = {};
    w.M_CONT_VALUE[1] = 10;
    for (int r = 1; r <= 42; ++r) {
        w.M_REG_CONTS[r] = 1;
        // With one continent no region borders on another one.
        w.M_EDGE_CONT[r] = 0;
    }
    return w;
}

// Insists on a valid world, so that a save naming it is refused for the fault under test and not
// for a bad world. The assertion leaves only this helper, not the calling test; a world meant to
// be invalid has to go through WRITE_BYTES.
void WRITE_WORLD(const std::string& name, const MAP_DEFINITION_RECORD& w) {
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(w, bytes);
    ASSERT_TRUE(WORLD_RECORD_VALID(w)) << name;
    WRITE_BYTES(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool EXISTS(const std::string& name) { return std::filesystem::exists(name); }

bool TEMPORARY_FILES_LEFT() {
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().extension().string().starts_with(".$")) return true;
    return false;
}

// Every entry of the current folder: its bytes (none for a folder) and its permissions.
struct ENTRY {
    std::vector<uint8_t> BYTES;
    std::filesystem::perms PERMS;
    bool operator==(const ENTRY&) const = default;
};
std::map<std::string, ENTRY> FOLDER() {
    std::map<std::string, ENTRY> entries;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        entries[name] = {e.is_regular_file() ? READ_BYTES(name) : std::vector<uint8_t>{}, e.status().permissions()};
    }
    return entries;
}

// The temporary names of a save as GAME1.SAV, in the order they are tried.
std::vector<std::string> TEMPORARY_NAMES() {
    std::vector<std::string> names = {"GAME1.$$$"};
    for (int n = 1; n <= 99; ++n) names.push_back((n < 10 ? "GAME1.$0" : "GAME1.$") + std::to_string(n));
    return names;
}

// A fresh machine, the built-in world written as world90.wld in a scratch
// directory, and an empty three-player game that each test fills in.
class GameFileTest : public ::testing::Test {
protected:
    // A member of the fixture, so it exists before SetUp runs and goes only after TearDown.
    SCRATCH_DIR scratch;

    void SetUp() override {
        MACHINE_RESET();
        SET_RANDOM_HOOK({});
        WORLD_DATA_INIT();
        GAME_HISTORY = GAME_HISTORY_ARRAY{};
        REGIONS = REG_REC_ARRAY{};
        PLAYERS = PLAYER_REC_ARRAY{};
        CONTS = CONT_BYTE_ARRAY{};
        REG_DANGER = REG_INTEGER_ARRAY{};
        GAME = GAME_DATA_REC{};
        GAME.NUM_PLAYERS = 3;
        GAME.HUMAN_PLAYER = 1;
        GAME.PREV_HUMAN = 1;
        GAME.END_CONDITION = 42;
        GAME.LEVEL = 1;
        GAME.TURN = 1;
        GAME.NUM_MOVE_ARMIES = 5;
        CURR_PLAYER = 1;
        PLAYER_ATTACK = false;
        CARD_GIVEN = false;
        DEL_FACTOR = 0;
        WAITS = false;
        QUIT = false;
        CHALLENGERS = 0;
        WRITE_CURRENT_WORLD("world90.wld");
    }
    void TearDown() override {
        SET_RANDOM_HOOK({});
        CHALLENGERS = 0;
    }
};

}  // namespace

TEST_F(GameFileTest, EveryFieldLiesAtItsOffset) {
    GIVEN_STATE();
    // A long total shows all four bytes of the player's army field.
    PLAYERS[10].ARMIES = 0x01020304;
    SAVE_BYTES bytes;
    ENCODE_SAVE_RECORD(CURRENT_SAVE_RECORD(), bytes);
    std::vector<uint8_t> expected = GIVEN_BYTES();
    // Player 10's record is at 840, where the bytes 04 03 02 01 are expected. The real totals, at
    // most 2535, would leave the upper two bytes zero and untested.
    PUT32(expected, PLAYER_AT + 15 * 9, 0x01020304);
    // Compared byte by byte and stopped at the first difference, so that the message names the
    // offset of the field that moved.
    for (std::size_t i = 0; i < 992; ++i) ASSERT_EQ(bytes[i], expected[i]) << "offset " << i;

    SAVE_DATA_REC back{};
    ASSERT_TRUE(DECODE_SAVE_RECORD(bytes, back));
    EXPECT_EQ(back.GAME, GAME);
    EXPECT_EQ(back.REGIONS, REGIONS);
    EXPECT_EQ(back.PLAYERS, PLAYERS);
    EXPECT_EQ(back.PROFILE_CONTS, PROFILE_CONTS);
    EXPECT_EQ(back.WORLD_FILE_NAME, "world90.wld");
}

TEST_F(GameFileTest, SaveThenLoadGivesTheGameBack) {
    GIVEN_STATE();
    // Taken before the save, while the globals still hold the game; SetUp wipes them before the
    // load.
    const GAME_PICTURE saved = PICTURE();
    ASSERT_TRUE(SAVE_GAME("ROUND.SAV"));
    EXPECT_EQ(READ_BYTES("ROUND.SAV"), GIVEN_BYTES());
    EXPECT_FALSE(TEMPORARY_FILES_LEFT());

    // Another game in the globals, then the load.
    SetUp();
    // The opposite of what the file holds, so that the false seen after the load must come from
    // the load.
    CARD_GIVEN = true;
    GAME_HISTORY[0].TURN_NUM = 1;
    GAME_HISTORY[1].TURN_NUM = 3;
    ASSERT_TRUE(LOAD_GAME("round.sav"));  // found whatever the case
    GAME_PICTURE loaded = PICTURE();
    // Only the encoded bytes are compared. The whole pictures differ, as the flag was true in the
    // game when saved and is false once loaded.
    EXPECT_EQ(loaded.SAVE, saved.SAVE);
    EXPECT_EQ(CURR_PLAYER, 6);
    EXPECT_TRUE(PLAYER_ATTACK);
    EXPECT_TRUE(WAITS);
    EXPECT_EQ(DEL_FACTOR, 250);
    // The card flag was saved as false.
    EXPECT_FALSE(CARD_GIVEN);
}

TEST_F(GameFileTest, SavingTwiceUnderOneNameKeepsTheSecond) {
    GIVEN_STATE();
    ASSERT_TRUE(SAVE_GAME("TWICE.SAV"));
    GAME.TURN = 600;
    CURR_PLAYER = 2;
    ASSERT_TRUE(SAVE_GAME("TWICE.SAV"));
    const std::vector<uint8_t> bytes = READ_BYTES("TWICE.SAV");
    // Still one record long: the second save replaces the first and is not added after it.
    ASSERT_EQ(bytes.size(), 992u);
    EXPECT_EQ(GET16(bytes, 25), 600);
    EXPECT_EQ(GET16(bytes, 855), 2);
}

TEST_F(GameFileTest, ALongerFileKeepsItsTailAndAShorterOneGrows) {
    // The pattern repeats only after 256 bytes, so a tail shifted by a few bytes or overwritten
    // would not match. Its first byte, at 992, is 35.
    std::vector<uint8_t> longer(992 + 1500);
    for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<uint8_t>(i * 7 + 3);
    WRITE_BYTES("LONG.SAV", longer);
    WRITE_BYTES("SHORT.SAV", std::vector<uint8_t>(300, 0xEE));
    GIVEN_STATE();
    ASSERT_TRUE(SAVE_GAME("LONG.SAV"));
    ASSERT_TRUE(SAVE_GAME("SHORT.SAV"));

    const std::vector<uint8_t> bytes = READ_BYTES("LONG.SAV");
    ASSERT_EQ(bytes.size(), longer.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 992), GIVEN_BYTES());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 992, bytes.end()),
              std::vector<uint8_t>(longer.begin() + 992, longer.end()));
    EXPECT_EQ(READ_BYTES("SHORT.SAV"), GIVEN_BYTES());
    // The tail is not part of the game: the file loads.
    EXPECT_TRUE(LOAD_GAME("LONG.SAV"));
}

// A game with a challenger carries its block after the record; the block gives
// way to the next save's, goes with a save without one, and is believed only
// for the record it was written with.
TEST_F(GameFileTest, TheChallengersTravelInABlockAfterTheRecord) {
    GIVEN_STATE();
    CHALLENGERS = 1U << 3 | 1U << 10;
    ASSERT_TRUE(SAVE_GAME("CHAL.SAV"));
    std::vector<uint8_t> bytes = READ_BYTES("CHAL.SAV");
    ASSERT_EQ(bytes.size(), 992u + 16u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 992), GIVEN_BYTES());
    EXPECT_EQ(std::string(bytes.begin() + 992, bytes.begin() + 1000), "CHALLNGR");
    EXPECT_EQ(GET16(bytes, 1000), 1 << 3 | 1 << 10);
    EXPECT_EQ(GET16(bytes, 1006), 0);

    CHALLENGERS = 0;
    ASSERT_TRUE(LOAD_GAME("CHAL.SAV"));
    EXPECT_EQ(CHALLENGERS, 1U << 3 | 1U << 10);
    // A load of a save without the block: no challenger.
    ASSERT_TRUE(SAVE_GAME("CHAL2.SAV"));
    WRITE_BYTES("PLAIN.SAV", GIVEN_BYTES());
    ASSERT_TRUE(LOAD_GAME("PLAIN.SAV"));
    EXPECT_EQ(CHALLENGERS, 0u);

    // The record changed by a program that keeps the bytes after it (as the
    // original game's save does): the block no longer belongs to it.
    bytes = READ_BYTES("CHAL2.SAV");
    bytes[25] = static_cast<uint8_t>(bytes[25] + 1);
    WRITE_BYTES("STALE.SAV", bytes);
    ASSERT_TRUE(LOAD_GAME("STALE.SAV"));
    EXPECT_EQ(CHALLENGERS, 0u);

    // A save without a challenger over one with: the block goes, the rest of
    // the tail stays; a save with one over a plain file with a tail puts the
    // block before the tail.
    bytes = READ_BYTES("CHAL2.SAV");
    const std::vector<uint8_t> tail = {1, 2, 3, 4, 5};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    WRITE_BYTES("TAIL.SAV", bytes);
    GIVEN_STATE();
    CHALLENGERS = 0;
    ASSERT_TRUE(SAVE_GAME("TAIL.SAV"));
    std::vector<uint8_t> expected = GIVEN_BYTES();
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(READ_BYTES("TAIL.SAV"), expected);
    CHALLENGERS = 1U << 2;
    ASSERT_TRUE(SAVE_GAME("TAIL.SAV"));
    bytes = READ_BYTES("TAIL.SAV");
    ASSERT_EQ(bytes.size(), 992u + 16u + tail.size());
    EXPECT_EQ(GET16(bytes, 1000), 1 << 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), tail);
    CHALLENGERS = 0;
    ASSERT_TRUE(LOAD_GAME("TAIL.SAV"));
    EXPECT_EQ(CHALLENGERS, 1U << 2);
}

TEST_F(GameFileTest, AChallengerForAPlayerTheGameDoesNotHaveIsRefused) {
    GIVEN_STATE();
    GAME.NUM_PLAYERS = 10;
    CHALLENGERS = 1U << 2;
    const SAVE_BYTES record = [] {
        SAVE_BYTES b;
        ENCODE_SAVE_RECORD(CURRENT_SAVE_RECORD(), b);
        return b;
    }();
    for (const uint16_t seats : {uint16_t{1U << 0}, uint16_t{1U << 11}, uint16_t{0x8000}}) {
        std::vector<uint8_t> bytes(record.begin(), record.end());
        const CHALLENGER_BLOCK block = ENCODE_CHALLENGER_BLOCK(seats, record);
        bytes.insert(bytes.end(), block.begin(), block.end());
        WRITE_BYTES("BAD.SAV", bytes);
        EXPECT_FALSE(LOAD_GAME("BAD.SAV")) << seats;
        EXPECT_EQ(CHALLENGERS, 1U << 2) << "a refused load changed the challengers";
    }
}

TEST_F(GameFileTest, ASaveNameTypedInOtherCaseReplacesTheFileThatIsThere) {
    // A full-sized file under the lower-case name; the save must land in it and not create a
    // second file beside it.
    WRITE_BYTES("case.sav", std::vector<uint8_t>(992, 0));
    GIVEN_STATE();
    ASSERT_TRUE(SAVE_GAME("CASE.SAV"));
    EXPECT_EQ(READ_BYTES("case.sav"), GIVEN_BYTES());
    EXPECT_FALSE(EXISTS("CASE.SAV"));
}

// A save that cannot be completed leaves what was there, and no temporary file.
TEST_F(GameFileTest, AFailedSaveLeavesThePreviousFileWhole) {
    // A record and a tail of 400 bytes, so that a save over it needs room for 1392 bytes and can
    // run out in either part.
    std::vector<uint8_t> previous(992 + 400);
    for (std::size_t i = 0; i < previous.size(); ++i) previous[i] = static_cast<uint8_t>(i % 251);
    GIVEN_STATE();
    struct CASE {
        const char* WHAT;
        int64_t SPACE;  // bytes the disk takes, -1 without limit
        bool READ_ONLY;
    };
    // 500 bytes end inside the record, 1092 take the record and 100 bytes of the tail, and 0
    // refuses the first byte. The last case has unlimited space, so that only the file's
    // protection can make it fail.
    for (const CASE& c : {CASE{"disk full in the record", 500, false},
                          CASE{"disk full in the tail", 992 + 100, false},
                          CASE{"disk full at once", 0, false},
                          CASE{"read-only file", -1, true}}) {
        SCOPED_TRACE(c.WHAT);
        WRITE_BYTES("KEEP.SAV", previous);
        if (c.READ_ONLY) chmod("KEEP.SAV", 0444);
        DOS_SET_DISK_SPACE(c.SPACE);
        EXPECT_FALSE(SAVE_GAME("KEEP.SAV"));
        DOS_SET_DISK_SPACE(-1);
        EXPECT_EQ(READ_BYTES("KEEP.SAV"), previous);
        EXPECT_FALSE(TEMPORARY_FILES_LEFT());
        // A failed save reports through its result alone; no I/O error may stay pending for a
        // later check to pick up.
        EXPECT_EQ(IORESULT(), 0);
        chmod("KEEP.SAV", 0644);
    }
    // A new name on a full disk leaves no file behind.
    DOS_SET_DISK_SPACE(100);
    EXPECT_FALSE(SAVE_GAME("NEW.SAV"));
    DOS_SET_DISK_SPACE(-1);
    EXPECT_FALSE(EXISTS("NEW.SAV"));
    EXPECT_FALSE(TEMPORARY_FILES_LEFT());
}

TEST_F(GameFileTest, AGoodFileWithItsOwnWorldLoads) {
    WRITE_WORLD("oneland.wld", WORLD_OF_ONE_CONTINENT());
    std::vector<uint8_t> b = GIVEN_BYTES();
    PUT_NAME(b, "oneland.wld");
    // The fixture's pursued continents go up to 6, which a world of one continent does not have.
    // Here they become 0 or 1, so that the file is good.
    for (int p = 1; p <= 10; ++p) PUT8(b, PLAYER_AT + 15 * (p - 1) + 7, p % 2);
    WRITE_BYTES("ONE.SAV", b);
    ASSERT_TRUE(LOAD_GAME("ONE.SAV"));
    EXPECT_EQ(WORLD_FILE_NAME, "oneland.wld");
    EXPECT_EQ(GAME.NUM_PLAYERS, 10);
    // The world itself is the dialogue's to load.
    EXPECT_EQ(WORLD_NAME, "World 1990");
}

// Each damaged or crafted file is refused as unreadable and changes nothing.
TEST_F(GameFileTest, DamagedFilesAreRefusedAndChangeNothing) {
    WRITE_WORLD("small.wld", WORLD_OF_41());
    WRITE_WORLD("oneland.wld", WORLD_OF_ONE_CONTINENT());
    WRITE_BYTES("short.wld", std::vector<uint8_t>(100, 0));
    MAP_DEFINITION_RECORD unplayable = CURRENT_WORLD_RECORD();
    unplayable.M_MAX_REG = 60;
    std::array<uint8_t, WORLD_RECORD_SIZE> unplayable_bytes{};
    ENCODE_WORLD_RECORD(unplayable, unplayable_bytes);
    WRITE_BYTES("bad.wld", std::vector<uint8_t>(unplayable_bytes.begin(), unplayable_bytes.end()));

    using BYTES = std::vector<uint8_t>;
    const std::size_t P1 = PLAYER_AT;
    struct CASE {
        const char* WHAT;
        std::function<void(BYTES&)> DAMAGE;
    };
    const std::vector<CASE> cases = {
        {"one byte short", [](BYTES& b) { b.resize(991); }},
        {"empty file", [](BYTES& b) { b.clear(); }},
        {"world name longer than its field", [](BYTES& b) { b[0] = 13; }},
        {"world name empty", [](BYTES& b) { PUT_NAME(b, ""); }},
        {"world name in the parent directory", [](BYTES& b) { PUT_NAME(b, "../w.wld"); }},
        {"world name a parent reference", [](BYTES& b) { PUT_NAME(b, ".."); }},
        {"world name with an absolute path", [](BYTES& b) { PUT_NAME(b, "/tmp/w.wld"); }},
        {"world name with a DOS path", [](BYTES& b) { PUT_NAME(b, "sub\\w.wld"); }},
        {"world name with a drive", [](BYTES& b) { PUT_NAME(b, "C:W.WLD"); }},
        {"world name with a control character", [](BYTES& b) { PUT_NAME(b, "w\001.wld"); }},
        {"world file missing", [](BYTES& b) { PUT_NAME(b, "gone.wld"); }},
        {"world file short", [](BYTES& b) { PUT_NAME(b, "short.wld"); }},
        {"world file unplayable", [](BYTES& b) { PUT_NAME(b, "bad.wld"); }},
        {"a region past the world's last is owned", [](BYTES& b) { PUT_NAME(b, "small.wld"); }},
        {"a pursued continent past the world's last", [](BYTES& b) { PUT_NAME(b, "oneland.wld"); }},
        {"one player", [](BYTES& b) { PUT16(b, 13, 1); }},
        {"eleven players", [](BYTES& b) { PUT16(b, 13, 11); }},
        {"simulation flag 2", [](BYTES& b) { PUT8(b, 19, 2); }},
        {"retreat flag 2", [](BYTES& b) { PUT8(b, 20, 2); }},
        {"attribute 0", [](BYTES& b) { PUT8(b, 27, 0); }},
        {"attribute 5 of player 10", [](BYTES& b) { PUT8(b, 27 + 4 * 9 + 3, 5); }},
        {"megapower 11", [](BYTES& b) { PUT16(b, 67, 11); }},
        {"megapower -1", [](BYTES& b) { PUT16(b, 67, -1); }},
        {"human player 11", [](BYTES& b) { PUT16(b, 73, 11); }},
        {"previous human 11", [](BYTES& b) { PUT16(b, 75, 11); }},
        {"simulation with a human player", [](BYTES& b) { PUT8(b, 19, 1); }},
        {"no human outside simulation", [](BYTES& b) { PUT16(b, 73, 0); }},
        {"a region of 1000 armies", [](BYTES& b) { MOVE_REGION(b, 1, 1, 1000); }},
        {"a region of -5 armies", [](BYTES& b) { MOVE_REGION(b, 1, 1, -5); }},
        {"a region owned by player 11", [](BYTES& b) { MOVE_REGION(b, 1, 11, 4); }},
        {"an owned region without armies", [](BYTES& b) { MOVE_REGION(b, 1, 1, 0); }},
        {"armies without an owner", [](BYTES& b) { MOVE_REGION(b, 1, 0, 4); }},
        {"region 52 owned on a world of 42", [](BYTES& b) { MOVE_REGION(b, 52, 1, 2); }},
        {"region count out of step", [](BYTES& b) { PUT16(b, P1 + 4, GET16(b, P1 + 4) + 1); }},
        {"army total out of step", [](BYTES& b) { PUT32(b, P1, GET32(b, P1) + 1); }},
        {"revenge region 53", [](BYTES& b) { PUT8(b, P1 + 6, 53); }},
        {"pursued continent 13", [](BYTES& b) { PUT8(b, P1 + 7, 13); }},
        {"enemy 11", [](BYTES& b) { PUT8(b, P1 + 8, 11); }},
        {"six cards", [](BYTES& b) {
             PUT8(b, P1 + 11, 2);
             PUT8(b, P1 + 12, 2);
             PUT8(b, P1 + 13, 2);
         }},
        {"255 cards of one kind", [](BYTES& b) { PUT8(b, P1 + 11, 255); }},
        {"continent held by player 11", [](BYTES& b) { PUT8(b, 405, 11); }},
        {"current player 0", [](BYTES& b) { PUT16(b, 855, 0); }},
        {"current player 11", [](BYTES& b) { PUT16(b, 855, 11); }},
        {"attack flag 2", [](BYTES& b) { PUT8(b, 857, 2); }},
        {"card flag 2", [](BYTES& b) { PUT8(b, 858, 2); }},
        {"wait flag 255", [](BYTES& b) { PUT8(b, 861, 255); }},
        {"pause -1", [](BYTES& b) { PUT16(b, 859, -1); }},
        {"pause 1000", [](BYTES& b) { PUT16(b, 859, 1000); }},
        {"regions to win 0", [](BYTES& b) { PUT16(b, 21, 0); }},
        {"regions to win -1", [](BYTES& b) { PUT16(b, 21, -1); }},
        {"regions to win 53", [](BYTES& b) { PUT16(b, 21, 53); }},
        {"regions to win 43 on a world of 42", [](BYTES& b) { PUT16(b, 21, 43); }},
        {"level 0", [](BYTES& b) { PUT16(b, 23, 0); }},
        {"level 5", [](BYTES& b) { PUT16(b, 23, 5); }},
        {"armies to move 0", [](BYTES& b) { PUT16(b, 71, 0); }},
        {"armies to move 100", [](BYTES& b) { PUT16(b, 71, 100); }},
        {"megapower rounds -1", [](BYTES& b) { PUT16(b, 69, -1); }},
        {"megapower rounds 6", [](BYTES& b) { PUT16(b, 69, 6); }},
        {"a card of the unused fourth kind", [](BYTES& b) { PUT8(b, P1 + 14, 1); }},
    };

    // The untouched fixture loads: every case below fails by its own damage.
    WRITE_BYTES("GOOD.SAV", GIVEN_BYTES());
    ASSERT_TRUE(LOAD_GAME("GOOD.SAV"));

    CARD_GIVEN = true;
    GAME_HISTORY[0].TURN_NUM = 2;
    GAME_HISTORY[2].TURN_NUM = 5;
    const GAME_PICTURE before = PICTURE();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        BYTES b = GIVEN_BYTES();
        c.DAMAGE(b);
        WRITE_BYTES("BAD.SAV", b);
        EXPECT_FALSE(LOAD_GAME("BAD.SAV"));
        EXPECT_TRUE(PICTURE() == before);
        EXPECT_EQ(IORESULT(), 0);
    }
    // Nothing was made for the missing world, here or elsewhere.
    EXPECT_FALSE(EXISTS("gone.wld"));
    EXPECT_FALSE(EXISTS("../w.wld"));
}

// Five regions in a chain on one continent, and a game on it of `players`
// players, the first five holding a region each.
MAP_DEFINITION_RECORD WORLD_OF_FIVE() {
    MAP_DEFINITION_RECORD w;
    w.M_WORLD_NAME = "Five";
    w.M_MAP_FILE_NAME = "five.map";
    w.M_MAX_REG = 5;
    w.M_MAX_CONT = 1;
    w.M_CONT_SIZES[1] = 5;
    w.M_CONT_VALUE[1] = 2;
    for (int r = 1; r <= 5; ++r) {
        w.M_REG_CONTS[r] = 1;
        w.M_POS[r] = {0, static_cast<uint16_t>(100 * r), 100, 0, 0};
        // Region 1 links only to 2, region 3 to 2 and 4, region 5 only to 4, so each link has its
        // counterpart. The count is raised before the store because the lists begin at slot 1.
        for (int other : {r - 1, r + 1})
            if (other >= 1 && other <= 5) w.M_LINKS[r][++w.M_NUM_LINKS[r]] = static_cast<uint8_t>(other);
    }
    return w;
}

// Built with the encoder and not by offsets; the layout is checked elsewhere, and here only the
// numbers of players and regions matter. With more than five players, those from the sixth on hold
// no region.
std::vector<uint8_t> GAME_ON_FIVE(int16_t players, int16_t to_win) {
    SAVE_DATA_REC s{};
    s.WORLD_FILE_NAME = "five.wld";
    s.GAME.NUM_PLAYERS = players;
    s.GAME.END_CONDITION = to_win;
    s.GAME.LEVEL = 1;
    s.GAME.TURN = 1;
    s.GAME.NUM_MOVE_ARMIES = 10;
    s.GAME.HUMAN_PLAYER = 1;
    s.GAME.PREV_HUMAN = 1;
    for (int p = 1; p <= 10; ++p)
        for (int a = 1; a <= 4; ++a) s.GAME.PLAYER_ATTRIBS[p][a] = 1;
    for (int16_t r = 1; r <= 5; ++r) {
        // Three armies, owned by the player of the same number. The two counts below must match
        // this, as a load refuses totals out of step with the map.
        s.REGIONS[r] = {3, r};
        s.PLAYERS[r].REGS = 1;
        s.PLAYERS[r].ARMIES = 3;
    }
    s.CURR_PLAYER = 1;
    SAVE_BYTES bytes;
    ENCODE_SAVE_RECORD(s, bytes);
    return {bytes.begin(), bytes.end()};
}

TEST_F(GameFileTest, ASaveNeedsAsManyRegionsInItsWorldAsPlayersAndRegionsToWin) {
    WRITE_WORLD("five.wld", WORLD_OF_FIVE());
    // Five players and five regions to win on five regions: the largest values that still fit.
    WRITE_BYTES("FIT.SAV", GAME_ON_FIVE(5, 5));
    EXPECT_TRUE(LOAD_GAME("FIT.SAV"));
    const GAME_PICTURE before = PICTURE();
    // The first two pairs break only the rule on players, the last only the one on regions to win,
    // so neither check can stand in for the other.
    for (auto [players, to_win] : {std::pair<int16_t, int16_t>{6, 5}, {10, 5}, {5, 6}}) {
        SCOPED_TRACE(std::to_string(players) + " players, " + std::to_string(to_win) + " to win");
        WRITE_BYTES("BAD.SAV", GAME_ON_FIVE(players, to_win));
        EXPECT_FALSE(LOAD_GAME("BAD.SAV"));
        EXPECT_TRUE(PICTURE() == before);
    }
}

// An installed game: the save, its world and the folder all write-protected.
TEST_F(GameFileTest, ReadOnlyFilesInAReadOnlyFolderLoad) {
    std::filesystem::create_directory("cd");
    WRITE_WORLD("cd/five.wld", WORLD_OF_FIVE());
    WRITE_BYTES("cd/FIT.SAV", GAME_ON_FIVE(5, 5));
    // The folder is locked last, since no file could be created in it afterwards.
    chmod("cd/five.wld", 0444);
    chmod("cd/FIT.SAV", 0444);
    chmod("cd", 0555);
    // The files are then named without a path, as a save's world name has to be.
    std::filesystem::current_path("cd");
    EXPECT_TRUE(FILE_EXISTS("FIT.sav"));
    EXPECT_TRUE(LOAD_GAME("FIT.SAV"));
    EXPECT_EQ(GAME.NUM_PLAYERS, 5);
    // A separate step, since LOAD_GAME checks the world file but leaves the loaded world as it
    // was.
    EXPECT_TRUE(LOAD_WORLD_DETAILS("five.wld"));
    EXPECT_EQ(MAX_REG, 5);
    EXPECT_FALSE(SAVE_GAME("FIT.SAV")) << "saving over a read-only save still fails";
    EXPECT_EQ(IORESULT(), 0);
    // Reading protected files must not leave the mode changed for files opened later.
    EXPECT_EQ(FILEMODE, 2);
    std::filesystem::current_path("..");
    // Write permission is needed again for the folder's contents to be removed with the scratch
    // directory. The checks above do not stop the test when they fail, so this line is still
    // reached.
    chmod("cd", 0755);
}

// A temporary name already taken belongs to someone else: the save takes
// another, and a save that fails removes only its own.
TEST_F(GameFileTest, ASaveLeavesAFileOfItsTemporaryNameAlone) {
    const std::vector<uint8_t> stranger = {'m', 'i', 'n', 'e'};
    WRITE_BYTES("GAME1.$$$", stranger);
    // One taken name is read-only and the other writable, so a save that merely tried to open or
    // delete them would be caught by at least one.
    chmod("GAME1.$$$", 0444);
    WRITE_BYTES("GAME1.$01", stranger);
    GIVEN_STATE();
    EXPECT_TRUE(SAVE_GAME("GAME1.SAV"));
    EXPECT_EQ(READ_BYTES("GAME1.SAV").size(), 992u);
    // Too little for the 992 bytes, so this save fails after the good one and has to clear up
    // after itself while both taken names are present.
    DOS_SET_DISK_SPACE(100);
    EXPECT_FALSE(SAVE_GAME("GAME1.SAV"));
    DOS_SET_DISK_SPACE(-1);
    for (const char* name : {"GAME1.$$$", "GAME1.$01"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(READ_BYTES(name), stranger);
    }
    // The next name in the series after the two taken ones; neither the finished save nor the
    // failed one may leave it behind.
    EXPECT_FALSE(EXISTS("GAME1.$02"));
    EXPECT_EQ(IORESULT(), 0);
    chmod("GAME1.$$$", 0644);
}

TEST_F(GameFileTest, AMissingSaveIsNotLoaded) {
    const GAME_PICTURE before = PICTURE();
    EXPECT_FALSE(LOAD_GAME("NONE.SAV"));
    EXPECT_TRUE(PICTURE() == before);
    // Nor is an empty one left in its place for the load dialogue to offer.
    EXPECT_FALSE(std::filesystem::exists("NONE.SAV"));
}

// A save cut short leaves its temporary copy, which no one can tell from
// another program's file of that name: neither may stop a save, and both stay.
TEST_F(GameFileTest, EveryTemporaryNameTakenStillLetsTheSaveThrough) {
    SAVE_BYTES ours;
    ENCODE_SAVE_RECORD(CURRENT_SAVE_RECORD(), ours);
    struct CASE {
        const char* WHAT;
        std::vector<uint8_t> CONTENT;
        bool READ_ONLY;
    };
    for (const CASE& c : {CASE{"100 copies left by saves cut short", {ours.begin(), ours.end()}, false},
                          CASE{"100 read-only files of another program", {'m', 'i', 'n', 'e'}, true}}) {
        SCOPED_TRACE(c.WHAT);
        SetUp();
        std::filesystem::remove("GAME1.SAV");
        for (const std::string& name : TEMPORARY_NAMES()) {
            WRITE_BYTES(name, c.CONTENT);
            if (c.READ_ONLY) chmod(name.c_str(), 0444);
        }
        const std::map<std::string, ENTRY> before = FOLDER();
        GIVEN_STATE();
        ASSERT_TRUE(SAVE_GAME("GAME1.SAV"));
        std::map<std::string, ENTRY> after = FOLDER();
        ASSERT_EQ(after.count("GAME1.SAV"), 1u);
        EXPECT_EQ(after["GAME1.SAV"].BYTES, GIVEN_BYTES());
        after.erase("GAME1.SAV");
        EXPECT_TRUE(after == before) << "every other file as it was, and no copy left";

        // Saved again over the first, and a save that fails: still nothing else touched.
        GAME.TURN = 600;
        ASSERT_TRUE(SAVE_GAME("GAME1.SAV"));
        EXPECT_EQ(GET16(READ_BYTES("GAME1.SAV"), 25), 600);
        const std::map<std::string, ENTRY> saved = FOLDER();
        DOS_SET_DISK_SPACE(100);
        EXPECT_FALSE(SAVE_GAME("GAME1.SAV"));
        DOS_SET_DISK_SPACE(-1);
        EXPECT_TRUE(FOLDER() == saved);
        EXPECT_EQ(IORESULT(), 0);
        for (const std::string& name : TEMPORARY_NAMES()) chmod(name.c_str(), 0644);
    }
}

// A save killed before its copy takes the file's place: the first save of a
// name leaves no file of that name, an earlier save stays whole, and the copy
// left behind stops no later save.
TEST_F(GameFileTest, ASaveKilledBeforeTheRenameLeavesNoEmptySave) {
    GIVEN_STATE();
    const auto KILLED_SAVE = [](const std::string& name) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            DOS_SET_DISK_HOOK([](const std::string& step) {
                if (step.starts_with("RENAME")) _exit(0);
                return true;
            });
            SAVE_GAME(name);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "killed at the rename";
    };
    KILLED_SAVE("GAME1.SAV");
    EXPECT_FALSE(EXISTS("GAME1.SAV"));
    EXPECT_EQ(READ_BYTES("GAME1.$$$"), GIVEN_BYTES()) << "the copy left, whole";

    ASSERT_TRUE(SAVE_GAME("GAME1.SAV"));
    EXPECT_EQ(READ_BYTES("GAME1.SAV"), GIVEN_BYTES());
    GAME.TURN = 600;
    KILLED_SAVE("GAME1.SAV");
    EXPECT_EQ(READ_BYTES("GAME1.SAV"), GIVEN_BYTES()) << "the earlier save untouched";
    EXPECT_EQ(GET16(READ_BYTES("GAME1.$01"), 25), 600);
    EXPECT_TRUE(EXISTS("GAME1.$$$"));
}

// Where the file cannot be saved, the save fails before or at the rename and
// leaves the folder as it found it.
TEST_F(GameFileTest, ASaveThatCannotBeMadeLeavesTheFolderAsItWas) {
    GIVEN_STATE();
    std::filesystem::create_directory("GAME1.SAV");
    WRITE_BYTES("LOCKED.SAV", std::vector<uint8_t>(992, 7));
    chmod("LOCKED.SAV", 0444);
    struct CASE {
        const char* WHAT;
        std::string NAME;
        std::function<bool(const std::string&)> DISK;
    };
    const std::vector<CASE> cases = {
        {"a folder of that name", "GAME1.SAV", nullptr},
        {"a read-only file", "LOCKED.SAV", nullptr},
        {"a folder that is not there", "nodir/GAME2.SAV", nullptr},
        {"a name too long for the host", std::string(300, 'G') + ".SAV", nullptr},
        {"a name the rename cannot make", "GAME2.SAV", [](const std::string& s) { return !s.starts_with("RENAME"); }},
        {"a copy the disk cannot keep", "GAME2.SAV", [](const std::string& s) { return !s.starts_with("COMMIT G"); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        const std::map<std::string, ENTRY> before = FOLDER();
        DOS_SET_DISK_HOOK(c.DISK);
        EXPECT_FALSE(SAVE_GAME(c.NAME));
        DOS_SET_DISK_HOOK(nullptr);
        EXPECT_TRUE(FOLDER() == before);
        EXPECT_EQ(IORESULT(), 0);
    }
    chmod("LOCKED.SAV", 0644);
}

// The copy's bytes are on the disk before it takes the old file's place, and
// the folder after: a power cut finds the old save or the new one whole.
TEST_F(GameFileTest, ASaveReachesTheDiskBeforeAndAfterTheRename) {
    GIVEN_STATE();
    ASSERT_TRUE(SAVE_GAME("GAME1.SAV"));
    std::vector<std::string> steps;
    DOS_SET_DISK_HOOK([&](const std::string& step) {
        steps.push_back(step);
        if (step.starts_with("RENAME")) {
            EXPECT_EQ(READ_BYTES("GAME1.$$$").size(), 992u) << "the copy written whole";
        }
        return true;
    });
    GAME.TURN = 600;
    ASSERT_TRUE(SAVE_GAME("GAME1.SAV"));
    EXPECT_EQ(steps, (std::vector<std::string>{"COMMIT GAME1.$$$", "RENAME GAME1.$$$ GAME1.SAV", "COMMIT FOLDER GAME1.SAV"}));

    // The rename has been made when the folder cannot be kept: the new save is
    // there, and nothing more can be done about it.
    DOS_SET_DISK_HOOK([](const std::string& step) { return !step.starts_with("COMMIT FOLDER"); });
    GAME.TURN = 700;
    EXPECT_TRUE(SAVE_GAME("GAME1.SAV"));
    EXPECT_EQ(GET16(READ_BYTES("GAME1.SAV"), 25), 700);
    EXPECT_EQ(IORESULT(), 0);
}

// The counter of rounds is 16 bits: past round 32767 it goes on from -32768.
// Every value it holds is saved as it stands and loads again.
TEST_F(GameFileTest, EveryTurnTheCounterHoldsIsSavedAndLoaded) {
    for (const int round : {0, 1, 32767, 32768, 40000, 65535}) {
        SCOPED_TRACE("round " + std::to_string(round));
        GIVEN_STATE();
        GAME.TURN = static_cast<int16_t>(round);
        ASSERT_TRUE(SAVE_GAME("LONG.SAV"));
        const std::vector<uint8_t> bytes = READ_BYTES("LONG.SAV");
        EXPECT_EQ(bytes[25] | bytes[26] << 8, round);
        GAME.TURN = 5;
        ASSERT_TRUE(LOAD_GAME("LONG.SAV"));
        EXPECT_EQ(GAME.TURN, static_cast<int16_t>(round));
    }
}
