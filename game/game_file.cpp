// Saved games: the 992-byte record written and read field by field.
#include "game/game_file.h"

#include <algorithm>
#include <optional>
#include <random>
#include <span>
#include <string_view>

#include "game/records_io.h"
#include "game/world_file.h"

DOS_FILE GAME_FILE;

namespace {

template <typename T>
bool in_range(T value, long low, long high) {
    return value >= low && value <= high;
}

bool is_boolean(uint8_t b) { return b <= 1; }

// The temporary copy a save is written to before it takes the file's place:
// the same name with the extension DOS programs use for such files, or, when a
// file of that name is there already, one of $01..$99. The copy is created new,
// so that a failed save removes nothing but what it made itself.
//
// A save cut short leaves its copy behind, and a copy of ours cannot be told
// from another program's file of that name (a copy of a save is a save), so
// none of them is ever removed. When all the names are taken the copy gets one
// that no one has: the extension "$" and six letters and digits drawn at
// random, which no DOS program makes.
bool create_temporary(const std::string& filename, DOS_FILE& temp) {
    std::size_t dot = filename.rfind('.');
    const std::string base = dot == std::string::npos ? filename : filename.substr(0, dot);
    static constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::optional<std::random_device> random;
    // 100 draws from 62^6 names: only a folder that holds them all runs out.
    for (int n = 0; n < 200; ++n) {
        std::string ext;
        if (n == 0) {
            ext = "$$$";
        } else if (n < 100) {
            ext = (n < 10 ? "$0" : "$") + std::to_string(n);
        } else {
            if (!random) random.emplace();
            ext = "$";
            for (int i = 0; i < 6; ++i) ext += LETTERS[(*random)() % LETTERS.size()];
        }
        ASSIGN(temp, base + "." + ext);
        CREATE_NEW(temp, 1);
        const int16_t error = IORESULT();
        if (error == 0) return true;
        if (error != IO_FILE_EXISTS) return false;
    }
    return false;
}

// Reads the world a save names, as LOAD_WORLD_DETAILS will, without touching
// the world tables.
bool read_world_of_save(const std::string& name, MAP_DEFINITION_RECORD& world) {
    DOS_FILE f;
    ASSIGN(f, name);
    const uint8_t mode = FILEMODE;
    FILEMODE = 0;
    RESET(f, WORLD_RECORD_SIZE);
    FILEMODE = mode;
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    READ_RECORD(f, bytes.data());
    const int16_t read_error = IORESULT();
    CLOSE(f);
    const int16_t close_error = IORESULT();
    if (read_error != 0 || close_error != 0) return false;
    DECODE_WORLD_RECORD(bytes, world);
    return WORLD_RECORD_VALID(world);
}

void install(const SAVE_DATA_REC& s) {
    WORLD_FILE_NAME = s.WORLD_FILE_NAME;
    GAME = s.GAME;
    REGIONS = s.REGIONS;
    REG_DANGER = s.REG_DANGER;
    CONTS = s.CONTS;
    AVERAGE_CONTS = s.AVERAGE_CONTS;
    TOTAL_CONTS = s.TOTAL_CONTS;
    PROFILE_CONTS = s.PROFILE_CONTS;
    PLAYERS = s.PLAYERS;
    CURR_PLAYER = s.CURR_PLAYER;
    PLAYER_ATTACK = s.PLAYER_ATTACK != 0;
    CARD_GIVEN = s.CARD_GIVEN != 0;
    DEL_FACTOR = s.DEL_FACTOR;
    WAITS = s.WAITS != 0;
    RECOUNT_HOLDINGS();
}

}  // namespace

// --- The record

SAVE_DATA_REC CURRENT_SAVE_RECORD() {
    SAVE_DATA_REC s{};
    s.WORLD_FILE_NAME = WORLD_FILE_NAME;
    s.GAME = GAME;
    s.REGIONS = REGIONS;
    s.REG_DANGER = REG_DANGER;
    s.CONTS = CONTS;
    s.AVERAGE_CONTS = AVERAGE_CONTS;
    s.TOTAL_CONTS = TOTAL_CONTS;
    s.PROFILE_CONTS = PROFILE_CONTS;
    s.PLAYERS = PLAYERS;
    s.CURR_PLAYER = CURR_PLAYER;
    s.PLAYER_ATTACK = PLAYER_ATTACK ? 1 : 0;
    // A loaded game starts its human turn afresh, so the card flag is never kept.
    s.CARD_GIVEN = 0;
    s.DEL_FACTOR = DEL_FACTOR;
    s.WAITS = WAITS ? 1 : 0;
    return s;
}

