#include "tools/world_picture.h"

#include <set>
#include <utility>

#include "game/world_data.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/snapshot.h"

namespace {

// The box a figure of three digits takes, as the game draws it around a
// region's first seed point: 25 x 9 pixels (8 x 8 font, a pixel each way).
constexpr int FIGURE_HALF_WIDTH = 12;
constexpr int FIGURE_HALF_HEIGHT = 4;
// How near a line across the sea may come to a region it does not join.
constexpr int SEA_LINK_CLEARANCE = 3;

std::string REGION_TEXT(int r) {
    return "region " + std::to_string(r) + " (" + CP437_TO_UTF8(REG_NAMES[r].str()) + ")";
}

const int DX4[4] = {-1, 1, 0, 0}, DY4[4] = {0, 0, -1, 1};

// Land masses from the coasts: everything inside any coast is land, and land
// that touches (corners included) is one mass, so separate masses always have
// sea between them.
LAND LAND_OF_COASTS(const std::vector<std::vector<PLACE>>& coasts, std::vector<int>& coast_of_pixel) {
    LAND land{std::vector<int16_t>(W * H, SEA), std::vector<int16_t>(W * H, 0)};
    coast_of_pixel.assign(W * H, -1);
    for (std::size_t c = 0; c < coasts.size(); ++c)
        FILL_POLYGON(coasts[c], [&](int x, int y) {
            if (coast_of_pixel[AT(x, y)] < 0) coast_of_pixel[AT(x, y)] = static_cast<int>(c);
        });
    int16_t mass = 0;
    std::vector<int> stack;
    for (int start = 0; start < W * H; ++start) {
        if (coast_of_pixel[start] < 0 || land.GROUP[start] != SEA) continue;
        ++mass;
        land.GROUP[start] = mass;
        stack.push_back(start);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % W, y = p / W + MIN_Y;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!INSIDE(x + dx, y + dy)) continue;
                    const int q = AT(x + dx, y + dy);
                    if (coast_of_pixel[q] >= 0 && land.GROUP[q] == SEA) {
                        land.GROUP[q] = mass;
                        stack.push_back(q);
                    }
                }
        }
    }
    return land;
}

struct MASS_ANCHOR {
    int16_t REGION;
    int X, Y;
    int16_t GROUP;
};

// Every land pixel goes to the nearest anchor on its own land mass. Besides the
// seed points, the box of each region's figure is staked out with anchors, so
// that no border cuts through the place where the region's number is drawn.
std::vector<int16_t> LAY_OUT_REGIONS(const LAND& land, const std::vector<SEED>& seeds) {
    std::vector<MASS_ANCHOR> anchors;
    std::set<int> boxed;
    for (const SEED& s : seeds) {
        if (!INSIDE(s.X, s.Y) || land.GROUP[AT(s.X, s.Y)] == SEA) continue;
        const int16_t g = land.GROUP[AT(s.X, s.Y)];
        anchors.push_back({s.REGION, s.X, s.Y, g});
        if (!boxed.insert(s.REGION).second) continue;  // the figure sits at the first seed point only
        for (int dx = -FIGURE_HALF_WIDTH; dx <= FIGURE_HALF_WIDTH; dx += FIGURE_HALF_WIDTH / 2)
            for (int dy = -FIGURE_HALF_HEIGHT; dy <= FIGURE_HALF_HEIGHT; dy += FIGURE_HALF_HEIGHT)
                if ((dx != 0 || dy != 0) && INSIDE(s.X + dx, s.Y + dy) && land.GROUP[AT(s.X + dx, s.Y + dy)] == g)
                    anchors.push_back({s.REGION, s.X + dx, s.Y + dy, g});
    }
    std::vector<int16_t> region(W * H, SEA);
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const int p = AT(x, y);
            if (land.GROUP[p] == SEA) continue;
            long best = -1;
            for (const MASS_ANCHOR& a : anchors) {
                if (a.GROUP != land.GROUP[p]) continue;
                const long d = static_cast<long>(x - a.X) * (x - a.X) + static_cast<long>(y - a.Y) * (y - a.Y);
                if (best < 0 || d < best) {
                    best = d;
                    region[p] = a.REGION;
                }
            }
        }
    return region;
}

// The pixels a fill from the region's seed points paints: everything
// 4-connected to them that is not black, as the game's flood fill goes.
std::vector<bool> FILL_FROM_SEEDS(const PICTURE& pic, const std::vector<SEED>& seeds, int16_t r) {
    std::vector<bool> filled(W * H, false);
    std::vector<int> stack;
    for (const SEED& s : seeds)
        if (s.REGION == r && INSIDE(s.X, s.Y) && pic.COLOUR[AT(s.X, s.Y)] != OUTLINE_COLOUR) {
            filled[AT(s.X, s.Y)] = true;
            stack.push_back(AT(s.X, s.Y));
        }
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int x = p % W, y = p / W + MIN_Y;
        for (int k = 0; k < 4; ++k) {
            if (!INSIDE(x + DX4[k], y + DY4[k])) continue;
            const int q = AT(x + DX4[k], y + DY4[k]);
            if (!filled[q] && pic.COLOUR[q] != OUTLINE_COLOUR) {
                filled[q] = true;
                stack.push_back(q);
            }
        }
    }
    return filled;
}

