/*
 * Makes the map picture of the loaded world and judges pictures painted by hand.
 * DRAW_WORLD_PICTURE chooses the land, then DRAW_REGIONS_AND_LINES shares it out among the
 * regions, inks outlines and sea lines, and has CHECK_REGIONS fill the result as the game would.
 * For a painted picture, READ_PAINTED_PICTURE turns a PNG into colours and region numbers, which
 * CHECK_PAINTED_PICTURE then takes. The world's global tables (POS, LINKS, CONT_SIZES, REG_NAMES)
 * must be loaded first. Problems are appended to the caller's list, and success means that a call
 * added none, so the list may hold earlier entries.
 */
#include "tools/world_picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include "game/world_data.h"
#include "platform/libraries/graph.h"
#include "platform/machine/cp437.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"

namespace {

// The box a figure of three digits takes, as the game draws it around a
// region's first seed point: 25 x 9 pixels (8 x 8 font, a pixel each way).
constexpr int FIGURE_HALF_WIDTH = 12;
// Counted from the middle pixel: 2 * 12 + 1 = 25 across and 2 * 4 + 1 = 9 down.
constexpr int FIGURE_HALF_HEIGHT = 4;
// How near a line across the sea may come to a region it does not join.
constexpr int SEA_LINK_CLEARANCE = 3;

std::string REGION_TEXT(int r) {
    return "region " + std::to_string(r) + " (" + CP437_TO_UTF8(REG_NAMES[r].str()) + ")";
}

// Steps left, right, up and down, read in pairs by index. Without diagonal steps a fill cannot
// slip through an outline whose pixels touch only at their corners.
const int DX4[4] = {-1, 1, 0, 0}, DY4[4] = {0, 0, -1, 1};

// Land masses from the coasts: everything inside any coast is land, and land
// that touches (corners included) is one mass, so separate masses always have
// sea between them.
LAND LAND_OF_COASTS(const std::vector<std::vector<PLACE>>& coasts, std::vector<int>& coast_of_pixel) {
    LAND land{std::vector<int16_t>(W * H, SEA), std::vector<int16_t>(W * H, 0)};
    coast_of_pixel.assign(W * H, -1);
    for (std::size_t c = 0; c < coasts.size(); ++c)
        FILL_POLYGON(coasts[c], [&](int x, int y) {
            // Where coasts overlap the first one listed keeps the pixel, so a problem found there
            // names that coast.
            if (coast_of_pixel[AT(x, y)] < 0) coast_of_pixel[AT(x, y)] = static_cast<int>(c);
        });
    int16_t mass = 0;
    std::vector<int> stack;
    for (int start = 0; start < W * H; ++start) {
        // GROUP doubles as the mark of a visited pixel. It is set when a pixel is stacked, not
        // when it is taken off, so a pixel is stacked once however many neighbours find it.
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
                    // Besides guarding the array, this keeps the left and right edges apart:
                    // without it the pixel to the right of x = 639 would be the first one of the
                    // next row.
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

// A world drawn from its seeds alone: the discs round the seeds, and, within
// each continent, the land between linked seeds near each other filled in,
// its coast then rounded (closed: grown and shrunk again by a few pixels), so
// that a continent reads as one land with a smooth shore, not a cluster of
// bubbles. Regions of other continents stay the discs apart they are.
LAND SMOOTH_LAND_AROUND_SEEDS(const std::vector<SEED>& seeds) {
    // R is the radius of a seed's disc, BRIDGE that of the discs strung between two linked seeds,
    // ROUND how far the coast is grown and shrunk. NEAR comes to 120 pixels, the longest distance
    // between two seeds that is still bridged.
    constexpr int R = 24, BRIDGE = 18, ROUND = 10;
    constexpr long NEAR = 5L * R;
    LAND land = LAND_AROUND_SEEDS(seeds);
    // Regions are numbered continent by continent, so the sizes alone tell where one continent
    // ends: sizes of 9 and 4 put regions 1 to 9 in continent 1 and 10 to 13 in continent 2. A
    // region that the sizes do not reach keeps 0 and gets no land beyond its disc.
    std::vector<int> continent(MAX_REG + 1, 0);
    for (int16_t c = 1, r = 1; c <= MAX_CONT; ++c)
        for (int k = 0; k < CONT_SIZES[c] && r <= MAX_REG; ++k) continent[r++] = c;
    const auto disc = [](std::vector<bool>& mask, int cx, int cy, int radius) {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if (INSIDE(x, y) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) mask[AT(x, y)] = true;
    };
    for (int16_t c = 1; c <= MAX_CONT; ++c) {
        std::vector<bool> mask(W * H, false);
        for (const SEED& s : seeds)
            if (continent[s.REGION] == c) disc(mask, s.X, s.Y, R);
        for (int16_t a = 1; a <= MAX_REG; ++a)
            for (int l = 1; l <= NUM_LINKS[a]; ++l) {
                const int16_t b = LINKS[a][l];
                // A link is handled from its lower-numbered region, so that one listed at both
                // ends is bridged once. A link between continents is passed over, which leaves the
                // sea between them open.
                if (b <= a || continent[a] != c || continent[b] != c) continue;
                const int ax = POS[a][1], ay = POS[a][2], bx = POS[b][1], by = POS[b][2];
                const long d2 = static_cast<long>(bx - ax) * (bx - ax) + static_cast<long>(by - ay) * (by - ay);
                if (d2 > NEAR * NEAR) continue;
                // The longer of the two axis distances sets the steps, so that neighbouring discs
                // overlap. From (100, 50) to (140, 70) there are 40 steps, and k = 20 puts a disc
                // at (120, 60). Two seeds at the same point give 0 steps, hence the divisor of at
                // least 1.
                const int steps = std::max(std::abs(bx - ax), std::abs(by - ay));
                for (int k = 0; k <= steps; k += 2)
                    disc(mask, ax + (bx - ax) * k / std::max(1, steps), ay + (by - ay) * k / std::max(1, steps), BRIDGE);
            }
        // Closing: grown by ROUND pixels, then shrunk by as many.
        std::vector<bool> grown(W * H, false), closed(W * H, false);
        for (int p = 0; p < W * H; ++p)
            if (mask[p]) disc(grown, p % W, p / W + MIN_Y, ROUND);
        for (int y = MIN_Y; y <= MAX_Y; ++y)
            for (int x = 0; x < W; ++x) {
                // A pixel stays when the whole disc around it lies in the grown land. Pixels off
                // the map are not asked, or the shrinking would eat land away from the map's
                // edges. A channel of up to 20 pixels between two straight shores is closed, as
                // growth of 10 from either side meets in it.
                bool all = grown[AT(x, y)];
                for (int dy = -ROUND; dy <= ROUND && all; ++dy)
                    for (int dx = -ROUND; dx <= ROUND && all; ++dx)
                        if (dx * dx + dy * dy <= ROUND * ROUND && INSIDE(x + dx, y + dy) && !grown[AT(x + dx, y + dy)])
                            all = false;
                closed[AT(x, y)] = all;
            }
        // Closed land gets group 1 whatever its continent, so in LAY_OUT_REGIONS the anchors of
        // that group compete for it by distance alone. The mask of one continent does not touch
        // that of the next, so the closing itself cannot join two continents.
        for (int p = 0; p < W * H; ++p)
            if (closed[p]) land.GROUP[p] = 1;
    }
    return land;
}

// A point that claims land for REGION. GROUP is the land mass under it, kept here so that an
// anchor near in pixels but across the water is not compared.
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
        // A seed off the map or in the sea claims nothing. The order of the two tests matters, as
        // AT may be used as an index only for a point inside.
        if (!INSIDE(s.X, s.Y) || land.GROUP[AT(s.X, s.Y)] == SEA) continue;
        const int16_t g = land.GROUP[AT(s.X, s.Y)];
        anchors.push_back({s.REGION, s.X, s.Y, g});
        if (!boxed.insert(s.REGION).second) continue;  // the figure sits at the first seed point only
        // The offsets are -12, -6, 0, 6, 12 across and -4, 0, 4 down: 15 points, of which the
        // middle one is the seed itself, so at most 14 anchors are added. Those that fall on
        // another mass or in the sea are left out.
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
            // A best of -1 means that no anchor has been found yet. Only a smaller distance
            // replaces the best, so at equal distance the earlier anchor wins and the order of the
            // seeds settles the border. Land on a mass without an anchor stays sea in the result.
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
    // The fill is stopped by black alone, not by the sea or by another region's land, because
    // CHECK_REGIONS finds a leak by seeing where the fill gets to. A region with no usable seed
    // gives an empty fill.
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

// Tests the finished picture by filling it region by region from the seeds, then looks through the
// region map for borders between regions without a link. Several problems may be added for one
// region; the caller sees failure by the list having grown.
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
        // A fill started from a bad seed would flood the sea or find no room for the figure, and
        // bury the real cause under problems that follow from it.
        if (!seeds_sound) continue;
        const std::vector<bool> filled = FILL_FROM_SEEDS(pic, seeds, r);
        for (int p = 0; p < W * H; ++p)
            if (filled[p] && pic.COLOUR[p] == SEA_COLOUR) {
                problems.push_back({r, -1, "the fill of " + REGION_TEXT(r) + " runs out into the sea"});
                break;
            }
        // Another region is recognised by its seed points lying in the fill. One with several
        // seeds is named once.
        std::set<int> reached;
        for (const SEED& s : seeds)
            if (s.REGION != r && INSIDE(s.X, s.Y) && filled[AT(s.X, s.Y)] && reached.insert(s.REGION).second)
                problems.push_back({r, -1, "the fill of " + REGION_TEXT(r) + " reaches " + REGION_TEXT(s.REGION)});
        const int sx = POS[r][1], sy = POS[r][2];
        bool room = true;
        // Measured on the fill and not on the region map, so a black pixel in the box counts
        // against the room even where it belongs to the region.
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
            // Looks at the pixel to the right and the three below. The other four neighbours need
            // no look, since the same pair is met from their side, and the ordered pair in the set
            // keeps a long border to one problem.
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
    // Taking a spur away bares the land behind it to the sea, which may make that a spur in turn,
    // so the outline is drawn anew and searched again until a round finds none. The limit of 64
    // rounds bounds the work; what is left then stays.
    for (int round = 0; round < 64; ++round) {
        const PICTURE pic = OUTLINE(region);
        std::vector<int> spurs;
        for (int y = MIN_Y; y <= MAX_Y; ++y)
            for (int x = 0; x < W; ++x) {
                const int p = AT(x, y);
                if (region[p] == SEA) continue;
                // Land has an inside when the pixel or one of its eight neighbours is still
                // land-coloured in the outlined picture. The coast counts only straight across or
                // down, so a pixel that touches the sea at a corner alone is kept.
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
        // Removed after the sweep, not during it, so that the pixels of one round are judged on
        // the same map and the scan order does not shape the coast.
        for (int p : spurs) region[p] = SEA;
    }
}

bool DRAW_REGIONS_AND_LINES(const LAND& land, const std::vector<SEED>& seeds, PICTURE& pic,
                            std::vector<PICTURE_PROBLEM>& problems);

}  // namespace

bool DRAW_WORLD_PICTURE(const std::vector<std::vector<PLACE>>& coasts, PICTURE& pic,
                        std::vector<PICTURE_PROBLEM>& problems) {
    const std::size_t before = problems.size();
    const std::vector<SEED> seeds = SEEDS_OF_WORLD();
    LAND land;
    if (coasts.empty()) {
        // The rounded land is wider than the discs, and may leave a line
        // across the sea no way past a third region; such a world is drawn
        // as the discs round its seeds, as it always was, rather than refused.
        std::vector<PICTURE_PROBLEM> tried;
        // The first attempt reports into its own list, which is dropped if it fails: the caller
        // then gets the problems of the plain discs alone, and a picture that is drawn over from
        // the start.
        if (DRAW_REGIONS_AND_LINES(SMOOTH_LAND_AROUND_SEEDS(seeds), seeds, pic, tried)) return true;
        return DRAW_REGIONS_AND_LINES(LAND_AROUND_SEEDS(seeds), seeds, pic, problems);
    } else {
        std::vector<int> coast_of_pixel;
        land = LAND_OF_COASTS(coasts, coast_of_pixel);
        // Seeded holds the masses that have a seed. Coasts that touch form one mass, so a seed
        // within one of them serves both. Reported keeps a mass without a seed to one problem,
        // under the coast of the first of its pixels in scan order.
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
        // Seeds at sea and empty coasts are both gathered before giving up, so that one run shows
        // them together. The picture is not touched in that case.
        if (problems.size() > before) return false;
    }
    return DRAW_REGIONS_AND_LINES(land, seeds, pic, problems);
}

namespace {

// The regions laid out on the land, their outlines and the lines across the
// sea between linked regions that do not meet, checked.
bool DRAW_REGIONS_AND_LINES(const LAND& land, const std::vector<SEED>& seeds, PICTURE& pic,
                            std::vector<PICTURE_PROBLEM>& problems) {
    const std::size_t before = problems.size();
    std::vector<int16_t> region = LAY_OUT_REGIONS(land, seeds);
    PART_UNLINKED(region);
    MERGE_STRAYS(region, seeds);
    TRIM_SPURS(region);
    // Made only now, because TRIM_SPURS changes the region map: an outline drawn earlier would
    // still show the land it gave back to the sea. The tests below read the picture and the map
    // together, so the two have to agree.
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
                // Columns wrap and rows do not: with x = 0 and dx = -1 this gives 639. A line may
                // leave by one side of the map and come in at the other, so land beyond the edge
                // counts as beside it.
                const int qx = (x + dx + W) % W;
                if (INSIDE(qx, y + dy) && region[AT(qx, y + dy)] != SEA) return false;
            }
        return true;
    };
    for (int16_t a = 1; a <= MAX_REG; ++a)
        for (int l = 1; l <= NUM_LINKS[a]; ++l) {
            const int16_t b = LINKS[a][l];
            // Regions that meet on land need no line, and the lower-numbered region draws for
            // both.
            if (b <= a || ADJACENT(region, a, b)) continue;
            // The ink of one line is found by comparing the picture before and after it is drawn.
            // A pixel that was already black does not show as changed, so it counts neither as ink
            // of this line nor as a crossing.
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
                // Ink beside land is neither tested nor recorded, so lines that leave the same
                // shore close together are not blamed for it there.
                if (out_at_sea(px, py)) {
                    for (int dy = -SEA_LINK_CLEARANCE; dy <= SEA_LINK_CLEARANCE; ++dy)
                        for (int dx = -SEA_LINK_CLEARANCE; dx <= SEA_LINK_CLEARANCE; ++dx) {
                            const int qx = (px + dx + W) % W;
                            if (!INSIDE(qx, py + dy)) continue;
                            const int other = line_at[AT(qx, py + dy)];
                            // Only lines drawn earlier are in line_at besides this one, so a
                            // meeting is reported by the later line, and once for the pair however
                            // long they run together.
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
            // No pixel changed, so the link cannot be seen anywhere on the map.
            if (!inked)
                problems.push_back({a, -1, REGION_TEXT(a) + " and " + REGION_TEXT(b) +
                                               " are linked, but neither share a border nor face each other "
                                               "across the sea"});
            for (int c : crossed)
                problems.push_back({a, -1, "the line across the sea between " + REGION_TEXT(a) + " and " +
                                               REGION_TEXT(b) + " runs into " + REGION_TEXT(c)});
        }
    // Comes after the lines so that the fills meet their ink too: a line that cuts through a
    // region shows up as a fill that stops short or a figure without room.
    CHECK_REGIONS(pic, region, seeds, problems);
    return problems.size() == before;
}

}  // namespace

bool WRITE_NUMBERED_PREVIEW(const std::string& path, const PICTURE& pic) {
    // The preview is drawn on the shared MACHINE, so whatever its screen held before is lost.
    MACHINE_RESET();
    SCREEN_0();
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x] = pic.COLOUR[AT(x, y)];
    SETCOLOR(NUM_COLS[UNOWNED_COLOUR]);
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const std::string figure = std::to_string(r);
        // Half the figure's size is taken off to centre it on the seed: in the 8 x 8 font three
        // digits are 24 wide, so they start 12 pixels left of the seed and 4 above it, within the
        // box that the checks keep free.
        OUTTEXTXY(static_cast<int16_t>(POS[r][1] - TEXTWIDTH(figure) / 2),
                  static_cast<int16_t>(POS[r][2] - TEXTHEIGHT(figure) / 2), figure);
    }
    return WRITE_PNG_SNAPSHOT(path);
}

