/*
 * Turns records into little-endian byte images and back. Each ENCODE or DECODE function puts a
 * fresh writer or reader at the start of a fixed-size span and hands it to the FIELDS template,
 * which visits the fields in file order. Wider values are built from BYTE, so the bounds check and
 * the advance of AT sit in one place per direction. Both directions share one field list, which
 * keeps their layouts the same.
 */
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
// Low byte first: 0x1234 goes out as 34, then 12.
void RECORD_WRITER::WORD(uint16_t value) {
    BYTE(static_cast<uint8_t>(value & 0xFF));
    BYTE(static_cast<uint8_t>(value >> 8));
}
void RECORD_WRITER::INTEGER(int16_t value) { WORD(static_cast<uint16_t>(value)); }
void RECORD_WRITER::LONGINT(int32_t value) {
    // The unsigned copy lets negative values be split by plain shifts: -2 becomes FFFFFFFE and is
    // stored as FE FF FF FF.
    const auto v = static_cast<uint32_t>(value);
    WORD(static_cast<uint16_t>(v & 0xFFFF));
    WORD(static_cast<uint16_t>(v >> 16));
}

uint8_t RECORD_READER::BYTE() {
    if (AT >= BYTES.size()) OUT_OF_RECORD();
    return BYTES[AT++];
}
uint16_t RECORD_READER::WORD() {
    // Two statements fix the order of the reads; inside one expression the two BYTE calls could
    // run in either order.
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

void WRITE_FIELDS(RECORD_WRITER& w, const REG_REC& r) { FIELDS(w, r); }
void READ_FIELDS(RECORD_READER& rd, REG_REC& r) { FIELDS(rd, r); }
void WRITE_FIELDS(RECORD_WRITER& w, const PLAYER_REC& p) { FIELDS(w, p); }
void READ_FIELDS(RECORD_READER& rd, PLAYER_REC& p) { FIELDS(rd, p); }
void WRITE_FIELDS(RECORD_WRITER& w, const GAME_DATA_REC& g) { FIELDS(w, g); }
void READ_FIELDS(RECORD_READER& rd, GAME_DATA_REC& g) { FIELDS(rd, g); }

void ENCODE_REG_REC(const REG_REC& r, std::span<uint8_t, REG_REC_SIZE> bytes) {
    RECORD_WRITER w{bytes};
    WRITE_FIELDS(w, r);
}
void DECODE_REG_REC(std::span<const uint8_t, REG_REC_SIZE> bytes, REG_REC& r) {
    RECORD_READER rd{bytes};
    READ_FIELDS(rd, r);
}
// The image is 4 + 2 + 1 + 1 + 1 + 2 + 4 = 15 bytes; a field added to the list needs
// PLAYER_REC_SIZE raised with it.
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
