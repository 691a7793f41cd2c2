#include "tools/map_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "game/world_data.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"

std::vector<SEED> SEEDS_OF_WORLD() {
    std::vector<SEED> seeds;
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        seeds.push_back({r, POS[r][1], POS[r][2]});
        if (POS[r][3] != 0) seeds.push_back({r, POS[r][3], POS[r][4]});
    }
    return seeds;
}

bool LINKED(int a, int b) {
    for (int l = 1; l <= NUM_LINKS[a]; ++l)
        if (LINKS[a][l] == b) return true;
    return false;
}

std::vector<PLACE> CURVE_THROUGH(const std::vector<PLACE>& points) {
    const std::size_t n = points.size();
    std::vector<PLACE> curve;
    if (n < 3) return points;
    // Knots spaced by the square root of the distance; two points in the same
    // place still get a little room, so no division is by zero.
    const auto gap = [](PLACE a, PLACE b) {
        return std::max(1e-3, std::sqrt(std::hypot(double{b.X} - a.X, double{b.Y} - a.Y)));
    };
    const auto mix = [](PLACE a, PLACE b, double wa, double wb) {
        return PLACE{static_cast<float>(wa * a.X + wb * b.X), static_cast<float>(wa * a.Y + wb * b.Y)};
    };
    for (std::size_t i = 0; i < n; ++i) {
        const PLACE p0 = points[(i + n - 1) % n], p1 = points[i], p2 = points[(i + 1) % n], p3 = points[(i + 2) % n];
        const double t0 = 0, t1 = t0 + gap(p0, p1), t2 = t1 + gap(p1, p2), t3 = t2 + gap(p2, p3);
        // A side every three pixels or so: smooth at the map's scale.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(p2.X - p1.X, p2.Y - p1.Y) / 3.0)));
        for (int k = 0; k < steps; ++k) {
            const double t = t1 + (t2 - t1) * k / steps;
            const PLACE a1 = mix(p0, p1, (t1 - t) / (t1 - t0), (t - t0) / (t1 - t0));
            const PLACE a2 = mix(p1, p2, (t2 - t) / (t2 - t1), (t - t1) / (t2 - t1));
            const PLACE a3 = mix(p2, p3, (t3 - t) / (t3 - t2), (t - t2) / (t3 - t2));
            const PLACE b1 = mix(a1, a2, (t2 - t) / (t2 - t0), (t - t0) / (t2 - t0));
            const PLACE b2 = mix(a2, a3, (t3 - t) / (t3 - t1), (t - t1) / (t3 - t1));
            PLACE c = mix(b1, b2, (t2 - t) / (t2 - t1), (t - t1) / (t2 - t1));
            c.X = std::clamp(c.X, 0.0f, static_cast<float>(MAX_X));
            c.Y = std::clamp(c.Y, static_cast<float>(MIN_Y), static_cast<float>(MAX_Y));
            curve.push_back(c);
        }
    }
    return curve;
}

// A world without artwork: land around every seed point, one mass.
LAND LAND_AROUND_SEEDS(const std::vector<SEED>& seeds) {
    LAND land{std::vector<int16_t>(W * H, SEA), std::vector<int16_t>(W * H, 0)};
    constexpr int R = 24;
    for (const SEED& s : seeds)
        for (int y = s.Y - R; y <= s.Y + R; ++y)
            for (int x = s.X - R; x <= s.X + R; ++x)
                if (INSIDE(x, y) && (x - s.X) * (x - s.X) + (y - s.Y) * (y - s.Y) <= R * R)
                    land.GROUP[AT(x, y)] = 1;
    return land;
}

