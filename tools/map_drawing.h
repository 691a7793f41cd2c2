#pragma once
// The drawing of map pictures, shared by make_map (World 1990's picture) and
// velmoria-world (any world made from a world text): land masses, regions laid
// out on them, one-pixel outlines, links across the sea, the picture's checks and
// its run records. Everything works on the map area only, rows MIN_Y..MAX_Y, and
// on the world now in the world tables.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "display/map_screen.h"

constexpr int W = MAX_X + 1;
constexpr int H = MAX_Y - MIN_Y + 1;  // rows 30..300
constexpr int16_t SEA = -1;
constexpr uint8_t LAND_COLOUR = UNOWNED_COLOUR;  // bare land looks like a region nobody holds

struct PIXEL {
    int X, Y;  // Y in screen rows
};

inline int AT(int x, int y) { return (y - MIN_Y) * W + x; }
inline bool INSIDE(int x, int y) { return x >= 0 && x < W && y >= MIN_Y && y <= MAX_Y; }

struct SEED {
    int16_t REGION;
    int X, Y;
};

struct PLACE {
    float X, Y;
};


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

// A closed smooth curve through the points, in the order given, as a polygon
// of short sides: a centripetal Catmull-Rom spline, which makes no loops or
// cusps between points however unevenly they are spaced. It stays within the
// map area (x 0..639, y 30..300), where it would bulge out of it.
std::vector<PLACE> CURVE_THROUGH(const std::vector<PLACE>& points);

struct LAND {
    std::vector<int16_t> GROUP;   // per pixel: land mass, or SEA
    std::vector<int16_t> OWNER;   // per pixel: region fixed by its coast, or 0
};

struct ANCHOR {
    int16_t REGION;
    int X, Y;
};

struct PICTURE {
    std::vector<uint8_t> COLOUR;  // W x H, rows 30..300
};

std::vector<SEED> SEEDS_OF_WORLD();
bool LINKED(int a, int b);

// A world without artwork: land around every seed point, one mass.
LAND LAND_AROUND_SEEDS(const std::vector<SEED>& seeds);
// Every land pixel goes to the nearest anchor of a region that lives on the
// same land mass; a coast with an owner gives all its land to that region.
std::vector<int16_t> ASSIGN_REGIONS(const LAND& land, const std::vector<ANCHOR>& anchors,
                                    const std::vector<SEED>& seeds);
// 4-connected components of one value; returns the component number per pixel.
std::vector<int> COMPONENTS(const std::vector<int16_t>& region, int& count);
// A scrap of a region cut off from its seed points joins the neighbour it shares
// most border with, or becomes sea.
void MERGE_STRAYS(std::vector<int16_t>& region, const std::vector<SEED>& seeds);
// Where two regions without a link meet, a strait of sea parts them.
void PART_UNLINKED(std::vector<int16_t>& region);

bool ADJACENT(const std::vector<int16_t>& region, int a, int b);
// One-pixel outlines between regions and along every coast; bare land inside.
PICTURE OUTLINE(const std::vector<int16_t>& region);
// Inks the region pixels that the seed fills cannot reach; returns how many.
int INK_POCKETS(PICTURE& pic, const std::vector<int16_t>& region, const std::vector<SEED>& seeds);
// A dashed black line across the sea between the nearest coasts of a and b.
void DRAW_SEA_LINK(PICTURE& pic, const std::vector<int16_t>& region, int a, int b);

// The checks of colouring and pointer identification, reported on stderr.
bool CHECK_PICTURE(const PICTURE& pic, const std::vector<SEED>& seeds);
void REPORT_TIGHT_SEEDS(const PICTURE& pic, const std::vector<int16_t>& region);

std::vector<COLOUR_LINE_REC> ENCODE_RUNS(const PICTURE& pic);
bool WRITE_RUNS(const std::string& path, const std::vector<COLOUR_LINE_REC>& runs);
// The picture in the default palette, on a 640 x 350 screen.
bool WRITE_PREVIEW(const std::string& path, const PICTURE& pic);