// The mask keeps the index within 16 colours. Reading and writing a PNG both go through this
// conversion, so the colours PICTURE_PNG writes for outline, sea and land are the ones
// READ_PAINTED_PICTURE recognises.
uint32_t PICTURE_RGB(uint8_t colour) { return EGA_RGB(static_cast<uint8_t>(COL_CONVERSION[colour & 15])); }

namespace {

std::string PIXEL_TEXT(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::string RGB_TEXT(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

}  // namespace

// Splits the file into two maps: painted holds the region number where a region's colour was used
// and 0 elsewhere, while pic holds outline, sea and land. A pixel in a region's colour is plain
// land in pic.
bool READ_PAINTED_PICTURE(const std::string& path, const std::vector<int32_t>& region_colour, PICTURE& pic,
                          std::vector<int16_t>& painted, std::vector<PICTURE_PROBLEM>& problems) {
    const std::size_t before = problems.size();
    // The colours the picture keeps for itself cannot stand for a region.
    const uint32_t outline = PICTURE_RGB(OUTLINE_COLOUR), sea = PICTURE_RGB(SEA_COLOUR),
                   land = PICTURE_RGB(LAND_COLOUR), probe = PICTURE_RGB(PROBE_COLOUR);
    std::map<uint32_t, int16_t> region_of;
    // The colours are indexed by region number, so entry 0 is not used. A negative entry, or a
    // list that ends early, means that the region has no colour of its own.
    for (int16_t r = 1; r <= MAX_REG && r < static_cast<int16_t>(region_colour.size()); ++r) {
        if (region_colour[r] < 0) continue;
        const uint32_t c = static_cast<uint32_t>(region_colour[r]);
        if (c == outline || c == sea || c == land || c == probe)
            problems.push_back({r, -1, "the colour " + RGB_TEXT(c) + " of " + REGION_TEXT(r) +
                                           " is one the picture keeps for outlines, sea, land or finding regions"});
        else if (!region_of.emplace(c, r).second)
            problems.push_back({r, -1, "the colour " + RGB_TEXT(c) + " of " + REGION_TEXT(r) + " is already that of " +
                                           REGION_TEXT(region_of[c])});
    }
    // With a colour that could mean two things no pixel could be told for certain, so the file is
    // not opened.
    if (problems.size() > before) return false;

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        problems.push_back({-1, -1, "cannot read the picture " + path + ": " + png.message});
        return false;
    }
    const int width = static_cast<int>(png.width), height = static_cast<int>(png.height);
    if (width != W || (height != H && height != SCREEN_HEIGHT)) {
        // The header has been read but the pixels have not, so libpng still holds its read state,
        // and leaving here without freeing it would leak.
        png_image_free(&png);
        problems.push_back({-1, -1, "the picture " + path + " is " + std::to_string(width) + " x " +
                                        std::to_string(height) + " pixels; a map picture is 640 wide and 271 high "
                                        "(the map area) or 350 (the whole screen)"});
        return false;
    }
    // Makes libpng deliver three bytes a pixel whatever the file's own colour type, palette or
    // grey included. PNG_IMAGE_SIZE depends on the format, so it has to be set before the buffer
    // is sized.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        problems.push_back({-1, -1, "cannot read the picture " + path + ": " + png.message});
        png_image_free(&png);
        return false;
    }
    // For screen row 30, the first of the map area, a file of 271 rows is read from its row 0 and
    // a whole screen of 350 rows from its row 30. The rows outside the map area are then ignored.
    const int top = height == H ? MIN_Y : 0;  // the screen row of the PNG's first row
    pic.COLOUR.assign(W * H, LAND_COLOUR);
    painted.assign(W * H, 0);
    // The colours that fit nothing. Each is counted once, but only the first four are described,
    // at the first pixel where they occur: seven of them give four problems and a last one saying
    // 3 more. A smoothed picture could otherwise give thousands.
    std::set<uint32_t> strange;
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y - top) * W + x)];
            const uint32_t c = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            const int at = AT(x, y);
            if (auto it = region_of.find(c); it != region_of.end()) {
                painted[at] = it->second;
            } else if (c == outline) {
                pic.COLOUR[at] = OUTLINE_COLOUR;
            } else if (c == sea) {
                pic.COLOUR[at] = SEA_COLOUR;
            } else if (c != land && strange.insert(c).second && strange.size() <= 4) {
                problems.push_back(
                    {-1, -1, "the picture has the colour " + RGB_TEXT(c) + " at " + PIXEL_TEXT(x, y) +
                                 (c == probe ? ", the red the game keeps for finding the region under the pointer"
                                             : ", which is no region's and none of the picture's own: black " +
                                                   RGB_TEXT(outline) + ", sea " + RGB_TEXT(sea) + ", land " +
                                                   RGB_TEXT(land))});
            }
        }
    if (strange.size() > 4)
        problems.push_back({-1, -1, "the picture has " + std::to_string(strange.size() - 4) + " more such colours"});
    return problems.size() == before;
}