void CHECK_REGIONS(const PICTURE& pic, const std::vector<int16_t>& region, const std::vector<SEED>& seeds,
                   std::vector<PICTURE_PROBLEM>& problems) {
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        bool seeds_sound = true;
        for (const SEED& s : seeds) {
            if (s.REGION != r) continue;
            if (!INSIDE(s.X, s.Y) || pic.COLOUR[AT(s.X, s.Y)] == OUTLINE_COLOUR ||
                pic.COLOUR[AT(s.X, s.Y)] == SEA_COLOUR || region[AT(s.X, s.Y)] != r) {
                problems.push_back({r, -1, "the seed point (" + std::to_string(s.X) + ", " + std::to_string(s.Y) +
                                               ") of " + REGION_TEXT(r) +
                                               " is not inside its region (it falls on an outline or in the sea)"});
                seeds_sound = false;
            }
        }
        if (!seeds_sound) continue;
        const std::vector<bool> filled = FILL_FROM_SEEDS(pic, seeds, r);
        for (int p = 0; p < W * H; ++p)
            if (filled[p] && pic.COLOUR[p] == SEA_COLOUR) {
                problems.push_back({r, -1, "the fill of " + REGION_TEXT(r) + " runs out into the sea"});
                break;
            }
        std::set<int> reached;
        for (const SEED& s : seeds)
            if (s.REGION != r && INSIDE(s.X, s.Y) && filled[AT(s.X, s.Y)] && reached.insert(s.REGION).second)
                problems.push_back({r, -1, "the fill of " + REGION_TEXT(r) + " reaches " + REGION_TEXT(s.REGION)});
        const int sx = POS[r][1], sy = POS[r][2];
        bool room = true;
        for (int y = sy - FIGURE_HALF_HEIGHT; y <= sy + FIGURE_HALF_HEIGHT; ++y)
            for (int x = sx - FIGURE_HALF_WIDTH; x <= sx + FIGURE_HALF_WIDTH; ++x)
                if (!INSIDE(x, y) || !filled[AT(x, y)]) room = false;
        if (!room)
            problems.push_back({r, -1, "no room for a figure of three digits (25 x 9 pixels) around the seed point (" +
                                           std::to_string(sx) + ", " + std::to_string(sy) + ") of " +
                                           REGION_TEXT(r) + ": move it away from the region's outline"});
    }
    // Regions that meet must be linked; a border is a pixel wide, so regions
    // whose pixels lie side by side, corners included, meet.
    std::set<std::pair<int, int>> unlinked;
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const int16_t a = region[AT(x, y)];
            if (a == SEA) continue;
            for (int dy = 0; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dy == 0 && dx <= 0) || !INSIDE(x + dx, y + dy)) continue;
                    const int16_t b = region[AT(x + dx, y + dy)];
                    if (b != SEA && b != a && !LINKED(a, b)) unlinked.insert({std::min(a, b), std::max(a, b)});
                }
        }
    for (auto [a, b] : unlinked)
        problems.push_back({a, -1, REGION_TEXT(a) + " and " + REGION_TEXT(b) +
                                       " share a border but have no link: move their seed points apart"});
}

// A sliver of land too thin to have an inside draws as a black spur out into
// the sea, which looks like a line across the sea leading nowhere: land that
// the outline would turn wholly black along the coast goes back to the sea.
void TRIM_SPURS(std::vector<int16_t>& region) {
    for (int round = 0; round < 64; ++round) {
        const PICTURE pic = OUTLINE(region);
        std::vector<int> spurs;
        for (int y = MIN_Y; y <= MAX_Y; ++y)
            for (int x = 0; x < W; ++x) {
                const int p = AT(x, y);
                if (region[p] == SEA) continue;
                bool inside = false, coast = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (!INSIDE(x + dx, y + dy)) continue;
                        const int q = AT(x + dx, y + dy);
                        if (pic.COLOUR[q] == LAND_COLOUR) inside = true;
                        if (region[q] == SEA && (dx == 0 || dy == 0)) coast = true;
                    }
                if (!inside && coast) spurs.push_back(p);
            }
        if (spurs.empty()) return;
        for (int p : spurs) region[p] = SEA;
    }
}

}  // namespace

