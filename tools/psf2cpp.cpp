// psf2cpp: turns the console fonts (PC Screen Font, version 1 or 2, gzip'd, with a
// Unicode table) into the code page 437 bitmap fonts the platform links in.
//   psf2cpp FONT_8X14.psf.gz FONT_8X8.psf.gz OUTPUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"

namespace {

struct FONT {
    unsigned width = 0, height = 0, bytes_per_glyph = 0, glyph_count = 0;
    std::vector<uint8_t> glyphs;
    std::map<char32_t, unsigned> glyph_of;  // code point -> glyph
};

bool read_gzip(const char* path, std::vector<uint8_t>& data) {
    gzFile f = gzopen(path, "rb");
    if (!f) return false;
    uint8_t buffer[16384];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
    bool ok = n == 0;
    gzclose(f);
    return ok;
}

uint32_t le32(const std::vector<uint8_t>& d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t{d[at + 3]} << 24);
}

// Decodes one UTF-8 character of a PSF2 table entry.
char32_t utf8_at(const std::vector<uint8_t>& d, std::size_t& i) {
    uint8_t b = d[i++];
    int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 0; k < extra && i < d.size(); ++k) c = (c << 6) | (d[i++] & 0x3F);
    return c;
}

bool parse(const std::vector<uint8_t>& d, FONT& font, std::string& error) {
    std::size_t table = 0;
    bool has_table = false, psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        uint8_t mode = d[2];
        font.width = 8;
        font.height = d[3];
        font.bytes_per_glyph = font.height;
        font.glyph_count = (mode & 0x01) ? 512 : 256;
        has_table = (mode & 0x06) != 0;
        table = 4 + std::size_t{font.glyph_count} * font.bytes_per_glyph;
        if (d.size() < table) return error = "truncated glyphs", false;
        font.glyphs.assign(d.begin() + 4, d.begin() + static_cast<long>(table));
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        uint32_t header = le32(d, 8), flags = le32(d, 12);
        font.glyph_count = le32(d, 16);
        font.bytes_per_glyph = le32(d, 20);
        font.height = le32(d, 24);
        font.width = le32(d, 28);
        has_table = flags & 1;
        table = header + std::size_t{font.glyph_count} * font.bytes_per_glyph;
        if (d.size() < table) return error = "truncated glyphs", false;
        font.glyphs.assign(d.begin() + header, d.begin() + static_cast<long>(table));
    } else {
        return error = "not a PC Screen Font", false;
    }
    if (font.width != 8) return error = "glyphs are not 8 pixels wide", false;
    if (!has_table) return error = "no Unicode table", false;

    // Each glyph's entry lists the characters it shows; sequences (combined
    // characters) follow a separator and are of no use for single cells.
    std::size_t i = table;
    for (unsigned g = 0; g < font.glyph_count && i < d.size(); ++g) {
        bool in_sequence = false;
        while (i < d.size()) {
            char32_t c;
            if (psf2) {
                if (d[i] == 0xFF) { ++i; break; }
                if (d[i] == 0xFE) { ++i; in_sequence = true; continue; }
                c = utf8_at(d, i);
            } else {
                if (i + 1 >= d.size()) { i = d.size(); break; }
                c = d[i] | (d[i + 1] << 8);
                i += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) { in_sequence = true; continue; }
            }
            if (!in_sequence) font.glyph_of.emplace(c, g);
        }
    }
    return true;
}

bool load(const char* path, unsigned height, FONT& font) {
    std::vector<uint8_t> data;
    std::string error;
    if (!read_gzip(path, data)) error = "cannot read it";
    else if (parse(data, font, error) && font.height != height) error = "wrong glyph height";
    if (error.empty()) return true;
    std::fprintf(stderr, "psf2cpp: %s: %s\n", path, error.c_str());
    return false;
}

// The same shape under another code point, for fonts that have only the other.
struct ALTERNATIVE {
    char32_t WANTED, HELD;
};
constexpr ALTERNATIVE ALTERNATIVES[] = {
    {0x25BA, 0x25B6},  // black right-pointing pointer / triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer / triangle
};