// Fills the regions in the order of their numbers into one map of areas, then compares borders and
// sea lines with the links. Problems make the result false; notes do not, and they are looked for
// only when the fills found no problem.
bool CHECK_PAINTED_PICTURE(const PICTURE& pic, const std::vector<int16_t>& painted,
                           std::vector<PICTURE_PROBLEM>& problems, std::vector<PICTURE_PROBLEM>& notes) {
    const std::size_t before = problems.size();
    const std::vector<SEED> seeds = SEEDS_OF_WORLD();
    // The region whose fill took a pixel, 0 for none. Outline pixels are not filled, so they stay
    // 0, which the checks of room and of borders rely on.
    std::vector<int16_t> area(W * H, 0);
    const auto colour = [&](int x, int y) { return pic.COLOUR[AT(x, y)]; };
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        std::vector<int> stack;
        for (const SEED& s : seeds) {
            if (s.REGION != r) continue;
            const std::string where = "the seed point " + PIXEL_TEXT(s.X, s.Y) + " of " + REGION_TEXT(r);
            const int p = AT(s.X, s.Y);
            if (!INSIDE(s.X, s.Y)) continue;  // the text's checks keep seeds in the map area
            if (colour(s.X, s.Y) == OUTLINE_COLOUR || colour(s.X, s.Y) == SEA_COLOUR) {
                problems.push_back({r, -1, where + (colour(s.X, s.Y) == SEA_COLOUR ? " lies in the sea"
                                                                                      : " falls on an outline")});
            } else if (painted[p] != 0 && painted[p] != r) {
                problems.push_back({r, -1, where + " lies on the colour of " + REGION_TEXT(painted[p])});
            } else if (area[p] != 0 && area[p] != r) {
                // The point was taken by a region filled before this one, so the leak is put down
                // to that region: if region 3 flows through a gap to a seed of region 7, it is
                // told when r is 7. The seed is not stacked, so the same ground is not filled
                // twice.
                problems.push_back({area[p], -1, "the fill of " + REGION_TEXT(area[p]) + " reaches " + where +
                                                     ": close the outline between them"});
            } else if (area[p] == 0) {
                // The region's seeds are stacked before the filling starts, so a region in several
                // pieces makes one area.
                area[p] = r;
                stack.push_back(p);
            }
        }
        // Sea and foreign colour are told once for the region, at the first pixel met, though the
        // fill goes on through them. Otherwise one gap in a coast would give a problem for
        // thousands of pixels.
        bool sea_told = false, colour_told = false;
        std::set<int> reached;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % W, y = p / W + MIN_Y;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + DX4[k], ny = y + DY4[k];
                if (!INSIDE(nx, ny) || colour(nx, ny) == OUTLINE_COLOUR) continue;
                const int q = AT(nx, ny);
                if (area[q] == r) continue;
                if (area[q] != 0) {
                    if (reached.insert(area[q]).second)
                        problems.push_back({r, -1, "the fill of " + REGION_TEXT(r) + " reaches " +
                                                       REGION_TEXT(area[q]) + " at " + PIXEL_TEXT(nx, ny) +
                                                       ": close the outline between them"});
                    continue;
                }
                if (colour(nx, ny) == SEA_COLOUR && !sea_told) {
                    sea_told = true;
                    problems.push_back({r, -1, "the fill of " + REGION_TEXT(r) + " runs out into the sea at " +
                                                   PIXEL_TEXT(nx, ny) + ": close its outline"});
                }
                // Plain land under the fill is accepted, so a region need not be painted in its
                // colour, or may be painted in part.
                if (painted[q] != 0 && painted[q] != r && !colour_told) {
                    colour_told = true;
                    problems.push_back({r, -1, "the fill of " + REGION_TEXT(r) + " runs into the colour of " +
                                                   REGION_TEXT(painted[q]) + " at " + PIXEL_TEXT(nx, ny)});
                }
                area[q] = r;
                stack.push_back(q);
            }
        }
    }
    if (problems.size() > before) return false;  // what follows needs sound areas

    // The rest makes a picture easy to read, and the game plays without it:
    // World 1990's own picture, drawn from the real globe, has regions too
    // small for their figure and borders where three regions meet.
    for (int16_t r = 1; r <= MAX_REG; ++r) {
        const int sx = POS[r][1], sy = POS[r][2];
        // Told also ends both loops, so a region gets one note, naming the first pixel of the box
        // that is in the way.
        for (int y = sy - FIGURE_HALF_HEIGHT, told = 0; y <= sy + FIGURE_HALF_HEIGHT && !told; ++y)
            for (int x = sx - FIGURE_HALF_WIDTH; x <= sx + FIGURE_HALF_WIDTH && !told; ++x)
                if (!INSIDE(x, y) || area[AT(x, y)] != r) {
                    told = 1;
                    notes.push_back({r, -1, "no room for a figure of three digits (25 x 9 pixels) around the seed "
                                               "point " + PIXEL_TEXT(sx, sy) + " of " + REGION_TEXT(r) + ": " +
                                                   PIXEL_TEXT(x, y) + " is not inside the region"});
                }
    }
    // Region colours count as land in pic, so this also finds a painted patch cut off from its
    // region's seeds. The first such pixel ends the search.
    for (int p = 0, told = 0; p < W * H && !told; ++p)
        if (pic.COLOUR[p] == LAND_COLOUR && area[p] == 0) {
            told = 1;
            notes.push_back({-1, -1, "the land at " + PIXEL_TEXT(p % W, p / W + MIN_Y) +
                                            " is in no region: no seed point's fill reaches it"});
        }

    // Neighbours on land: regions that one outline pixel parts.
    const auto areas_near = [&](int x, int y, int reach, bool wrap) {
        // With wrap the left and right edges of the map touch, as lines across the sea need;
        // without it regions at opposite edges are not taken for neighbours.
        std::set<int16_t> near;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int qx = wrap ? (x + dx + W) % W : x + dx;
                if (INSIDE(qx, y + dy) && area[AT(qx, y + dy)] != 0) near.insert(area[AT(qx, y + dy)]);
            }
        return near;
    };
    std::map<std::pair<int, int>, PIXEL> shown;  // each pair of neighbours, and where
    std::vector<int> ink;                        // outline pixels out at sea: lines across it
    for (int y = MIN_Y; y <= MAX_Y; ++y)
        for (int x = 0; x < W; ++x) {
            if (colour(x, y) != OUTLINE_COLOUR) continue;
            // A single outline pixel has both its regions within one step; where the outline is
            // two pixels thick, a pixel sees just one side and shows no border. At a corner with
            // regions 3, 5 and 9 the pairs 3-5, 3-9 and 5-9 are all recorded, each with a note at
            // its first place only.
            const std::set<int16_t> near = areas_near(x, y, 1, false);
            for (int16_t a : near)
                for (int16_t b : near)
                    if (a < b && shown.emplace(std::make_pair(a, b), PIXEL{x, y}).second && !LINKED(a, b))
                        notes.push_back({a, -1, REGION_TEXT(a) + " and " + REGION_TEXT(b) + " share a border at " +
                                                       PIXEL_TEXT(x, y) + " but have no link"});
            // Ink with an area beside it is a coast or a border. Left in, it would tie a line to
            // the shores it ends at, and through them to the other lines there.
            if (areas_near(x, y, 1, true).empty()) ink.push_back(AT(x, y));
        }
    // Lines across the sea: ink joined where at most a dash's gap apart, the
    // shorter way round the map as the lines are drawn.
    std::vector<int> parent(ink.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Finds the set's root and hooks the pixels it passes to their grandparents on the way, which
    // keeps later searches short.
    const auto root = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    // From a pixel to its place in ink, so that a neighbour is looked up directly instead of
    // comparing every two pixels.
    std::map<int, int> index;
    for (std::size_t i = 0; i < ink.size(); ++i) index[ink[i]] = static_cast<int>(i);
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const int x = ink[i] % W, y = ink[i] / W + MIN_Y;
        // Ink at x = 100 and x = 103 is joined, two blank pixels lying between; at 104 it is not.
        // Across the edge x = 1 and x = 639 are joined, being two steps apart.
        for (int dy = -SEA_LINK_CLEARANCE; dy <= SEA_LINK_CLEARANCE; ++dy)
            for (int dx = -SEA_LINK_CLEARANCE; dx <= SEA_LINK_CLEARANCE; ++dx) {
                const int qx = (x + dx + W) % W;
                if (!INSIDE(qx, y + dy)) continue;
                if (auto it = index.find(AT(qx, y + dy)); it != index.end())
                    parent[root(it->second)] = root(static_cast<int>(i));
            }
    }
    // The regions a line gets near, gathered from its whole length and not just its tips. The
    // reach is 4, one more than a gap, because an area begins behind the black pixel of its coast:
    // ink 3 pixels from the coast is 4 from the area.
    std::map<int, std::set<int16_t>> ends;
    std::map<int, int> first;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const int line = root(static_cast<int>(i));
        // Ink was collected row by row and emplace keeps the first entry, so a line is reported at
        // its topmost pixel.
        first.emplace(line, ink[i]);
        for (int16_t r : areas_near(ink[i] % W, ink[i] / W + MIN_Y, SEA_LINK_CLEARANCE + 1, true)) ends[line].insert(r);
    }
    for (const auto& [line, start] : first) {
        const std::set<int16_t>& e = ends[line];
        const PIXEL at{start % W, start / W + MIN_Y};
        // Lines that cross or come within a gap of each other have become one set, so they are
        // told here as a single line reaching, say, four regions.
        if (e.size() != 2) {
            std::string names;
            for (int16_t r : e) names += (names.empty() ? "" : ", ") + REGION_TEXT(r);
            notes.push_back({e.empty() ? -1 : *e.begin(), -1,
                                "the line across the sea at " + PIXEL_TEXT(at.X, at.Y) +
                                    (e.empty() ? " leads to no region"
                                               : " must join two regions, and it reaches " +
                                                     std::to_string(e.size()) + ": " + names)});
            continue;
        }
        // The set is sorted, so a is the lower number, the order that the keys of shown have.
        const int16_t a = *e.begin(), b = *e.rbegin();
        if (!LINKED(a, b))
            notes.push_back({a, -1, "the line across the sea at " + PIXEL_TEXT(at.X, at.Y) + " joins " +
                                           REGION_TEXT(a) + " and " + REGION_TEXT(b) + ", which have no link"});
        // A pair that already shares a border on land keeps that entry. A pair without a link may
        // be added too, which does no harm, as the loop below looks up linked pairs only.
        shown.emplace(std::make_pair(a, b), at);
    }
    // The reverse test: by now shown holds the land borders and the two-ended sea lines, so a link
    // that is not in it cannot be seen in the picture.
    for (int16_t a = 1; a <= MAX_REG; ++a)
        for (int l = 1; l <= NUM_LINKS[a]; ++l) {
            const int16_t b = LINKS[a][l];
            if (a < b && !shown.count({a, b}))
                notes.push_back({a, -1, REGION_TEXT(a) + " and " + REGION_TEXT(b) +
                                               " are linked, but neither share a border nor have a line across "
                                               "the sea between them"});
        }
    return true;
}

