// Byte layouts of the stored records: every field at its offset, little-endian,
// and a decode that gives back what was encoded.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/records_io.h"
#include "game/world_file.h"

namespace {

// Each test fills a record with distinct values, encodes it into a zeroed array of exactly the
// record's size, compares the bytes with literal offsets, then decodes into a fresh record and
// compares that with the original. LE puts numbers together without the codec under test, so an
// encoder and decoder that share a mistake still fail the byte checks. EXPECT_FIELDS runs LE over
// a table of numeric fields, and EXPECT_STRING_AT checks length byte, characters and filler.
// Record arrays are filled from index 1, so the offset formulas subtract 1.
uint32_t LE(const uint8_t* bytes, std::size_t offset, std::size_t size) {
    uint32_t v = 0;
    // Going from the highest byte down leaves the first byte lowest: bytes 03 02 give 0x02, then
    // 0x02 << 8 | 0x03 = 0x0203. With a size above 4 the highest bytes would be shifted out of the
    // result.
    for (std::size_t i = size; i-- > 0;) v = (v << 8) | bytes[offset + i];
    return v;
}

struct FIELD {
    const char* NAME;
    // Counted from the start of the file, like `start` in EXPECT_FIELDS; an offset below `start`
    // would wrap round in the unsigned subtraction.
    std::size_t OFFSET;
    std::size_t SIZE;
    uint32_t BYTES;  // the field's bytes read as a little-endian number
};

// `bytes` holds the record that starts at offset `start` of its file.
void EXPECT_FIELDS(const uint8_t* bytes, std::initializer_list<FIELD> fields, std::size_t start = 0) {
    for (const FIELD& f : fields)
        EXPECT_EQ(LE(bytes, f.OFFSET - start, f.SIZE), f.BYTES) << f.NAME << " at " << f.OFFSET;
}

// N is the capacity without the length byte, so the field takes N + 1 bytes in the record.
template <std::size_t N>
void EXPECT_STRING_AT(const uint8_t* bytes, std::size_t offset, const std::string& text) {
    EXPECT_EQ(bytes[offset], text.size()) << "length byte at " << offset;
    // The number of characters read comes from the expected text, so a wrong length byte cannot
    // make this read run on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + offset + 1), text.size()), text)
        << "characters at " << offset + 1;
    for (std::size_t i = text.size(); i < N; ++i) EXPECT_EQ(bytes[offset + 1 + i], 0) << "filler at " << offset + 1 + i;
}

}  // namespace

TEST(RecordLayout, RegionRecord) {
    const REG_REC r{999, -1};
    std::array<uint8_t, REG_REC_SIZE> bytes{};
    ENCODE_REG_REC(r, bytes);
    // LE does not extend the sign, so -1 is expected as its two's complement pattern 0xFFFF.
    EXPECT_FIELDS(bytes.data(), {{"ARMIES", 0, 2, 999}, {"PLAYER", 2, 2, 0xFFFF}});
    REG_REC back;
    DECODE_REG_REC(bytes, back);
    EXPECT_EQ(back, r);
}

TEST(RecordLayout, PlayerRecord) {
    PLAYER_REC p;
    // Too large for 16 bits, so a field narrower than four bytes would lose part of it.
    p.ARMIES = -100000;
    p.REGS = 0x0203;
    p.NEXT_REG = 4;
    p.NEXT_CONT = 5;
    p.CURRENT_ENEMY = 6;
    p.REVENGE_MODE = 0x0708;
    // Slot 0 has no byte in the record: card 1 is at 11, directly after the two bytes of
    // REVENGE_MODE at 9.
    p.CARD_ARRAY = {0, 9, 10, 11, 12};
    std::array<uint8_t, PLAYER_REC_SIZE> bytes{};
    ENCODE_PLAYER_REC(p, bytes);
    EXPECT_FIELDS(bytes.data(), {{"ARMIES", 0, 4, static_cast<uint32_t>(-100000)},
                                 {"REGS", 4, 2, 0x0203},
                                 {"NEXT_REG", 6, 1, 4},
                                 {"NEXT_CONT", 7, 1, 5},
                                 {"CURRENT_ENEMY", 8, 1, 6},
                                 {"REVENGE_MODE", 9, 2, 0x0708},
                                 {"CARD_ARRAY 1", 11, 1, 9},
                                 {"CARD_ARRAY 2", 12, 1, 10},
                                 {"CARD_ARRAY 3", 13, 1, 11},
                                 {"CARD_ARRAY 4", 14, 1, 12}});
    PLAYER_REC back;
    DECODE_PLAYER_REC(bytes, back);
    EXPECT_EQ(back, p);
}