// Glyphs of code page 437 that the console fonts lack, drawn for this program,
// in an 8x14 and an 8x8 form (rows top down, leftmost pixel in the high bit).
struct DRAWN_GLYPH {
    char32_t CODE;
    uint8_t TALL[14];
    uint8_t SHORT[8];
};
constexpr DRAWN_GLYPH DRAWN[] = {
    // peseta sign
    {0x20A7, {0, 0, 0xF8, 0xCC, 0xCC, 0xF8, 0xC4, 0xCE, 0xC4, 0xC5, 0xC2, 0, 0, 0},
             {0xF8, 0xCC, 0xF8, 0xC4, 0xCE, 0xC4, 0xC6, 0}},
    // reversed not sign
    {0x2310, {0, 0, 0, 0, 0, 0, 0xFE, 0xC0, 0xC0, 0xC0, 0, 0, 0, 0},
             {0, 0, 0, 0xFC, 0xC0, 0xC0, 0, 0}},
    // infinity
    {0x221E, {0, 0, 0, 0, 0, 0x6C, 0x92, 0x92, 0x6C, 0, 0, 0, 0, 0},
             {0, 0, 0x6C, 0x92, 0x92, 0x6C, 0, 0}},
    // intersection
    {0x2229, {0, 0, 0, 0, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0, 0, 0},
             {0, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0}},
    // identical to
    {0x2261, {0, 0, 0, 0, 0xFC, 0, 0, 0xFC, 0, 0, 0xFC, 0, 0, 0},
             {0, 0xFC, 0, 0xFC, 0, 0xFC, 0, 0}},
    // pilcrow (Uni2-VGA14 holds it as a blank glyph)
    {0x00B6, {0, 0, 0x7F, 0xDB, 0xDB, 0xDB, 0x7B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0, 0},
             {0x7F, 0xDB, 0xDB, 0x7B, 0x1B, 0x1B, 0x1B, 0}},
    // superscript latin small letter n
    {0x207F, {0, 0xB8, 0xCC, 0xCC, 0xCC, 0, 0, 0, 0, 0, 0, 0, 0, 0},
             {0xB8, 0xCC, 0xCC, 0xCC, 0, 0, 0, 0}},
};

// The console fonts hold the double and mixed box-drawing characters only as
// their single-line look-alikes, yet every framed screen of the game is
// double-ruled. Those 29 characters are drawn here from their arms, in the
// geometry of the fonts' own single lines: a single vertical in columns 3-4, a
// single horizontal on the centre row; a double vertical in columns 1-2 and 4-5,
// a double horizontal on the centre row and two above it.
struct BOX_GLYPH {
    char32_t CODE;
    uint8_t UP, DOWN, LEFT, RIGHT;  // 0 none, 1 single, 2 double
};
constexpr BOX_GLYPH BOX_GLYPHS[] = {
    {0x2550, 0, 0, 2, 2}, {0x2551, 2, 2, 0, 0}, {0x2552, 0, 1, 0, 2}, {0x2553, 0, 2, 0, 1},
    {0x2554, 0, 2, 0, 2}, {0x2555, 0, 1, 2, 0}, {0x2556, 0, 2, 1, 0}, {0x2557, 0, 2, 2, 0},
    {0x2558, 1, 0, 0, 2}, {0x2559, 2, 0, 0, 1}, {0x255A, 2, 0, 0, 2}, {0x255B, 1, 0, 2, 0},
    {0x255C, 2, 0, 1, 0}, {0x255D, 2, 0, 2, 0}, {0x255E, 1, 1, 0, 2}, {0x255F, 2, 2, 0, 1},
    {0x2560, 2, 2, 0, 2}, {0x2561, 1, 1, 2, 0}, {0x2562, 2, 2, 1, 0}, {0x2563, 2, 2, 2, 0},
    {0x2564, 0, 1, 2, 2}, {0x2565, 0, 2, 1, 1}, {0x2566, 0, 2, 2, 2}, {0x2567, 1, 0, 2, 2},
    {0x2568, 2, 0, 1, 1}, {0x2569, 2, 0, 2, 2}, {0x256A, 1, 1, 2, 2}, {0x256B, 2, 2, 1, 1},
    {0x256C, 2, 2, 2, 2},
};

