#include "game/world_file.h"

#include "game/records_io.h"

DOS_FILE WORLD_FILE;

int16_t OPEN_WORLD_FILE(const std::string& file_name) {
    ASSIGN(WORLD_FILE, file_name);
    // The game only ever reads a world: opened read-only, a write-protected
    // world file or an installed game's folder serves as well as any other.
    const uint8_t mode = FILEMODE;
    FILEMODE = 0;
    RESET(WORLD_FILE, WORLD_RECORD_SIZE);
    FILEMODE = mode;
    int16_t error = IORESULT();
    // A missing world is created empty; its record then fails to read.
    if (error == IO_FILE_NOT_FOUND) {
        REWRITE(WORLD_FILE, WORLD_RECORD_SIZE);
        error = IORESULT();
    }
    if (error != 0) return error;
    SEEK(WORLD_FILE, 0);
    return IORESULT();
}

bool LOAD_WORLD_DETAILS(const std::string& filename) {
    if (OPEN_WORLD_FILE(filename) != 0) return false;
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    READ_RECORD(WORLD_FILE, bytes.data());
    // The read's error is taken first so that the close still happens: a
    // pending error would skip it and leave the file open.
    const int16_t read_error = IORESULT();
    CLOSE(WORLD_FILE);
    const int16_t close_error = IORESULT();
    if (read_error != 0 || close_error != 0) return false;

    MAP_DEFINITION_RECORD world;
    DECODE_WORLD_RECORD(bytes, world);
    if (!WORLD_RECORD_VALID(world)) return false;

    WORLD_NAME = world.M_WORLD_NAME;
    MAP_FILE_NAME = world.M_MAP_FILE_NAME;
    MAX_CONT = world.M_MAX_CONT;
    MAX_REG = world.M_MAX_REG;
    POS = world.M_POS;
    REG_CONTS = world.M_REG_CONTS;
    NUM_LINKS = world.M_NUM_LINKS;
    EDGE_CONT = world.M_EDGE_CONT;
    LINKS = world.M_LINKS;
    REG_NAMES = world.M_REG_NAMES;
    CONT_NAMES = world.M_CONT_NAMES;
    CONT_VALUE = world.M_CONT_VALUE;
    CONT_SIZES = world.M_CONT_SIZES;
    RECOUNT_HOLDINGS();
    return true;
}

namespace {

// The world file's fields in file order, for writing and reading alike.
template <typename IO>
void WORLD_FIELDS(IO& io, FIELDS_OF<IO, MAP_DEFINITION_RECORD> r) {
    io.STRING(r.M_WORLD_NAME);
    io.STRING(r.M_MAP_FILE_NAME);
    io.INTEGER(r.M_MAX_CONT);
    io.INTEGER(r.M_MAX_REG);
    for (int reg = 1; reg <= ABS_MAX_REG; ++reg)
        for (int k = 1; k <= 4; ++k) io.WORD(r.M_POS[reg][k]);
    for (int reg = 1; reg <= ABS_MAX_REG; ++reg) io.BYTE(r.M_REG_CONTS[reg]);
    for (int reg = 1; reg <= ABS_MAX_REG; ++reg) io.BYTE(r.M_NUM_LINKS[reg]);
    for (int reg = 1; reg <= ABS_MAX_REG; ++reg) io.BYTE(r.M_EDGE_CONT[reg]);
    for (int reg = 1; reg <= ABS_MAX_REG; ++reg)
        for (int l = 1; l <= MAX_LINK; ++l) io.BYTE(r.M_LINKS[reg][l]);
    for (int reg = 1; reg <= ABS_MAX_REG; ++reg) io.STRING(r.M_REG_NAMES[reg]);
    for (int c = 1; c <= ABS_MAX_CONT; ++c) io.STRING(r.M_CONT_NAMES[c]);
    for (int c = 1; c <= ABS_MAX_CONT; ++c) io.BYTE(r.M_CONT_VALUE[c]);
    for (int c = 1; c <= ABS_MAX_CONT; ++c) io.BYTE(r.M_CONT_SIZES[c]);
}

}  // namespace

void ENCODE_WORLD_RECORD(const MAP_DEFINITION_RECORD& r, std::array<uint8_t, WORLD_RECORD_SIZE>& bytes) {
    RECORD_WRITER w{bytes};
    WORLD_FIELDS(w, r);
}

void DECODE_WORLD_RECORD(const std::array<uint8_t, WORLD_RECORD_SIZE>& bytes, MAP_DEFINITION_RECORD& r) {
    RECORD_READER rd{bytes};
    WORLD_FIELDS(rd, r);
}

MAP_DEFINITION_RECORD CURRENT_WORLD_RECORD() {
    MAP_DEFINITION_RECORD r;
    r.M_WORLD_NAME = WORLD_NAME;
    r.M_MAP_FILE_NAME = MAP_FILE_NAME;
    r.M_MAX_CONT = MAX_CONT;
    r.M_MAX_REG = MAX_REG;
    r.M_POS = POS;
    r.M_REG_CONTS = REG_CONTS;
    r.M_NUM_LINKS = NUM_LINKS;
    r.M_EDGE_CONT = EDGE_CONT;
    r.M_LINKS = LINKS;
    r.M_REG_NAMES = REG_NAMES;
    r.M_CONT_NAMES = CONT_NAMES;
    r.M_CONT_VALUE = CONT_VALUE;
    r.M_CONT_SIZES = CONT_SIZES;
    return r;
}