TEST(RecordLayout, GameDataRecord) {
    GAME_DATA_REC g;
    g.NUM_PLAYERS = 0x0102;
    g.INTEL_OFF = 0x0304;
    g.INTEL_DEF = -2;
    g.SIMULATION_MODE = 1;
    g.RETREAT_ALLOWED = 0x08;
    g.END_CONDITION = 0x090A;
    g.LEVEL = 0x0B0C;
    g.TURN = 0x0D0E;
    // p * 16 + a gives each attribute of each player a different byte, so swapped rows or columns
    // show up.
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        for (int a = 1; a <= MAX_ATTRIB; ++a) g.PLAYER_ATTRIBS[p][a] = static_cast<uint8_t>(p * 16 + a);
    g.MEGAPOWER = 0x1112;
    g.MEGA_COUNT = 0x1314;
    g.NUM_MOVE_ARMIES = 0x1516;
    g.HUMAN_PLAYER = 0x1718;
    g.PREV_HUMAN = 0x191A;
    for (int i = 0; i < 16; ++i) g.SPARE[i] = static_cast<uint8_t>(0xA0 + i);

    std::array<uint8_t, GAME_DATA_REC_SIZE> bytes{};
    ENCODE_GAME_DATA_REC(g, bytes);
    // Offsets as a saved game holds them: the record starts at byte 13 of the file.
    constexpr std::size_t AT = 13;
    EXPECT_FIELDS(bytes.data(), {{"NUM_PLAYERS", 13, 2, 0x0102},
                         {"INTEL_OFF", 15, 2, 0x0304},
                         {"INTEL_DEF", 17, 2, 0xFFFE},
                         {"SIMULATION_MODE", 19, 1, 1},
                         {"RETREAT_ALLOWED", 20, 1, 0x08},
                         {"END_CONDITION", 21, 2, 0x090A},
                         {"LEVEL", 23, 2, 0x0B0C},
                         {"TURN", 25, 2, 0x0D0E},
                         {"MEGAPOWER", 67, 2, 0x1112},
                         {"MEGA_COUNT", 69, 2, 0x1314},
                         {"NUM_MOVE_ARMIES", 71, 2, 0x1516},
                         {"HUMAN_PLAYER", 73, 2, 0x1718},
                         {"PREV_HUMAN", 75, 2, 0x191A}},
                  AT);
    // Player 2, attribute 3: 27 + 4 + 2 = 33 in the file, less 13 is byte 20 of the array, which
    // must hold 35.
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        for (int a = 1; a <= MAX_ATTRIB; ++a)
            EXPECT_EQ(bytes[27 + 4 * (p - 1) + (a - 1) - AT], p * 16 + a) << "PLAYER_ATTRIBS " << p << "," << a;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[77 + i - AT], 0xA0 + i) << "SPARE " << i;

    GAME_DATA_REC back;
    DECODE_GAME_DATA_REC(bytes, back);
    EXPECT_EQ(back, g);
}