// Every land pixel goes to the nearest anchor of a region that lives on the
// same land mass; a coast with an owner gives all its land to that region.
std::vector<int16_t> ASSIGN_REGIONS(const LAND& land, const std::vector<ANCHOR>& anchors,
                                    const std::vector<SEED>& seeds) {
    std::vector<int16_t> region(W * H, SEA);
    std::vector<std::vector<ANCHOR>> by_group(64);
    for (const ANCHOR& a : anchors) {
        int16_t g = SEA;
        for (const SEED& s : seeds)
            if (s.REGION == a.REGION && INSIDE(s.X, s.Y) && land.GROUP[AT(s.X, s.Y)] != SEA)
                g = land.GROUP[AT(s.X, s.Y)];
        if (g >= 0 && g < 64) by_group[g].push_back(a);
    }
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const int p = AT(x, y);
            if (land.GROUP[p] == SEA) continue;
            if (land.OWNER[p] != 0) {
                region[p] = land.OWNER[p];
                continue;
            }
            long best = -1;
            for (const ANCHOR& a : by_group[land.GROUP[p]]) {
                const long d = static_cast<long>(x - a.X) * (x - a.X) + static_cast<long>(y - a.Y) * (y - a.Y);
                if (best < 0 || d < best) {
                    best = d;
                    region[p] = a.REGION;
                }
            }
            if (best < 0) region[p] = SEA;  // a land mass without any seed point
        }
    return region;
}

// 4-connected components of one value; returns the component number per pixel.
std::vector<int> COMPONENTS(const std::vector<int16_t>& region, int& count) {
    std::vector<int> comp(W * H, -1);
    count = 0;
    std::vector<int> stack;
    for (int start = 0; start < W * H; ++start) {
        if (region[start] == SEA || comp[start] >= 0) continue;
        comp[start] = count;
        stack.push_back(start);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % W, y = p / W + MIN_Y;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (!INSIDE(nx[k], ny[k])) continue;
                const int q = AT(nx[k], ny[k]);
                if (comp[q] < 0 && region[q] == region[p]) {
                    comp[q] = count;
                    stack.push_back(q);
                }
            }
        }
        ++count;
    }
    return comp;
}

// A scrap of a region cut off from its seed points could never be filled: it
// joins the neighbour it shares most border with, or becomes sea.
void MERGE_STRAYS(std::vector<int16_t>& region, const std::vector<SEED>& seeds) {
    for (int round = 0; round < 20; ++round) {
        int count = 0;
        const std::vector<int> comp = COMPONENTS(region, count);
        std::vector<bool> seeded(count, false);
        for (const SEED& s : seeds)
            if (INSIDE(s.X, s.Y) && region[AT(s.X, s.Y)] == s.REGION) seeded[comp[AT(s.X, s.Y)]] = true;
        std::vector<std::vector<int>> border(count, std::vector<int>(ABS_MAX_REG + 1, 0));
        bool stray = false;
        for (int p = 0; p < W * H; ++p) {
            if (region[p] == SEA || seeded[comp[p]]) continue;
            stray = true;
            const int x = p % W, y = p / W + MIN_Y;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k)
                if (INSIDE(nx[k], ny[k])) {
                    const int16_t r = region[AT(nx[k], ny[k])];
                    if (r != SEA && r != region[p]) ++border[comp[p]][r];
                }
        }
        if (!stray) return;
        for (int p = 0; p < W * H; ++p) {
            if (region[p] == SEA || seeded[comp[p]]) continue;
            const std::vector<int>& b = border[comp[p]];
            const auto best = std::max_element(b.begin(), b.end());
            region[p] = *best > 0 ? static_cast<int16_t>(best - b.begin()) : SEA;
        }
    }
}

// Where two regions without a link meet, a strait of sea parts them.
void PART_UNLINKED(std::vector<int16_t>& region) {
    std::vector<int16_t> parted = region;
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const int16_t a = region[AT(x, y)];
            if (a == SEA) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (INSIDE(x + dx, y + dy)) {
                        const int16_t b = region[AT(x + dx, y + dy)];
                        if (b != SEA && b != a && !LINKED(a, b)) parted[AT(x, y)] = SEA;
                    }
        }
    region = parted;
}

bool ADJACENT(const std::vector<int16_t>& region, int a, int b) {
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            if (region[AT(x, y)] != a) continue;
            if ((x + 1 < W && region[AT(x + 1, y)] == b) || (y + 1 <= MAX_Y && region[AT(x, y + 1)] == b) ||
                (x > 0 && region[AT(x - 1, y)] == b) || (y > MIN_Y && region[AT(x, y - 1)] == b))
                return true;
        }
    return false;
}