namespace {

int TIMES_LINKED(const MAP_DEFINITION_RECORD& w, int from, int to) {
    int times = 0;
    for (int l = 1; l <= w.M_NUM_LINKS[from]; ++l)
        if (w.M_LINKS[from][l] == to) ++times;
    return times;
}

// The map area the picture covers; a seed point outside it would put a
// figure's box off the screen by any distance.
constexpr int SEED_MIN_X = 0, SEED_MAX_X = 639, SEED_MIN_Y = 30, SEED_MAX_Y = 300;

bool SEED_INSIDE(uint16_t x, uint16_t y) {
    return x >= SEED_MIN_X && x <= SEED_MAX_X && y >= SEED_MIN_Y && y <= SEED_MAX_Y;
}

// The console acts on these rather than showing them: a name holding one
// would move the cursor, ring the bell or start an escape sequence.
template <std::size_t N>
bool NAME_PRINTABLE(const PSTRING<N>& name) {
    for (char c : name.str())
        switch (static_cast<unsigned char>(c)) {
            case 7: case 8: case 10: case 13: case 27: return false;
            default: break;
        }
    return true;
}

}  // namespace

// Every part of the game indexes its tables by these numbers without looking,
// so a world that breaks one of them is refused rather than played on.
std::string WORLD_RECORD_FAULT(const MAP_DEFINITION_RECORD& w) {
    const int regions = w.M_MAX_REG;
    const int continents = w.M_MAX_CONT;
    const auto N = [](int v) { return std::to_string(v); };
    if (regions < 1 || regions > ABS_MAX_REG)
        return "the world has " + N(regions) + " regions; a world has 1 to " + N(ABS_MAX_REG);
    if (continents < 1 || continents > ABS_MAX_CONT)
        return "the world has " + N(continents) + " continents; a world has 1 to " + N(ABS_MAX_CONT);

    ARRAY_1<int, ABS_MAX_CONT> members{};
    for (int r = 1; r <= regions; ++r) {
        const std::string region = "region " + N(r);
        const int cont = w.M_REG_CONTS[r];
        if (cont < 1 || cont > continents) return region + " is in continent " + N(cont) + ", which does not exist";
        // The continent bonus count walks the regions once, continent by continent.
        if (r > 1 && cont < w.M_REG_CONTS[r - 1])
            return region + " is in continent " + N(cont) + " but follows a region of continent " +
                   N(w.M_REG_CONTS[r - 1]) + ": regions are numbered continent by continent";
        ++members[cont];
        if (w.M_NUM_LINKS[r] > MAX_LINK)
            return region + " has " + N(w.M_NUM_LINKS[r]) + " links; at most " + N(MAX_LINK) + " fit";
        for (int l = 1; l <= w.M_NUM_LINKS[r]; ++l)
            if (w.M_LINKS[r][l] < 1 || w.M_LINKS[r][l] > regions)
                return region + " links to region " + N(w.M_LINKS[r][l]) + ", which does not exist";
        const auto& pos = w.M_POS[r];
        if (!SEED_INSIDE(pos[1], pos[2]) || (!(pos[3] == 0 && pos[4] == 0) && !SEED_INSIDE(pos[3], pos[4])))
            return region + " has a seed point outside the map area (x 0..639, y 30..300)";
        if (!NAME_PRINTABLE(w.M_REG_NAMES[r])) return region + "'s name holds a code the console acts on";
    }
    if (!NAME_PRINTABLE(w.M_WORLD_NAME)) return "the world's name holds a code the console acts on";
    for (int c = 1; c <= continents; ++c)
        if (!NAME_PRINTABLE(w.M_CONT_NAMES[c])) return "continent " + N(c) + "'s name holds a code the console acts on";
    for (int c = 1; c <= continents; ++c) {
        if (members[c] == 0) return "continent " + N(c) + " has no region";
        if (w.M_CONT_SIZES[c] != members[c])
            return "continent " + N(c) + " gives its size as " + N(w.M_CONT_SIZES[c]) + " but has " + N(members[c]) +
                   " regions";
    }

    for (int r = 1; r <= regions; ++r) {
        bool crosses = false;
        for (int l = 1; l <= w.M_NUM_LINKS[r]; ++l) {
            const int other = w.M_LINKS[r][l];
            // A link listed twice would be fought over twice in one attack.
            if (TIMES_LINKED(w, r, other) != 1)
                return "region " + N(r) + " lists its link to region " + N(other) + " more than once";
            if (TIMES_LINKED(w, other, r) != 1)
                return "region " + N(r) + " links to region " + N(other) + ", which does not link back";
            if (w.M_REG_CONTS[other] != w.M_REG_CONTS[r]) crosses = true;
        }
        if (w.M_EDGE_CONT[r] != (crosses ? 1 : 0))
            return "region " + N(r) + "'s edge flag says " + (crosses ? "it has no link" : "it has a link") +
                   " to another continent, and its links say otherwise";
    }
    return {};
}

bool WORLD_RECORD_VALID(const MAP_DEFINITION_RECORD& w) { return WORLD_RECORD_FAULT(w).empty(); }