bool PICTURE_PNG(const PICTURE& pic, std::vector<uint8_t>& png) {
    // 3 * 640 * 271 = 520,320 bytes, the map area without the rest of the screen, a size that
    // READ_PAINTED_PICTURE accepts.
    std::vector<uint8_t> rgb(3 * W * H);
    for (int p = 0; p < W * H; ++p) {
        const uint32_t c = PICTURE_RGB(pic.COLOUR[p]);
        rgb[3 * p] = static_cast<uint8_t>(c >> 16);
        rgb[3 * p + 1] = static_cast<uint8_t>(c >> 8);
        rgb[3 * p + 2] = static_cast<uint8_t>(c);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = W;
    image.height = H;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only finds the size needed. The second writes and sets size
    // to the bytes used, to which the vector is then cut.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
    png.resize(size);
    const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr);
    png.resize(size);
    return written;
}

// The bytes come in pairs, a colour and a count, and fill the map area row by row from its top. A
// count is at most 255, so a row of 640 takes at least three runs, such as 255, 255 and 130. A
// last byte without a partner is ignored, as is whatever follows the last row.
bool DECODE_RUNS(const std::string& bytes, PICTURE& pic, std::string& why) {
    pic.COLOUR.assign(W * H, 0);
    int x = 0, y = MIN_Y;
    for (std::size_t i = 0; i + 1 < bytes.size() && y <= MAX_Y; i += 2) {
        // Through uint8_t first, as a plain char may be signed and a count of 200 would come out
        // negative.
        const uint8_t c = static_cast<uint8_t>(bytes[i]), n = static_cast<uint8_t>(bytes[i + 1]);
        // A run does not carry over into the next row: a count of 200 at x = 500 paints 140 pixels
        // and the other 60 are dropped.
        for (int k = 0; k < n && x < W; ++k) pic.COLOUR[AT(x++, y)] = c;
        if (x >= W) {
            x = 0;
            ++y;
        }
    }
    // A row counts as done once it is full to the right edge, so a last row that is partly painted
    // is reported too. The picture then holds what was decoded so far and colour 0 after it.
    if (y <= MAX_Y) {
        why = "its runs end at row " + std::to_string(y) + ", before the map area's last row, 300";
        return false;
    }
    return true;
}