bool DRAW_WORLD_PICTURE(const std::vector<std::vector<PLACE>>& coasts, PICTURE& pic,
                        std::vector<PICTURE_PROBLEM>& problems) {
    const std::size_t before = problems.size();
    const std::vector<SEED> seeds = SEEDS_OF_WORLD();
    LAND land;
    if (coasts.empty()) {
        land = LAND_AROUND_SEEDS(seeds);
    } else {
        std::vector<int> coast_of_pixel;
        land = LAND_OF_COASTS(coasts, coast_of_pixel);
        std::set<int16_t> seeded, reported;
        for (const SEED& s : seeds) {
            if (INSIDE(s.X, s.Y) && land.GROUP[AT(s.X, s.Y)] != SEA) {
                seeded.insert(land.GROUP[AT(s.X, s.Y)]);
            } else {
                problems.push_back({s.REGION, -1, "the seed point (" + std::to_string(s.X) + ", " +
                                                      std::to_string(s.Y) + ") of " + REGION_TEXT(s.REGION) +
                                                      " lies in the sea: no coast holds it"});
            }
        }
        // Land that no region holds could never be coloured, nor told from a region.
        for (int p = 0; p < W * H; ++p) {
            const int16_t g = land.GROUP[p];
            if (g != SEA && !seeded.count(g) && reported.insert(g).second)
                problems.push_back({-1, coast_of_pixel[p], "the land of this coast holds no region's seed point"});
        }
        if (problems.size() > before) return false;
    }

    std::vector<int16_t> region = LAY_OUT_REGIONS(land, seeds);
    PART_UNLINKED(region);
    MERGE_STRAYS(region, seeds);
    TRIM_SPURS(region);
    pic = OUTLINE(region);
    INK_POCKETS(pic, region, seeds);

    // Each line's ink out at sea (no land beside it), by the line's number, to
    // find lines that meet: where two come closer than a dash's gap, neither
    // can be told from the other, at an edge of the map as anywhere.
    std::vector<int> line_at(W * H, -1);
    std::vector<std::pair<int16_t, int16_t>> lines;
    const auto out_at_sea = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int qx = (x + dx + W) % W;
                if (INSIDE(qx, y + dy) && region[AT(qx, y + dy)] != SEA) return false;
            }
        return true;
    };
    for (int16_t a = 1; a <= MAX_REG; ++a)
        for (int l = 1; l <= NUM_LINKS[a]; ++l) {
            const int16_t b = LINKS[a][l];
            if (b <= a || ADJACENT(region, a, b)) continue;
            const PICTURE without = pic;
            DRAW_SEA_LINK(pic, region, a, b);
            const int number = static_cast<int>(lines.size());
            lines.push_back({a, b});
            bool inked = false;
            std::set<int> crossed, met;
            for (int p = 0; p < W * H; ++p) {
                if (pic.COLOUR[p] == without.COLOUR[p]) continue;
                inked = true;
                const int px = p % W, py = p / W + MIN_Y;
                if (out_at_sea(px, py)) {
                    for (int dy = -SEA_LINK_CLEARANCE; dy <= SEA_LINK_CLEARANCE; ++dy)
                        for (int dx = -SEA_LINK_CLEARANCE; dx <= SEA_LINK_CLEARANCE; ++dx) {
                            const int qx = (px + dx + W) % W;
                            if (!INSIDE(qx, py + dy)) continue;
                            const int other = line_at[AT(qx, py + dy)];
                            if (other >= 0 && other != number && met.insert(other).second)
                                problems.push_back(
                                    {a, -1, "the line across the sea between " + REGION_TEXT(a) + " and " +
                                                REGION_TEXT(b) + " meets the line between " +
                                                REGION_TEXT(lines[other].first) + " and " +
                                                REGION_TEXT(lines[other].second) + " at (" + std::to_string(px) +
                                                ", " + std::to_string(py) + ")"});
                        }
                    line_at[p] = number;
                }
                // A line that passes a third region closer than a dash's gap
                // would seem to lead there as well.
                const int x = p % W, y = p / W + MIN_Y;
                for (int dy = -SEA_LINK_CLEARANCE; dy <= SEA_LINK_CLEARANCE; ++dy)
                    for (int dx = -SEA_LINK_CLEARANCE; dx <= SEA_LINK_CLEARANCE; ++dx)
                        if (INSIDE(x + dx, y + dy)) {
                            const int16_t c = region[AT(x + dx, y + dy)];
                            if (c != SEA && c != a && c != b) crossed.insert(c);
                        }
            }
            if (!inked)
                problems.push_back({a, -1, REGION_TEXT(a) + " and " + REGION_TEXT(b) +
                                               " are linked, but neither share a border nor face each other "
                                               "across the sea"});
            for (int c : crossed)
                problems.push_back({a, -1, "the line across the sea between " + REGION_TEXT(a) + " and " +
                                               REGION_TEXT(b) + " runs into " + REGION_TEXT(c)});
        }
    CHECK_REGIONS(pic, region, seeds, problems);
    return problems.size() == before;
}

bool WRITE_NUMBERED_PREVIEW(const std::string& path, const PICTURE& pic) {
    MACHINE_RESET();
    SCREEN_0();
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x] = pic.COLOUR[AT(x, y)];
    SETCOLOR(NUM_COLS[UNOWNED_COLOUR]);
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const std::string figure = std::to_string(r);
        OUTTEXTXY(static_cast<int16_t>(POS[r][1] - TEXTWIDTH(figure) / 2),
                  static_cast<int16_t>(POS[r][2] - TEXTHEIGHT(figure) / 2), figure);
    }
    return WRITE_PNG_SNAPSHOT(path);
}