bool box_rows(char32_t u, unsigned height, std::vector<uint8_t>& rows) {
    const BOX_GLYPH* g = nullptr;
    for (const BOX_GLYPH& b : BOX_GLYPHS)
        if (b.CODE == u) g = &b;
    if (!g) return false;
    const int H = static_cast<int>(height);
    const int C = height == 14 ? 7 : 4;  // the fonts' single horizontal row
    const int T = C - 2, MID_ROW = C - 1, MID_COL = 3;
    const bool v_double = g->UP == 2 || g->DOWN == 2, h_double = g->LEFT == 2 || g->RIGHT == 2;
    const bool v_through = g->UP && g->DOWN, h_through = g->LEFT && g->RIGHT;
    bool ink[14][8] = {};
    auto fill = [&](int r0, int r1, int c0, int c1, bool on) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (r >= 0 && r < H && c >= 0 && c < 8) ink[r][c] = on;
    };
    // Double strokes: a band three pixels thick, hollowed along its middle from
    // the glyph's centre out along each double arm.
    const int v_left = v_double ? 1 : 3, v_right = v_double ? 5 : 4;
    if (g->LEFT == 2) fill(T, C, 0, v_right, true);
    if (g->RIGHT == 2) fill(T, C, v_left, 7, true);
    if (g->UP == 2) fill(0, C, 1, 5, true);
    if (g->DOWN == 2) fill(h_double ? T : C, H - 1, 1, 5, true);
    if (g->LEFT == 2) fill(MID_ROW, MID_ROW, 0, MID_COL, false);
    if (g->RIGHT == 2) fill(MID_ROW, MID_ROW, MID_COL, 7, false);
    if (g->UP == 2) fill(0, h_double ? MID_ROW : C, MID_COL, MID_COL, false);
    if (g->DOWN == 2) fill(h_double ? MID_ROW : C, H - 1, MID_COL, MID_COL, false);
    // Single strokes, never hollowed. A single stroke that ends at a double line
    // running through stops at that line's near side; a single stroke that runs
    // through itself, or turns a corner, crosses both.
    const bool v_stops = h_double && h_through && !v_through;
    const bool h_stops = v_double && v_through && !h_through;
    if (g->UP == 1) fill(0, v_stops ? T : C, 3, 4, true);
    if (g->DOWN == 1) fill(h_double && !h_through ? T : C, H - 1, 3, 4, true);
    if (g->LEFT == 1) fill(C, C, 0, h_stops ? 2 : 5, true);
    if (g->RIGHT == 1) fill(C, C, h_stops ? 4 : 1, 7, true);
    for (int r = 0; r < H; ++r) {
        rows[r] = 0;
        for (int c = 0; c < 8; ++c)
            if (ink[r][c]) rows[r] |= static_cast<uint8_t>(0x80 >> c);
    }
    return true;
}

bool glyph_rows(const FONT& font, char32_t u, std::vector<uint8_t>& rows) {
    if (box_rows(u, font.height, rows)) return true;
    auto it = font.glyph_of.find(u);
    for (const ALTERNATIVE& a : ALTERNATIVES)
        if (it == font.glyph_of.end() && a.WANTED == u) it = font.glyph_of.find(a.HELD);
    if (it != font.glyph_of.end()) {
        bool inked = false;
        for (unsigned r = 0; r < font.height; ++r) {
            rows[r] = font.glyphs[it->second * font.bytes_per_glyph + r];
            inked |= rows[r] != 0;
        }
        // A blank glyph for a character that is not a blank is a gap in the font.
        if (inked || u == 0x20 || u == 0xA0) return true;
    }
    for (const DRAWN_GLYPH& d : DRAWN) {
        if (d.CODE != u) continue;
        for (unsigned r = 0; r < font.height; ++r) rows[r] = font.height == 14 ? d.TALL[r] : d.SHORT[r];
        return true;
    }
    return false;
}

void write_font(std::FILE* out, const char* name, const FONT& font) {
    std::fprintf(out, "const uint8_t %s[256][%u] = {\n", name, font.height);
    for (int c = 0; c < 256; ++c) {
        char32_t u = CP437_TO_UNICODE[c];
        std::vector<uint8_t> rows(font.height, 0);
        if (c != 0 && !glyph_rows(font, u, rows))
            std::fprintf(stderr, "psf2cpp: warning: %s has no glyph for U+%04X, left blank\n", name, unsigned(u));
        std::fprintf(out, "    {");
        for (unsigned r = 0; r < font.height; ++r) std::fprintf(out, "%s0x%02X", r ? ", " : "", rows[r]);
        std::fprintf(out, "},  // %02X\n", c);
    }
    std::fprintf(out, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: psf2cpp FONT_8X14.psf.gz FONT_8X8.psf.gz OUTPUT.cpp\n");
        return 2;
    }
    FONT font14, font8;
    if (!load(argv[1], 14, font14) || !load(argv[2], 8, font8)) return 1;
    std::string temporary = std::string(argv[3]) + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "psf2cpp: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fprintf(out, "// Made by psf2cpp from %s and %s. Do not edit.\n", argv[1], argv[2]);
    std::fprintf(out, "#include \"platform/machine/fonts.h\"\n\n");
    write_font(out, "FONT_8X14", font14);
    write_font(out, "FONT_8X8", font8);
    bool ok = std::fflush(out) == 0 && !std::ferror(out);
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), argv[3]) != 0) {
        std::fprintf(stderr, "psf2cpp: cannot write %s\n", argv[3]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
