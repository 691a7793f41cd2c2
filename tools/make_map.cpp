// make_map [--world FILE.wld] [--png PREVIEW.png] OUTPUT.map
//
// Draws the map picture of a world and writes it as the game's run records.
// Without --world it draws World 1990 from the built-in tables, with its own
// coastlines (tools/world90_coasts.h); any other world gets land laid around its
// seed points. Either way the picture is checked for what region colouring and
// pointer identification rely on before it is written, and a picture that fails
// is not written at all.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "display/map_screen.h"
#include "game/world_data.h"
#include "game/world_file.h"
#include "platform/machine.h"
#include "platform/snapshot.h"
#include "tools/world90_coasts.h"

namespace {

constexpr int W = MAX_X + 1;
constexpr int H = MAX_Y - MIN_Y + 1;  // rows 30..300
constexpr int16_t SEA = -1;
constexpr uint8_t LAND_COLOUR = UNOWNED_COLOUR;  // bare land looks like a region nobody holds

struct PIXEL {
    int X, Y;  // Y in screen rows
};

int AT(int x, int y) { return (y - MIN_Y) * W + x; }
bool INSIDE(int x, int y) { return x >= 0 && x < W && y >= MIN_Y && y <= MAX_Y; }

struct SEED {
    int16_t REGION;
    int X, Y;
};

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

// ---------------------------------------------------------------- the globe
struct PLACE {
    float X, Y;
};

// A plain equirectangular board that the warp points then bend.
PLACE BASE(LON_LAT p) { return {312.0f + 2.12f * p.LON, 186.0f - 2.0f * p.LAT}; }

struct WARP {
    LON_LAT AT;
    float X, Y;  // the pixel it is tied to
};

std::vector<WARP> WARPS() {
    std::vector<WARP> w;
    for (const WARP_POINT& p : WORLD90_WARP) {
        float x = p.X, y = p.Y;
        if (p.REGION != 0) {
            x = POS[p.REGION][p.PIECE == 2 ? 3 : 1];
            y = POS[p.REGION][p.PIECE == 2 ? 4 : 2];
        }
        w.push_back({p.AT, x, y});
    }
    return w;
}

bool IN_COAST(LON_LAT p, const std::vector<LON_LAT>& poly) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const LON_LAT a = poly[i], b = poly[j];
        if ((a.LAT > p.LAT) != (b.LAT > p.LAT) &&
            p.LON < a.LON + (p.LAT - a.LAT) * (b.LON - a.LON) / (b.LAT - a.LAT))
            in = !in;
    }
    if (in) return true;
    for (LON_LAT v : poly)  // warp points placed on the coast itself
        if (std::fabs(v.LON - p.LON) < 0.5f && std::fabs(v.LAT - p.LAT) < 0.5f) return true;
    return false;
}

// The warp points that bend one coast: those on the land of its frame (its own
// land mass, or the mainland an island lies off), and those on the coast itself.
std::vector<WARP> FRAME_OF(const COAST& coast, const std::vector<WARP>& warps) {
    std::vector<WARP> frame;
    for (const WARP& w : warps) {
        bool on = IN_COAST(w.AT, coast.POINTS);
        for (const COAST& c : WORLD90_COASTS)
            if (!c.SEA && c.GROUP == coast.FRAME && IN_COAST(w.AT, c.POINTS)) on = true;
        if (on) frame.push_back(w);
    }
    return frame;
}

// Each place moves by the affine map that best carries the frame's warp points
// onto their pixels, the nearer warp points counting the more (moving least
// squares): the land around a seed keeps its shape, turned and squeezed as the
// board needs, and the bending happens in between.
PLACE PROJECT(const std::vector<WARP>& frame, LON_LAT p) {
    const PLACE v = BASE(p);
    double sw = 0, px = 0, py = 0, qx = 0, qy = 0;
    std::vector<double> weight(frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const PLACE c = BASE(frame[i].AT);
        const double d2 = (v.X - c.X) * (v.X - c.X) + (v.Y - c.Y) * (v.Y - c.Y);
        if (d2 < 1e-9) return {frame[i].X, frame[i].Y};
        weight[i] = 1.0 / (d2 * d2);
        sw += weight[i];
        px += weight[i] * c.X;
        py += weight[i] * c.Y;
        qx += weight[i] * frame[i].X;
        qy += weight[i] * frame[i].Y;
    }
    if (sw == 0) return v;
    px /= sw; py /= sw; qx /= sw; qy /= sw;
    // M = (sum w p^T p)^-1 (sum w p^T q), p and q measured from their centroids.
    double a = 0, b = 0, d = 0, e11 = 0, e12 = 0, e21 = 0, e22 = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const PLACE c = BASE(frame[i].AT);
        const double hx = c.X - px, hy = c.Y - py;
        const double tx = frame[i].X - qx, ty = frame[i].Y - qy;
        a += weight[i] * hx * hx;
        b += weight[i] * hx * hy;
        d += weight[i] * hy * hy;
        e11 += weight[i] * hx * tx;
        e12 += weight[i] * hx * ty;
        e21 += weight[i] * hy * tx;
        e22 += weight[i] * hy * ty;
    }
    const double det = a * d - b * b;
    // One warp point, or all on a line: the board moves without turning.
    if (std::fabs(det) < 1e-6 * (a + d) * (a + d) + 1e-12)
        return {static_cast<float>(v.X - px + qx), static_cast<float>(v.Y - py + qy)};
    const double m11 = (d * e11 - b * e21) / det, m12 = (d * e12 - b * e22) / det;
    const double m21 = (a * e21 - b * e11) / det, m22 = (a * e22 - b * e12) / det;
    const double hx = v.X - px, hy = v.Y - py;
    return {static_cast<float>(hx * m11 + hy * m21 + qx), static_cast<float>(hx * m12 + hy * m22 + qy)};
}