namespace {

// The saved game's fields in file order, for writing and reading alike.
template <typename IO>
void SAVE_FIELDS(IO& io, FIELDS_OF<IO, SAVE_DATA_REC> s) {
    io.STRING(s.WORLD_FILE_NAME);
    FIELDS(io, s.GAME);
    for (int r = 1; r <= ABS_MAX_REG; ++r) FIELDS(io, s.REGIONS[r]);
    for (int r = 1; r <= ABS_MAX_REG; ++r) io.INTEGER(s.REG_DANGER[r]);
    for (int c = 1; c <= ABS_MAX_CONT; ++c) io.BYTE(s.CONTS[c]);
    for (int c = 1; c <= ABS_MAX_CONT; ++c) io.INTEGER(s.AVERAGE_CONTS[c]);
    for (int c = 1; c <= ABS_MAX_CONT; ++c) io.INTEGER(s.TOTAL_CONTS[c]);
    for (int c = 1; c <= ABS_MAX_CONT; ++c)
        for (int p = 1; p <= ABS_MAX_PLAYER; ++p) io.INTEGER(s.PROFILE_CONTS[c][p]);
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p) FIELDS(io, s.PLAYERS[p]);
    io.INTEGER(s.CURR_PLAYER);
    io.BYTE(s.PLAYER_ATTACK);
    io.BYTE(s.CARD_GIVEN);
    io.INTEGER(s.DEL_FACTOR);
    io.BYTE(s.WAITS);
    io.INTEGER(s.UNUSED1);
    for (std::size_t i = 0; i < s.UNUSED.size(); ++i) io.BYTE(s.UNUSED[i]);
}

}  // namespace

void ENCODE_SAVE_RECORD(const SAVE_DATA_REC& s, SAVE_BYTES& bytes) {
    bytes.fill(0);
    RECORD_WRITER w{std::span<uint8_t>(bytes)};
    SAVE_FIELDS(w, s);
}

bool DECODE_SAVE_RECORD(const SAVE_BYTES& bytes, SAVE_DATA_REC& s) {
    if (bytes[0] > decltype(s.WORLD_FILE_NAME)::capacity()) return false;
    RECORD_READER rd{std::span<const uint8_t>(bytes)};
    SAVE_FIELDS(rd, s);
    return true;
}

// The checks cover every value that some part of the game uses as a table
// index or relies on to terminate: a file that passes can be played without
// reaching outside a table, whatever else it holds.
bool SAVE_RECORD_VALID(const SAVE_DATA_REC& s) {
    if (!PLAIN_FILE_NAME(s.WORLD_FILE_NAME.str())) return false;

    const GAME_DATA_REC& g = s.GAME;
    if (!in_range(g.NUM_PLAYERS, 2, ABS_MAX_PLAYER)) return false;
    const int16_t np = g.NUM_PLAYERS;
    if (!is_boolean(g.SIMULATION_MODE) || !is_boolean(g.RETREAT_ALLOWED)) return false;
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        for (int a = 1; a <= MAX_ATTRIB; ++a)
            if (!in_range(g.PLAYER_ATTRIBS[p][a], 1, 4)) return false;
    if (!in_range(g.MEGAPOWER, 0, np) || !in_range(g.HUMAN_PLAYER, 0, np) || !in_range(g.PREV_HUMAN, 0, np))
        return false;
    if ((g.SIMULATION_MODE != 0) != (g.HUMAN_PLAYER == 0)) return false;
    // A game that no number of regions can win, a level the map screen has no
    // rule for or a move limit the forms never give. The round counter takes
    // any value: in play too it goes on from -32768 past round 32767, and no
    // table is indexed by it.
    if (!in_range(g.END_CONDITION, 1, ABS_MAX_REG) || !in_range(g.LEVEL, 1, 4) ||
        !in_range(g.NUM_MOVE_ARMIES, 1, 99) || !in_range(g.MEGA_COUNT, 0, MEGA_DURATION))
        return false;

    std::array<int16_t, ABS_MAX_PLAYER + 1> regs{};
    std::array<int32_t, ABS_MAX_PLAYER + 1> armies{};
    for (int r = 1; r <= ABS_MAX_REG; ++r) {
        const REG_REC& reg = s.REGIONS[r];
        if (!in_range(reg.ARMIES, 0, MAX_REGION_ARMIES) || !in_range(reg.PLAYER, 0, np)) return false;
        if ((reg.ARMIES > 0) != (reg.PLAYER != 0)) return false;
        ++regs[reg.PLAYER];
        armies[reg.PLAYER] += reg.ARMIES;
    }
    for (int c = 1; c <= ABS_MAX_CONT; ++c)
        if (!in_range(s.CONTS[c], 0, np)) return false;
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p) {
        const PLAYER_REC& pl = s.PLAYERS[p];
        if (pl.REGS != regs[p] || pl.ARMIES != armies[p]) return false;
        if (!in_range(pl.NEXT_REG, 0, ABS_MAX_REG) || !in_range(pl.NEXT_CONT, 0, ABS_MAX_CONT) ||
            !in_range(pl.CURRENT_ENEMY, 0, np))
            return false;
        if (pl.CARD_ARRAY[1] + pl.CARD_ARRAY[2] + pl.CARD_ARRAY[3] > 5 || pl.CARD_ARRAY[4] != 0) return false;
    }
    if (!in_range(s.CURR_PLAYER, 1, np)) return false;
    if (!is_boolean(s.PLAYER_ATTACK) || !is_boolean(s.CARD_GIVEN) || !is_boolean(s.WAITS)) return false;
    return in_range(s.DEL_FACTOR, 0, 999);
}

