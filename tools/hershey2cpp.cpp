// hershey2cpp: converts Hershey fonts in James Hurt's .jhf format into the
// stroked-font tables that the graphics library registers from memory.
//
//   hershey2cpp OUTPUT.cpp  VARIABLE NAME NUMBER FILE.jhf  [VARIABLE NAME NUMBER FILE.jhf ...]
//
// Each group writes one `const STROKE_FONT VARIABLE` named NAME with font
// number NUMBER, holding the glyphs of characters 32..126 in file order.
//
// A .jhf glyph is: a 5-column glyph number, a 3-column count of coordinate
// pairs, then that many pairs of characters (long glyphs may run on over
// several lines). Each character is a coordinate offset from 'R'; the first
// pair gives the glyph's left and right bounds, and the pair " R" lifts the pen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int FIRST_CHAR = 32;
constexpr int LAST_CHAR = 126;
constexpr int GLYPH_COUNT = LAST_CHAR - FIRST_CHAR + 1;

struct Vertex {
    int x, y;
    bool draw;  // false: move to this point with the pen up
};

struct Glyph {
    int left = 0, right = 0;
    std::vector<Vertex> vertices;
};

struct Font {
    std::string variable, name, number, file;
    std::vector<Glyph> glyphs;
    int top = 0, baseline = 0, bottom = 0;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "hershey2cpp: %s\n", message.c_str());
    std::exit(1);
}

// A glyph's advance must hold its strokes: the triplex J of the Hershey set
// carries a right bound left of its strokes, which would run it into the next
// letter. Such a bound is moved out past the strokes by the bearing of the
// glyph's other side.
void fix_bounds(Glyph& g) {
    if (g.vertices.empty()) return;
    int lo = g.vertices[0].x, hi = g.vertices[0].x;
    for (const Vertex& v : g.vertices) {
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
    }
    if (hi > g.right) g.right = hi + std::max(0, lo - g.left);
    if (lo < g.left) g.left = lo - std::max(0, g.right - hi);
}

// Reads every glyph of the file; line ends inside a glyph are continuation breaks.
std::vector<Glyph> read_jhf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot open " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<Glyph> glyphs;
    std::size_t pos = 0;
    auto skip_line_ends = [&] {
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
    };
    auto next_char = [&]() -> char {
        skip_line_ends();
        if (pos >= text.size()) fail(path + ": glyph cut short");
        return text[pos++];
    };
    for (;;) {
        skip_line_ends();
        if (pos >= text.size()) break;
        if (pos + 8 > text.size()) fail(path + ": truncated glyph header");
        int pairs = std::atoi(text.substr(pos + 5, 3).c_str());
        pos += 8;
        if (pairs < 1) fail(path + ": glyph without bounds");
        Glyph g;
        g.left = next_char() - 'R';
        g.right = next_char() - 'R';
        bool pen_down = false;
        for (int i = 1; i < pairs; ++i) {
            char cx = next_char();
            char cy = next_char();
            if (cx == ' ' && cy == 'R') {
                pen_down = false;
                continue;
            }
            g.vertices.push_back({cx - 'R', cy - 'R', pen_down});
            pen_down = true;
        }
        fix_bounds(g);
        glyphs.push_back(std::move(g));
    }
    if (static_cast<int>(glyphs.size()) < GLYPH_COUNT)
        fail(path + ": fewer than " + std::to_string(GLYPH_COUNT) + " glyphs");
    glyphs.resize(GLYPH_COUNT);
    return glyphs;
}

// The font's vertical metrics: the top of the letters and digits (capitals,
// ascenders and the dots of i and j), the baseline (the foot of the digits)
// and the foot of the lower-case descenders.
void measure(Font& f) {
    auto extent = [&](char from, char to, bool lowest) {
        int best = lowest ? -1000 : 1000;
        for (char c = from; c <= to; ++c)
            for (const Vertex& v : f.glyphs[c - FIRST_CHAR].vertices)
                best = lowest ? std::max(best, v.y) : std::min(best, v.y);
        return best;
    };
    f.top = std::min({extent('A', 'Z', false), extent('a', 'z', false), extent('0', '9', false)});
    f.baseline = extent('0', '9', true);
    f.bottom = std::max(f.baseline, extent('a', 'z', true));
}

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void write_font(std::ostringstream& out, const Font& f) {
    const std::string prefix = f.variable + "_";
    out << "// " << f.name << ", from " << f.file.substr(f.file.find_last_of('/') + 1) << "\n";
    out << "constexpr STROKE_VERTEX " << prefix << "VERTICES[] = {\n";
    for (int c = 0; c < GLYPH_COUNT; ++c) {
        const Glyph& g = f.glyphs[c];
        if (g.vertices.empty()) continue;
        out << "    // " << c + FIRST_CHAR << "\n   ";
        int column = 0;
        for (const Vertex& v : g.vertices) {
            if (column == 8) {
                out << "\n   ";
                column = 0;
            }
            out << " {" << v.x << ", " << v.y << ", " << (v.draw ? 1 : 0) << "},";
            ++column;
        }
        out << "\n";
    }
    out << "    {0, 0, 0},  // keeps the table non-empty\n};\n";
    out << "constexpr STROKE_GLYPH " << prefix << "GLYPHS[" << GLYPH_COUNT << "] = {\n";
    out << "    // left, right, first vertex, vertices\n";
    std::size_t first = 0;
    for (int c = 0; c < GLYPH_COUNT; ++c) {
        const Glyph& g = f.glyphs[c];
        out << "    {" << g.left << ", " << g.right << ", " << first << ", " << g.vertices.size()
            << "},  // " << c + FIRST_CHAR;
        char ch = static_cast<char>(c + FIRST_CHAR);
        if (ch != '\\' && ch != ' ') out << " '" << ch << "'";
        out << "\n";
        first += g.vertices.size();
    }
    out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || (argc - 2) % 4 != 0) {
        std::fprintf(stderr, "usage: hershey2cpp OUTPUT.cpp VARIABLE NAME NUMBER FILE.jhf ...\n");
        return 2;
    }
    std::vector<Font> fonts;
    for (int i = 2; i < argc; i += 4) {
        Font f;
        f.variable = argv[i];
        f.name = argv[i + 1];
        f.number = argv[i + 2];
        f.file = argv[i + 3];
        f.glyphs = read_jhf(f.file);
        measure(f);
        fonts.push_back(std::move(f));
    }

    std::ostringstream out;
    out << "// Generated at build time by hershey2cpp; do not edit.\n"
           "//\n"
           "// The Hershey Fonts were originally created by Dr. A. V. Hershey while\n"
           "// working at the U. S. National Bureau of Standards.\n"
           "// The format of the Font data in this distribution was originally created by\n"
           "// James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821.\n"
           "#include \"platform/libraries/stroke_fonts.h\"\n\n"
           "namespace {\n\n";
    for (const Font& f : fonts) write_font(out, f);
    out << "}  // namespace\n\n";
    for (const Font& f : fonts) {
        out << "const STROKE_FONT " << f.variable << " = {" << quote(f.name) << ", " << f.number << ", "
            << f.top << ", " << f.baseline << ", " << f.bottom << ", " << f.variable << "_GLYPHS, "
            << f.variable << "_VERTICES};\n";
    }

    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    if (!file) fail(std::string("cannot write ") + argv[1]);
    return 0;
}