// Even-odd fill of a polygon, by pixel centres; calls paint(x, y) for each pixel.
template <typename F>
void FILL_POLYGON(const std::vector<PLACE>& poly, F paint) {
    for (int y = MIN_Y; y <= MAX_Y; ++y) {
        const float cy = y + 0.5f;
        std::vector<float> xs;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const PLACE a = poly[i], b = poly[(i + 1) % poly.size()];
            if ((a.Y <= cy) != (b.Y <= cy)) xs.push_back(a.X + (cy - a.Y) * (b.X - a.X) / (b.Y - a.Y));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int x0 = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5f)));
            const int x1 = std::min(W - 1, static_cast<int>(std::floor(xs[i + 1] - 0.5f)));
            for (int x = x0; x <= x1; ++x) paint(x, y);
        }
    }
}

// --------------------------------------------------------------- land masses
struct LAND {
    std::vector<int16_t> GROUP;   // per pixel: land mass, or SEA
    std::vector<int16_t> OWNER;   // per pixel: region fixed by its coast, or 0
};

LAND LAND_OF_WORLD90() {
    LAND land{std::vector<int16_t>(W * H, SEA), std::vector<int16_t>(W * H, 0)};
    const std::vector<WARP> warps = WARPS();
    for (int pass = 0; pass < 2; ++pass) {  // land first, then the inland seas
        for (const COAST& c : WORLD90_COASTS) {
            if (c.SEA != (pass == 1)) continue;
            const std::vector<WARP> frame = FRAME_OF(c, warps);
            LON_LAT middle{0, 0};
            for (LON_LAT p : c.POINTS) {
                middle.LON += p.LON / c.POINTS.size();
                middle.LAT += p.LAT / c.POINTS.size();
            }
            std::vector<PLACE> poly;
            for (LON_LAT p : c.POINTS) {
                p = {middle.LON + (p.LON - middle.LON) * c.SCALE, middle.LAT + (p.LAT - middle.LAT) * c.SCALE};
                PLACE q = PROJECT(frame, p);
                q.X = std::clamp(q.X, 2.0f, W - 3.0f);
                q.Y = std::clamp(q.Y, MIN_Y + 3.0f, MAX_Y - 3.0f);
                poly.push_back(q);
            }
            FILL_POLYGON(poly, [&](int x, int y) {
                land.GROUP[AT(x, y)] = c.SEA ? SEA : c.GROUP;
                land.OWNER[AT(x, y)] = c.SEA ? 0 : c.OWNER;
            });
        }
    }
    // Land masses never touch: open water between them keeps islands islands.
    std::vector<int16_t> group = land.GROUP;
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const int16_t g = land.GROUP[AT(x, y)];
            if (g == SEA) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (INSIDE(x + dx, y + dy)) {
                        const int16_t h = land.GROUP[AT(x + dx, y + dy)];
                        if (h != SEA && h != g) group[AT(x, y)] = SEA;
                    }
        }
    land.GROUP = group;
    return land;
}

// Room for a region's figure: the box of a two-digit number round its first seed
// point, and a pixel more each way for the outline, is the region's own land. A
// small island or a seed near a coast would otherwise have its number on the sea
// or on a neighbour, unreadable there, and a click on it would find nothing.
constexpr int ROOM_X = 9, ROOM_Y = 5;