// A player counted as holding a region that its world does not have could never
// be reached on the map, and a pursued continent outside the world has no size
// to divide by.
bool SAVE_FITS_WORLD(const SAVE_DATA_REC& s, int16_t max_reg, int16_t max_cont) {
    // More players than regions could never all be dealt one; a win needs no
    // more regions than the world has.
    if (s.GAME.NUM_PLAYERS > max_reg || s.GAME.END_CONDITION > max_reg) return false;
    for (int r = max_reg + 1; r <= ABS_MAX_REG; ++r)
        if (s.REGIONS[r].PLAYER != 0 || s.REGIONS[r].ARMIES != 0) return false;
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        if (s.PLAYERS[p].NEXT_REG > max_reg || s.PLAYERS[p].NEXT_CONT > max_cont) return false;
    return true;
}

// --- The challenger's block

namespace {

constexpr std::string_view CHALLENGER_MARK = "CHALLNGR";

uint32_t CRC32(const uint8_t* bytes, std::size_t size) {
    uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

}  // namespace

CHALLENGER_BLOCK ENCODE_CHALLENGER_BLOCK(uint16_t challengers, const SAVE_BYTES& record) {
    CHALLENGER_BLOCK b{};
    std::copy(CHALLENGER_MARK.begin(), CHALLENGER_MARK.end(), b.begin());
    b[8] = static_cast<uint8_t>(challengers & 0xFF);
    b[9] = static_cast<uint8_t>(challengers >> 8);
    const uint32_t crc = CRC32(record.data(), record.size());
    for (int i = 0; i < 4; ++i) b[10 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return b;
}

bool IS_CHALLENGER_BLOCK(const uint8_t* bytes, std::size_t size) {
    return size >= CHALLENGER_MARK.size() && std::equal(CHALLENGER_MARK.begin(), CHALLENGER_MARK.end(), bytes);
}

uint16_t DECODE_CHALLENGER_BLOCK(const uint8_t* bytes, std::size_t size, const SAVE_BYTES& record) {
    if (size < CHALLENGER_BLOCK_SIZE || !IS_CHALLENGER_BLOCK(bytes, size)) return 0;
    const CHALLENGER_BLOCK expected = ENCODE_CHALLENGER_BLOCK(0, record);
    if (!std::equal(expected.begin() + 10, expected.end(), bytes + 10)) return 0;
    return static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
}

// --- The file

int16_t OPEN_GAME_FILE(const std::string& file_name) {
    IORESULT();  // an error left over from elsewhere must not block this open
    ASSIGN(GAME_FILE, file_name);
    RESET(GAME_FILE, SAVE_RECORD_SIZE);
    int16_t result = IORESULT();
    if (result == IO_FILE_NOT_FOUND) {
        REWRITE(GAME_FILE, SAVE_RECORD_SIZE);
        result = IORESULT();
    }
    if (result != 0) return result;
    SEEK(GAME_FILE, 0);
    return IORESULT();
}

// The new record and the old file's tail go to a temporary copy first, which
// takes the file's place only once every byte of it has been written and has
// reached the disk: a disk that fills up half-way, a kill or a power cut leaves
// the previous save whole, and a first save leaves no file of its name.
bool SAVE_GAME(const std::string& filename) {
    SAVE_BYTES bytes;
    ENCODE_SAVE_RECORD(CURRENT_SAVE_RECORD(), bytes);

    // An existing file is opened in place, as an in-place save would open it: a
    // read-only file or a directory fails here. A new name is not made until the
    // copy is renamed to it; a name that cannot be made fails there.
    IORESULT();  // an error left over from elsewhere must not block this save
    DOS_FILE old_file;
    ASSIGN(old_file, filename);
    RESET(old_file, 1);
    const int16_t open_error = IORESULT();
    if (open_error != 0 && open_error != IO_FILE_NOT_FOUND) return false;
    const int32_t old_size = open_error == 0 ? FILESIZE(old_file) : 0;
    if (IORESULT() != 0) return false;

    // The old file's own challenger block, if it has one, gives way to this
    // save's, or goes with a save that has none.
    int32_t tail = SAVE_RECORD_SIZE;
    if (old_size >= SAVE_RECORD_SIZE + CHALLENGER_BLOCK_SIZE) {
        CHALLENGER_BLOCK old_block{};
        SEEK(old_file, SAVE_RECORD_SIZE);
        READ_RECORDS(old_file, old_block.data(), CHALLENGER_BLOCK_SIZE);
        if (IORESULT() != 0) return false;
        if (IS_CHALLENGER_BLOCK(old_block.data(), old_block.size())) tail += CHALLENGER_BLOCK_SIZE;
    }

    DOS_FILE temp;
    if (!create_temporary(filename, temp)) return false;
    for (uint8_t b : bytes) WRITE_RECORD(temp, &b);
    if (CHALLENGERS != 0)
        for (uint8_t b : ENCODE_CHALLENGER_BLOCK(CHALLENGERS, bytes)) WRITE_RECORD(temp, &b);
    if (old_size > tail) {
        SEEK(old_file, tail);
        for (int32_t i = tail; i < old_size; ++i) {
            uint8_t b = 0;
            READ_RECORD(old_file, &b);
            WRITE_RECORD(temp, &b);
        }
    }
    if (open_error == 0) CLOSE(old_file);
    COMMIT(temp);
    CLOSE(temp);
    RENAME(temp, filename);
    if (IORESULT() == 0) {
        // The save has taken the old one's place; a folder the host cannot keep
        // now changes nothing of that.
        COMMIT_FOLDER(filename);
        IORESULT();
        return true;
    }
    ERASE(temp);
    IORESULT();
    return false;
}

bool LOAD_GAME(const std::string& filename) {
    // A load only reads: a write-protected save loads as well as any other.
    const uint8_t mode = FILEMODE;
    FILEMODE = 0;
    // The open makes a missing file, for a save's sake; a load of a name that is
    // not there (gone since the dialogue listed it) fails before it, so that no
    // empty save is left behind for the next listing to offer.
    DOS_FILE probe;
    ASSIGN(probe, filename);
    RESET(probe, SAVE_RECORD_SIZE);
    const int16_t probe_error = IORESULT();
    CLOSE(probe);
    IORESULT();
    const int16_t open_error = probe_error == IO_FILE_NOT_FOUND ? probe_error : OPEN_GAME_FILE(filename);
    FILEMODE = mode;
    if (open_error != 0) return false;
    SAVE_BYTES bytes{};
    READ_RECORD(GAME_FILE, bytes.data());
    const int16_t read_error = IORESULT();
    CLOSE(GAME_FILE);
    const int16_t close_error = IORESULT();
    if (read_error != 0 || close_error != 0) return false;
    // The challenger's block, when the save has one; a file that ends sooner has none.
    CHALLENGER_BLOCK block{};
    int32_t block_size = 0;
    {
        FILEMODE = 0;
        DOS_FILE f;
        ASSIGN(f, filename);
        RESET(f, 1);
        SEEK(f, SAVE_RECORD_SIZE);
        block_size = READ_RECORDS(f, block.data(), CHALLENGER_BLOCK_SIZE);
        CLOSE(f);
        FILEMODE = mode;
        if (IORESULT() != 0) block_size = 0;
    }
    const uint16_t challengers = DECODE_CHALLENGER_BLOCK(block.data(), static_cast<std::size_t>(block_size), bytes);

    SAVE_DATA_REC s{};
    if (!DECODE_SAVE_RECORD(bytes, s) || !SAVE_RECORD_VALID(s)) return false;
    // The world is checked before anything is copied, so that a save whose world
    // is missing or does not match leaves the running game as it was.
    MAP_DEFINITION_RECORD world;
    if (!read_world_of_save(s.WORLD_FILE_NAME.str(), world)) return false;
    if (!SAVE_FITS_WORLD(s, world.M_MAX_REG, world.M_MAX_CONT)) return false;
    // Only the game's players can be played by the challenger.
    if ((challengers & ~(((1U << (s.GAME.NUM_PLAYERS + 1)) - 1U) & ~1U)) != 0) return false;
    install(s);
    CHALLENGERS = challengers;
    return true;
}