TEST(RecordLayout, WorldRecordEveryField) {
    MAP_DEFINITION_RECORD w;
    w.M_WORLD_NAME = "A world name";
    w.M_MAP_FILE_NAME = "amap.map";
    w.M_MAX_CONT = 0x0C0B;
    w.M_MAX_REG = -3;
    for (int r = 1; r <= ABS_MAX_REG; ++r) {
        // The largest value, 52 * 1000 + 4 = 52004, fits 16 bits only as an unsigned number.
        for (int k = 1; k <= 4; ++k) w.M_POS[r][k] = static_cast<uint16_t>(r * 1000 + k);
        w.M_REG_CONTS[r] = static_cast<uint8_t>(r);
        // The added 60 and 120 keep the three byte tables in separate ranges, 1 to 52, 61 to 112
        // and 121 to 172, so one read in place of another cannot match.
        w.M_NUM_LINKS[r] = static_cast<uint8_t>(r + 60);
        w.M_EDGE_CONT[r] = static_cast<uint8_t>(r + 120);
        for (int l = 1; l <= MAX_LINK; ++l) w.M_LINKS[r][l] = static_cast<uint8_t>(r * 4 + l);
        // "Region 52-longest" has 17 characters for a field of 15, which leaves no room for
        // filler. The expected text is later taken from the record itself, not from this literal.
        w.M_REG_NAMES[r] = "Region " + std::to_string(r) + (r == 52 ? "-longest" : "");
    }
    for (int c = 1; c <= ABS_MAX_CONT; ++c) {
        w.M_CONT_NAMES[c] = "Cont " + std::to_string(c) + (c == 12 ? "-longest" : "");
        w.M_CONT_VALUE[c] = static_cast<uint8_t>(c + 20);
        w.M_CONT_SIZES[c] = static_cast<uint8_t>(c + 40);
    }
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(w, bytes);
    const uint8_t* b = bytes.data();

    EXPECT_STRING_AT<255>(b, 0, "A world name");
    EXPECT_STRING_AT<255>(b, 256, "amap.map");
    EXPECT_FIELDS(b, {{"M_MAX_CONT", 512, 2, 0x0C0B}, {"M_MAX_REG", 514, 2, 0xFFFD}});
    for (int r = 1; r <= ABS_MAX_REG; ++r) {
        SCOPED_TRACE("region " + std::to_string(r));
        // Region 2, k = 3: 516 + 8 + 4 = 528, where 2003 is expected.
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(LE(b, 516 + 8 * (r - 1) + 2 * (k - 1), 2), r * 1000u + k);
        EXPECT_EQ(b[932 + r - 1], r);
        EXPECT_EQ(b[984 + r - 1], r + 60);
        EXPECT_EQ(b[1036 + r - 1], r + 120);
        for (int l = 1; l <= MAX_LINK; ++l) EXPECT_EQ(b[1088 + 8 * (r - 1) + (l - 1)], r * 4 + l);
        EXPECT_STRING_AT<15>(b, 1504 + 16 * (r - 1), w.M_REG_NAMES[r].str());
    }
    for (int c = 1; c <= ABS_MAX_CONT; ++c) {
        SCOPED_TRACE("continent " + std::to_string(c));
        // Twelve names of 14 bytes run from 2336 up to 2504, where the continent values begin.
        EXPECT_STRING_AT<13>(b, 2336 + 14 * (c - 1), w.M_CONT_NAMES[c].str());
        EXPECT_EQ(b[2504 + c - 1], c + 20);
        EXPECT_EQ(b[2516 + c - 1], c + 40);
    }

    MAP_DEFINITION_RECORD back;
    DECODE_WORLD_RECORD(bytes, back);
    EXPECT_EQ(back, w);
}

// A length byte beyond the field's capacity would make the name run into the
// next field; it is read as a full-length name instead.
TEST(RecordLayout, OverlongLengthByteIsCutToTheField) {
    MAP_DEFINITION_RECORD w;
    w.M_REG_NAMES[1] = "Alpha";
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(w, bytes);
    // Taken at its word, a length of 200 from 1504 would reach byte 1704, inside the name of
    // region 13.
    bytes[1504] = 200;
    for (int i = 1; i <= 15; ++i) bytes[1504 + i] = static_cast<uint8_t>('a' + i - 1);
    MAP_DEFINITION_RECORD back;
    DECODE_WORLD_RECORD(bytes, back);
    EXPECT_EQ(back.M_REG_NAMES[1], "abcdefghijklmno");
    // Region 2's length byte at 1520 comes right after the 15 characters, so an empty name here
    // shows that the cut did not shift the next field.
    EXPECT_EQ(back.M_REG_NAMES[2], "");
}
