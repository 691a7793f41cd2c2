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
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"
#include "tools/map_drawing.h"
#include "tools/world90_coasts.h"

namespace {

// ---------------------------------------------------------------- the globe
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

// --------------------------------------------------------------- land masses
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

// The notes on the picture (pockets inked, tight figure boxes, borders without a
// link) are for whoever draws a world, not for every build: --notes shows them.
bool SHOW_NOTES = false;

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
    if (SHOW_NOTES) REPORT_TIGHT_SEEDS(pic, region);

    if (!preview.empty() && !WRITE_PREVIEW(preview, pic))
        std::fprintf(stderr, "make_map: cannot write the preview %s\n", preview.c_str());
    if (!CHECK_PICTURE(pic, seeds)) return 1;
    if (!WRITE_RUNS(output, ENCODE_RUNS(pic))) {
        std::fprintf(stderr, "make_map: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
