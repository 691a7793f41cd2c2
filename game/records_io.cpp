#include "game/records_io.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void OUT_OF_RECORD() {
    std::fputs("velmoria: a record field reaches past the end of its record\n", stderr);
    std::abort();
}

}  // namespace

void RECORD_WRITER::BYTE(uint8_t value) {
    if (AT >= BYTES.size()) OUT_OF_RECORD();
    BYTES[AT++] = value;
}
void RECORD_WRITER::WORD(uint16_t value) {
    BYTE(static_cast<uint8_t>(value & 0xFF));
    BYTE(static_cast<uint8_t>(value >> 8));
}
void RECORD_WRITER::INTEGER(int16_t value) { WORD(static_cast<uint16_t>(value)); }
void RECORD_WRITER::LONGINT(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    WORD(static_cast<uint16_t>(v & 0xFFFF));
    WORD(static_cast<uint16_t>(v >> 16));
}

uint8_t RECORD_READER::BYTE() {
    if (AT >= BYTES.size()) OUT_OF_RECORD();
    return BYTES[AT++];
}
uint16_t RECORD_READER::WORD() {
    const uint16_t low = BYTE();
    const uint16_t high = BYTE();
    return static_cast<uint16_t>(low | (high << 8));
}
int16_t RECORD_READER::INTEGER() { return static_cast<int16_t>(WORD()); }
int32_t RECORD_READER::LONGINT() {
    const uint32_t low = WORD();
    const uint32_t high = WORD();
    return static_cast<int32_t>(low | (high << 16));
}

void WRITE_FIELDS(RECORD_WRITER& w, const REG_REC& r) {
    w.INTEGER(r.ARMIES);
    w.INTEGER(r.PLAYER);
}

void READ_FIELDS(RECORD_READER& rd, REG_REC& r) {
    r.ARMIES = rd.INTEGER();
    r.PLAYER = rd.INTEGER();
}

void WRITE_FIELDS(RECORD_WRITER& w, const PLAYER_REC& p) {
    w.LONGINT(p.ARMIES);
    w.INTEGER(p.REGS);
    w.BYTE(p.NEXT_REG);
    w.BYTE(p.NEXT_CONT);
    w.BYTE(p.CURRENT_ENEMY);
    w.INTEGER(p.REVENGE_MODE);
    for (int k = 1; k <= 4; ++k) w.BYTE(p.CARD_ARRAY[k]);
}

void READ_FIELDS(RECORD_READER& rd, PLAYER_REC& p) {
    p.ARMIES = rd.LONGINT();
    p.REGS = rd.INTEGER();
    p.NEXT_REG = rd.BYTE();
    p.NEXT_CONT = rd.BYTE();
    p.CURRENT_ENEMY = rd.BYTE();
    p.REVENGE_MODE = rd.INTEGER();
    for (int k = 1; k <= 4; ++k) p.CARD_ARRAY[k] = rd.BYTE();
}

void WRITE_FIELDS(RECORD_WRITER& w, const GAME_DATA_REC& g) {
    w.INTEGER(g.NUM_PLAYERS);
    w.INTEGER(g.INTEL_OFF);
    w.INTEGER(g.INTEL_DEF);
    w.BYTE(g.SIMULATION_MODE);
    w.BYTE(g.RETREAT_ALLOWED);
    w.INTEGER(g.END_CONDITION);
    w.INTEGER(g.LEVEL);
    w.INTEGER(g.TURN);
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        for (int a = 1; a <= MAX_ATTRIB; ++a) w.BYTE(g.PLAYER_ATTRIBS[p][a]);
    w.INTEGER(g.MEGAPOWER);
    w.INTEGER(g.MEGA_COUNT);
    w.INTEGER(g.NUM_MOVE_ARMIES);
    w.INTEGER(g.HUMAN_PLAYER);
    w.INTEGER(g.PREV_HUMAN);
    for (uint8_t b : g.SPARE) w.BYTE(b);
}

void READ_FIELDS(RECORD_READER& rd, GAME_DATA_REC& g) {
    g.NUM_PLAYERS = rd.INTEGER();
    g.INTEL_OFF = rd.INTEGER();
    g.INTEL_DEF = rd.INTEGER();
    g.SIMULATION_MODE = rd.BYTE();
    g.RETREAT_ALLOWED = rd.BYTE();
    g.END_CONDITION = rd.INTEGER();
    g.LEVEL = rd.INTEGER();
    g.TURN = rd.INTEGER();
    for (int p = 1; p <= ABS_MAX_PLAYER; ++p)
        for (int a = 1; a <= MAX_ATTRIB; ++a) g.PLAYER_ATTRIBS[p][a] = rd.BYTE();
    g.MEGAPOWER = rd.INTEGER();
    g.MEGA_COUNT = rd.INTEGER();
    g.NUM_MOVE_ARMIES = rd.INTEGER();
    g.HUMAN_PLAYER = rd.INTEGER();
    g.PREV_HUMAN = rd.INTEGER();
    for (uint8_t& b : g.SPARE) b = rd.BYTE();
}

void ENCODE_REG_REC(const REG_REC& r, std::span<uint8_t, REG_REC_SIZE> bytes) {
    RECORD_WRITER w{bytes};
    WRITE_FIELDS(w, r);
}
void DECODE_REG_REC(std::span<const uint8_t, REG_REC_SIZE> bytes, REG_REC& r) {
    RECORD_READER rd{bytes};
    READ_FIELDS(rd, r);
}
void ENCODE_PLAYER_REC(const PLAYER_REC& p, std::span<uint8_t, PLAYER_REC_SIZE> bytes) {
    RECORD_WRITER w{bytes};
    WRITE_FIELDS(w, p);
}
void DECODE_PLAYER_REC(std::span<const uint8_t, PLAYER_REC_SIZE> bytes, PLAYER_REC& p) {
    RECORD_READER rd{bytes};
    READ_FIELDS(rd, p);
}
void ENCODE_GAME_DATA_REC(const GAME_DATA_REC& g, std::span<uint8_t, GAME_DATA_REC_SIZE> bytes) {
    RECORD_WRITER w{bytes};
    WRITE_FIELDS(w, g);
}
void DECODE_GAME_DATA_REC(std::span<const uint8_t, GAME_DATA_REC_SIZE> bytes, GAME_DATA_REC& g) {
    RECORD_READER rd{bytes};
    READ_FIELDS(rd, g);
}