// One-pixel outlines: a land pixel is black where the pixel to its right or below
// belongs to another region, and wherever it touches the sea or the picture's edge.
// Any two different regions next to each other thus have black between them.
PICTURE OUTLINE(const std::vector<int16_t>& region) {
    PICTURE pic{std::vector<uint8_t>(W * H, SEA_COLOUR)};
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const int16_t r = region[AT(x, y)];
            if (r == SEA) continue;
            bool edge = x == 0 || x == W - 1 || y == MIN_Y || y == MAX_Y;
            if (!edge) {
                const int16_t right = region[AT(x + 1, y)], below = region[AT(x, y + 1)];
                const int16_t left = region[AT(x - 1, y)], above = region[AT(x, y - 1)];
                edge = right != r || below != r || left == SEA || above == SEA;
            }
            pic.COLOUR[AT(x, y)] = edge ? OUTLINE_COLOUR : LAND_COLOUR;
        }
    return pic;
}

// Pixels of a region's interior that its seed fills cannot reach (behind a thin
// neck of outline) would stay bare land whoever holds the region: they are inked.
int INK_POCKETS(PICTURE& pic, const std::vector<int16_t>& region, const std::vector<SEED>& seeds) {
    std::vector<bool> reached(W * H, false);
    std::vector<int> stack;
    for (const SEED& s : seeds) {
        if (!INSIDE(s.X, s.Y) || pic.COLOUR[AT(s.X, s.Y)] == OUTLINE_COLOUR) continue;
        stack.push_back(AT(s.X, s.Y));
        reached[AT(s.X, s.Y)] = true;
    }
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int x = p % W, y = p / W + MIN_Y;
        const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (!INSIDE(nx[k], ny[k])) continue;
            const int q = AT(nx[k], ny[k]);
            if (!reached[q] && pic.COLOUR[q] == LAND_COLOUR) {
                reached[q] = true;
                stack.push_back(q);
            }
        }
    }
    int inked = 0;
    for (int p = 0; p < W * H; ++p)
        if (region[p] != SEA && pic.COLOUR[p] == LAND_COLOUR && !reached[p]) {
            pic.COLOUR[p] = OUTLINE_COLOUR;
            ++inked;
        }
    return inked;
}

// A link across water is drawn as a dashed black line between the nearest coasts
// of the two regions. Black, because the line then behaves like an outline: a
// click on a dash probes the nearest region once and is rejected, a click between
// the dashes is on the sea and is rejected at once, and no fill ever runs along a
// line, since fills stop at black. The shorter way round the globe is taken, so
// Alaska and Okhotsk meet across the picture's left and right edges.
void DRAW_SEA_LINK(PICTURE& pic, const std::vector<int16_t>& region, int a, int b) {
    std::vector<PIXEL> coast_a, coast_b;
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const int16_t r = region[AT(x, y)];
            if (r != a && r != b) continue;
            bool coast = false;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k)
                if (INSIDE(nx[k], ny[k]) && region[AT(nx[k], ny[k])] == SEA) coast = true;
            if (coast) (r == a ? coast_a : coast_b).push_back({x, y});
        }
    long best = -1;
    PIXEL from{}, to{};
    int shift = 0;
    for (const PIXEL& p : coast_a)
        for (const PIXEL& q : coast_b)
            for (int s : {0, -W, W}) {
                const long dx = q.X + s - p.X, dy = q.Y - p.Y;
                const long d = dx * dx + dy * dy;
                if (best < 0 || d < best) {
                    best = d;
                    from = p;
                    to = q;
                    shift = s;
                }
            }
    if (best < 0) return;
    // Drawn once from a to b, and, when it runs off an edge, once more from the
    // other edge; only sea pixels take ink.
    for (int copy : {0, 1}) {
        if (copy == 1 && shift == 0) break;
        const int x0 = from.X - (copy ? shift : 0), x1 = to.X + (copy ? 0 : shift);
        const int y0 = from.Y, y1 = to.Y;
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (steps ? (x1 - x0) * i / steps : 0);
            const int y = y0 + (steps ? (y1 - y0) * i / steps : 0);
            if (!INSIDE(x, y) || region[AT(x, y)] != SEA) continue;
            if (i % 6 < 4) pic.COLOUR[AT(x, y)] = OUTLINE_COLOUR;
        }
    }
}

