// make_desktop_icon OUTPUT_DIR SIZE...: draws the game's emblem for the desktop
// with our graphics layer (four continents in player colours on the sea, linked
// as regions are) and writes it as OUTPUT_DIR/velmoria-SIZE.png for each size.
// The emblem is drawn once, 256 pixels square, and averaged down to each size.
// The same shapes, in the same colours, go to OUTPUT_DIR/velmoria.svg, the
// icon that scales to any size.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/libraries/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"

namespace {

constexpr int CANVAS = 256;
constexpr uint16_t SEA = 1, OUTLINE = 0, FRAME = 15, LINK = 15;

struct CONTINENT {
    uint16_t COLOUR;
    std::pair<int16_t, int16_t> SEED;
    std::vector<std::pair<int16_t, int16_t>> CORNERS;
};

// Light cyan, light red, yellow and light green: players 1, 3, 5 and 7.
const std::array<CONTINENT, 4> CONTINENTS = {{
    {11, {80, 72}, {{40, 50}, {90, 33}, {126, 55}, {118, 96}, {80, 112}, {44, 96}}},
    {12, {180, 82}, {{150, 38}, {207, 50}, {222, 96}, {196, 130}, {158, 116}, {140, 80}}},
    {14, {70, 172}, {{34, 140}, {86, 128}, {112, 166}, {96, 212}, {50, 218}, {30, 180}}},
    {10, {176, 186}, {{134, 156}, {186, 144}, {226, 170}, {216, 216}, {160, 226}, {128, 196}}},
}};

// Links between the continents, as dotted lines across the sea.
const std::array<std::array<int16_t, 4>, 4> LINKS = {{
    {126, 66, 142, 68}, {76, 112, 74, 130}, {188, 128, 184, 146}, {110, 186, 130, 190}}};

void draw_emblem() {
    SETCOLOR(SEA);
    for (int16_t y = 0; y < CANVAS; ++y) LINE(0, y, CANVAS - 1, y);
    SETCOLOR(FRAME);
    for (int16_t i = 0; i < 8; ++i) RECTANGLE(i, i, CANVAS - 1 - i, CANVAS - 1 - i);
    SETCOLOR(OUTLINE);
    RECTANGLE(8, 8, CANVAS - 9, CANVAS - 9);
    for (const CONTINENT& c : CONTINENTS) {
        SETCOLOR(OUTLINE);
        const std::size_t n = c.CORNERS.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto [x1, y1] = c.CORNERS[i];
            const auto [x2, y2] = c.CORNERS[(i + 1) % n];
            // Two pixels thick, so that the outline still shows at small sizes.
            LINE(x1, y1, x2, y2);
            LINE(static_cast<int16_t>(x1 + 1), y1, static_cast<int16_t>(x2 + 1), y2);
            LINE(x1, static_cast<int16_t>(y1 + 1), x2, static_cast<int16_t>(y2 + 1));
        }
        SETFILLSTYLE(SOLIDFILL, c.COLOUR);
        FLOODFILL(c.SEED.first, c.SEED.second, OUTLINE);
    }
    for (const auto& l : LINKS) {
        const int steps = std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1]));
        for (int s = 0; s <= steps; s += 4)
            for (int d = 0; d < 2; ++d)
                PUTPIXEL(static_cast<int16_t>(l[0] + (l[2] - l[0]) * s / steps + d),
                         static_cast<int16_t>(l[1] + (l[3] - l[1]) * s / steps), LINK);
    }
}

// The emblem as SVG, on the canvas's pixel grid: a pixel (x, y) is the unit
// square from (x, y), so each shape covers the pixels that draw_emblem sets.
bool write_svg(const std::string& path) {
    const auto colour = [](uint16_t c) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(EGA_RGB(DEFAULT_PALETTE[c])));
        return std::string(hex);
    };
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << CANVAS << "\" height=\"" << CANVAS
        << "\" viewBox=\"0 0 " << CANVAS << ' ' << CANVAS << "\">\n"
        << "  <title>Velmoria</title>\n"
        << "  <rect width=\"" << CANVAS << "\" height=\"" << CANVAS << "\" fill=\"" << colour(SEA) << "\"/>\n"
        << "  <rect x=\"4\" y=\"4\" width=\"" << CANVAS - 8 << "\" height=\"" << CANVAS - 8
        << "\" fill=\"none\" stroke=\"" << colour(FRAME) << "\" stroke-width=\"8\"/>\n"
        << "  <rect x=\"8.5\" y=\"8.5\" width=\"" << CANVAS - 17 << "\" height=\"" << CANVAS - 17
        << "\" fill=\"none\" stroke=\"" << colour(OUTLINE) << "\"/>\n";
    // The outlines are two pixels thick, from each corner's pixel to the next.
    for (const CONTINENT& c : CONTINENTS) {
        out << "  <polygon fill=\"" << colour(c.COLOUR) << "\" stroke=\"" << colour(OUTLINE)
            << "\" stroke-width=\"2\" stroke-linejoin=\"round\" points=\"";
        for (std::size_t i = 0; i < c.CORNERS.size(); ++i)
            out << (i ? " " : "") << c.CORNERS[i].first + 1 << ',' << c.CORNERS[i].second + 1;
        out << "\"/>\n";
    }
    out << "  <g fill=\"" << colour(LINK) << "\">\n";
    for (const auto& l : LINKS) {
        const int steps = std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1]));
        for (int s = 0; s <= steps; s += 4)
            out << "    <rect x=\"" << l[0] + (l[2] - l[0]) * s / steps << "\" y=\"" << l[1] + (l[3] - l[1]) * s / steps
                << "\" width=\"2\" height=\"1\"/>\n";
    }
    out << "  </g>\n</svg>\n";
    return static_cast<bool>(out.flush());
}

// The canvas averaged down to size x size: each pixel is the mean of the canvas
// pixels it covers.
std::vector<uint32_t> scaled(const std::vector<uint32_t>& screen, int size) {
    std::vector<uint32_t> out(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int x0 = x * CANVAS / size, x1 = std::max(x0 + 1, (x + 1) * CANVAS / size);
            const int y0 = y * CANVAS / size, y1 = std::max(y0 + 1, (y + 1) * CANVAS / size);
            uint64_t r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t p = screen[static_cast<std::size_t>(sy) * SCREEN_WIDTH + sx];
                    r += p >> 16 & 0xFF;
                    g += p >> 8 & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            out[static_cast<std::size_t>(y) * size + x] =
                static_cast<uint32_t>((r / n) << 16 | (g / n) << 8 | (b / n));
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make_desktop_icon OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    MACHINE_RESET();
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    if (GRAPHRESULT() != GROK) {
        std::fputs("make_desktop_icon: the graphics mode cannot be started\n", stderr);
        return 1;
    }
    draw_emblem();
    std::vector<uint32_t> screen;
    RENDER_SCREEN(screen);
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 1 || size > CANVAS) {
            std::fprintf(stderr, "make_desktop_icon: %s is not a size from 1 to %d\n", argv[i], CANVAS);
            return 2;
        }
        const std::string path = std::string(argv[1]) + "/velmoria-" + argv[i] + ".png";
        if (!WRITE_PNG(path, scaled(screen, static_cast<int>(size)), static_cast<int>(size), static_cast<int>(size))) {
            std::fprintf(stderr, "make_desktop_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string svg = std::string(argv[1]) + "/velmoria.svg";
    if (!write_svg(svg)) {
        std::fprintf(stderr, "make_desktop_icon: cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}