void GIVE_FIGURES_ROOM(LAND& land) {
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const int sx = POS[r][1], sy = POS[r][2];
        if (!INSIDE(sx, sy) || land.GROUP[AT(sx, sy)] == SEA) continue;
        const int16_t group = land.GROUP[AT(sx, sy)];
        for (int y = sy - ROOM_Y; y <= sy + ROOM_Y; ++y)
            for (int x = sx - ROOM_X; x <= sx + ROOM_X; ++x)
                if (INSIDE(x, y)) {
                    land.GROUP[AT(x, y)] = group;
                    land.OWNER[AT(x, y)] = r;
                }
    }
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

// ------------------------------------------------------------------ regions
struct ANCHOR {
    int16_t REGION;
    int X, Y;
};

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

// ------------------------------------------------------------------ picture
struct PICTURE {
    std::vector<uint8_t> COLOUR;  // W x H, rows 30..300
};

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
// The notes on the picture (pockets inked, tight figure boxes, borders without a
// link) are for whoever draws a world, not for every build: --notes shows them.
bool SHOW_NOTES = false;

void REPORT_TIGHT_SEEDS(const PICTURE& pic, const std::vector<int16_t>& region) {
    if (!SHOW_NOTES) return;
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

bool IS_BUILT_IN_WORLD() { return MAX_REG == C_MAX_REG && POS == C_POS && LINKS == C_LINKS; }

}  // namespace

int main(int argc, char** argv) {
    std::string world_file, preview, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: make_map [--world FILE.wld] [--png PREVIEW.png] [--notes] OUTPUT.map\n"
                        "Draws the map picture of a world (the built-in world without --world).\n"
                        "  --notes  report spots of the picture worth a look\n");
            return 0;
        } else if (arg == "--notes") {
            SHOW_NOTES = true;
        } else if (arg == "--world" && i + 1 < argc) {
            world_file = argv[++i];
        } else if (arg == "--png" && i + 1 < argc) {
            preview = argv[++i];
        } else if (output.empty() && arg.rfind("--", 0) != 0) {
            output = arg;
        } else {
            output.clear();
            break;
        }
    }
    if (output.empty()) {
        std::fprintf(stderr, "usage: make_map [--world FILE.wld] [--png PREVIEW.png] [--notes] OUTPUT.map\n");
        return 2;
    }
    INSTALL_BUILT_IN_WORLD();
    if (!world_file.empty() && !LOAD_WORLD_DETAILS(world_file)) {
        std::fprintf(stderr, "make_map: cannot read the world file %s\n", world_file.c_str());
        return 1;
    }

    const std::vector<SEED> seeds = SEEDS_OF_WORLD();
    std::vector<ANCHOR> anchors;
    for (const SEED& s : seeds) anchors.push_back({s.REGION, s.X, s.Y});
    const bool built_in = IS_BUILT_IN_WORLD();
    LAND land;
    if (built_in) {
        land = LAND_OF_WORLD90();
        GIVE_FIGURES_ROOM(land);
        for (const GUIDE_POINT& g : WORLD90_GUIDES) anchors.push_back({g.REGION, g.X, g.Y});
    } else {
        land = LAND_AROUND_SEEDS(seeds);
    }
    std::vector<int16_t> region = ASSIGN_REGIONS(land, anchors, seeds);
    if (!built_in) PART_UNLINKED(region);
    MERGE_STRAYS(region, seeds);

    PICTURE pic = OUTLINE(region);
    const int inked = INK_POCKETS(pic, region, seeds);
    if (inked > 0 && SHOW_NOTES) std::fprintf(stderr, "make_map: note: %d pixels cut off from their seeds were inked\n", inked);
    for (int16_t a = 1; a <= MAX_REG; ++a)
        for (int l = 1; l <= NUM_LINKS[a]; ++l) {
            const int16_t b = LINKS[a][l];
            if (b > a && b <= MAX_REG && !ADJACENT(region, a, b)) DRAW_SEA_LINK(pic, region, a, b);
        }
    // Neighbours on the picture that the world does not link are worth a look.
    for (int16_t a = 1; a <= MAX_REG; ++a)
        for (int16_t b = a + 1; b <= MAX_REG; ++b)
            if (SHOW_NOTES && !LINKED(a, b) && !LINKED(b, a) && ADJACENT(region, a, b))
                std::fprintf(stderr, "make_map: note: regions %d and %d share a border but have no link\n", a, b);
    REPORT_TIGHT_SEEDS(pic, region);

    if (!preview.empty() && !WRITE_PREVIEW(preview, pic))
        std::fprintf(stderr, "make_map: cannot write the preview %s\n", preview.c_str());
    if (!CHECK_PICTURE(pic, seeds)) return 1;
    if (!WRITE_RUNS(output, ENCODE_RUNS(pic))) {
        std::fprintf(stderr, "make_map: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