// ------------------------------------------------------------------- checks
// What the game relies on, checked on the finished picture: every seed point on
// its own region's interior; a fill from a region's seed points stays on land and
// meets no other region's seed point; the probe colour nowhere.
bool CHECK_PICTURE(const PICTURE& pic, const std::vector<SEED>& seeds) {
    bool ok = true;
    for (uint8_t c : pic.COLOUR)
        if (c == PROBE_COLOUR) {
            std::fprintf(stderr, "make_map: the probe colour occurs in the picture\n");
            return false;
        }
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        std::vector<bool> filled(W * H, false);
        std::vector<int> stack;
        for (const SEED& s : seeds) {
            if (s.REGION != r) continue;
            if (!INSIDE(s.X, s.Y) || pic.COLOUR[AT(s.X, s.Y)] == OUTLINE_COLOUR ||
                pic.COLOUR[AT(s.X, s.Y)] == SEA_COLOUR) {
                std::fprintf(stderr, "make_map: seed point (%d, %d) of region %d is not on land\n", s.X, s.Y, r);
                ok = false;
                continue;
            }
            filled[AT(s.X, s.Y)] = true;
            stack.push_back(AT(s.X, s.Y));
        }
        bool sea = false;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            if (pic.COLOUR[p] == SEA_COLOUR) sea = true;
            const int x = p % W, y = p / W + MIN_Y;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (!INSIDE(nx[k], ny[k])) continue;
                const int q = AT(nx[k], ny[k]);
                if (!filled[q] && pic.COLOUR[q] != OUTLINE_COLOUR) {
                    filled[q] = true;
                    stack.push_back(q);
                }
            }
        }
        if (sea) {
            std::fprintf(stderr, "make_map: a fill of region %d runs into the sea\n", r);
            ok = false;
        }
        for (const SEED& s : seeds)
            if (s.REGION != r && INSIDE(s.X, s.Y) && filled[AT(s.X, s.Y)]) {
                std::fprintf(stderr, "make_map: a fill of region %d reaches region %d\n", r, s.REGION);
                ok = false;
            }
    }
    return ok;
}

// The land of a region around its first seed point, where its figure goes: a
// number of up to three digits on a box of 25 x 9 pixels centred there.
void REPORT_TIGHT_SEEDS(const PICTURE& pic, const std::vector<int16_t>& region) {
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const int sx = POS[r][1], sy = POS[r][2];
        int ink = 0;
        for (int y = sy - 4; y <= sy + 4; ++y)
            for (int x = sx - 8; x <= sx + 8; ++x)
                if (!INSIDE(x, y) || region[AT(x, y)] != r || pic.COLOUR[AT(x, y)] != LAND_COLOUR) ++ink;
        if (ink > 0)
            std::fprintf(stderr, "make_map: note: %d pixels of another colour in the two-digit box of region %d at (%d, %d)\n",
                         ink, r, sx, sy);
    }
}

// --------------------------------------------------------------- run records
std::vector<COLOUR_LINE_REC> ENCODE_RUNS(const PICTURE& pic) {
    std::vector<COLOUR_LINE_REC> runs;
    for (int y = MIN_Y; y <= MAX_Y; ++y) {
        int x = 0;
        while (x < W) {
            const uint8_t c = pic.COLOUR[AT(x, y)];
            int n = 1;
            while (x + n < W && n < 255 && pic.COLOUR[AT(x + n, y)] == c) ++n;
            runs.push_back({c, static_cast<uint8_t>(n)});
            x += n;
        }
    }
    return runs;
}

bool WRITE_RUNS(const std::string& path, const std::vector<COLOUR_LINE_REC>& runs) {
    std::ofstream out(path, std::ios::binary);
    for (const COLOUR_LINE_REC& r : runs) {
        const char bytes[2] = {static_cast<char>(r.COLOUR), static_cast<char>(r.LENGTH)};
        out.write(bytes, 2);
    }
    return static_cast<bool>(out);
}

bool WRITE_PREVIEW(const std::string& path, const PICTURE& pic) {
    std::vector<uint32_t> pixels(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x)
            pixels[y * SCREEN_WIDTH + x] = EGA_RGB(static_cast<uint8_t>(COL_CONVERSION[pic.COLOUR[AT(x, y)]]));
    return WRITE_PNG(path, pixels, SCREEN_WIDTH, SCREEN_HEIGHT);
}
