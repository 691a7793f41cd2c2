#pragma once
// Byte images of the records that files store: every field in its declared
// order and width, little-endian, with nothing between fields. The world file
// and saved games are built from these pieces.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "game/world_data.h"

constexpr std::size_t REG_REC_SIZE = 4;
constexpr std::size_t PLAYER_REC_SIZE = 15;
constexpr std::size_t GAME_DATA_REC_SIZE = 80;

// Writes one field after another into a byte image. Writing past its end is a
// programming error and stops the program.
struct RECORD_WRITER {
    static constexpr bool WRITES = true;
    std::span<uint8_t> BYTES;
    std::size_t AT = 0;

    void BYTE(uint8_t value);
    void INTEGER(int16_t value);
    void WORD(uint16_t value);
    void LONGINT(int32_t value);
    // A length byte, then the N character positions; positions past the length
    // are written as 0.
    template <std::size_t N>
    void STRING(const PSTRING<N>& s) {
        BYTE(s.LEN);
        for (std::size_t i = 0; i < N; ++i) BYTE(i < s.LEN ? static_cast<uint8_t>(s.CHARS[i]) : 0);
    }
};

// Reads one field after another from a byte image.
struct RECORD_READER {
    static constexpr bool WRITES = false;
    std::span<const uint8_t> BYTES;
    std::size_t AT = 0;

    uint8_t BYTE();
    int16_t INTEGER();
    uint16_t WORD();
    int32_t LONGINT();
    // The same, into a field: a field list reads with these what it writes
    // with the writer's calls of the same names.
    void BYTE(uint8_t& field) { field = BYTE(); }
    void INTEGER(int16_t& field) { field = INTEGER(); }
    void WORD(uint16_t& field) { field = WORD(); }
    void LONGINT(int32_t& field) { field = LONGINT(); }
    // The filler after the length is never read. A length byte beyond the
    // field's capacity is taken as the capacity, so a damaged file cannot make
    // a string reach past its field.
    template <std::size_t N>
    void STRING(PSTRING<N>& s) {
        std::size_t len = BYTE();
        if (len > N) len = N;
        char chars[N];
        for (std::size_t i = 0; i < N; ++i) chars[i] = static_cast<char>(BYTE());
        s.assign(std::string_view(chars, len));
    }
};

// A record as a field list takes it: const for a writer, to be filled for a reader.
template <typename IO, typename REC>
using FIELDS_OF = std::conditional_t<IO::WRITES, const REC&, REC&>;

// The fields of each record in file order, one list for writing and reading
// alike (IO is a RECORD_WRITER or a RECORD_READER).
template <typename IO>
void FIELDS(IO& io, FIELDS_OF<IO, REG_REC> r) {
    io.INTEGER(r.ARMIES);
    io.INTEGER(r.PLAYER);
}

template <typename IO>
void FIELDS(IO& io, FIELDS_OF<IO, PLAYER_REC> p) {
    io.LONGINT(p.ARMIES);
    io.INTEGER(p.REGS);
    io.BYTE(p.NEXT_REG);
    io.BYTE(p.NEXT_CONT);
    io.BYTE(p.CURRENT_ENEMY);
    io.INTEGER(p.REVENGE_MODE);
    for (int k = 1; k <= 4; ++k) io.BYTE(p.CARD_ARRAY[k]);
}

template <typename IO>
void FIELDS(IO& io, FIELDS_OF<IO, GAME_DATA_REC> g) {
    io.INTEGER(g.NUM_PLAYERS);
    io.INTEGER(g.INTEL_OFF);
    io.INTEGER(g.INTEL_DEF);
    io.BYTE(g.SIMULATION_MODE);
    io.BYTE(g.RETREAT_ALLOWED);
    io.INTEGER(g.END_CONDITION);
    io.INTEGER(g.LEVEL);
    io.INTEGER(g.TURN);
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        for (int a = 1; a <= MAX_ATTRIB; ++a) io.BYTE(g.PLAYER_ATTRIBS[p][a]);
    io.INTEGER(g.MEGAPOWER);
    io.INTEGER(g.MEGA_COUNT);
    io.INTEGER(g.NUM_MOVE_ARMIES);
    io.INTEGER(g.HUMAN_PLAYER);
    io.INTEGER(g.PREV_HUMAN);
    for (std::size_t i = 0; i < g.SPARE.size(); ++i) io.BYTE(g.SPARE[i]);
}

void WRITE_FIELDS(RECORD_WRITER& w, const REG_REC& r);
void WRITE_FIELDS(RECORD_WRITER& w, const PLAYER_REC& p);
void WRITE_FIELDS(RECORD_WRITER& w, const GAME_DATA_REC& g);
void READ_FIELDS(RECORD_READER& rd, REG_REC& r);
void READ_FIELDS(RECORD_READER& rd, PLAYER_REC& p);
void READ_FIELDS(RECORD_READER& rd, GAME_DATA_REC& g);

void ENCODE_REG_REC(const REG_REC& r, std::span<uint8_t, REG_REC_SIZE> bytes);
void DECODE_REG_REC(std::span<const uint8_t, REG_REC_SIZE> bytes, REG_REC& r);
void ENCODE_PLAYER_REC(const PLAYER_REC& p, std::span<uint8_t, PLAYER_REC_SIZE> bytes);
void DECODE_PLAYER_REC(std::span<const uint8_t, PLAYER_REC_SIZE> bytes, PLAYER_REC& p);
void ENCODE_GAME_DATA_REC(const GAME_DATA_REC& g, std::span<uint8_t, GAME_DATA_REC_SIZE> bytes);
void DECODE_GAME_DATA_REC(std::span<const uint8_t, GAME_DATA_REC_SIZE> bytes, GAME_DATA_REC& g);
