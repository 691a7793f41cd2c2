#!/usr/bin/env python3
"""Paints "The Painted Isles": the picture and text of the third shipped world.

The world shows the second way of making a world: a picture painted as a
paint program would, each region in a colour of its own, closed in black, with
dashed black lines across the sea for the links between continents. This
script is the painter. It writes worlds/isles.png and worlds/isles.txt,
and the build makes isles.wld and isles.map of them as of any author's
text (velmoria-world build). Only the standard library is used, the PNG
written with zlib, so the script needs nothing the build does not.

Each continent is a blob with a wavy coast; its regions are cells round seed
points spread evenly over it (a few rounds of moving each seed to the middle
of its cell), with borders that wander a little as a brush's would. The links
of the text are what the picture shows: regions that meet on land, and the
pairs the sea lines join.

    python3 scripts/paint-world.py [OUT_DIR]     (default: worlds/)
"""
import math
import os
import struct
import sys
import zlib

W, TOP, BOTTOM = 640, 30, 300  # the map area: screen rows 30 to 300
H = BOTTOM - TOP + 1
SEA = -1
BLACK, BLUE = (0, 0, 0), (0, 0, 0xAA)

# name, bonus, centre x y (screen), radii, hue of its regions, region names
CONTINENTS = [
    ("Amberfell", 18, (108, 92), (92, 56), 32,
     ["Honeymoor", "Copperdale", "Goldbarrow", "Tawny Ford", "Resin Hills", "Ochre Gate", "Brasswick",
      "Marigold Cape"]),
    ("Rosemarch", 18, (104, 236), (90, 56), 350,
     ["Blushwater", "Thornrose", "Coral Fen", "Petal Bay", "Rubyvale", "Madder Heath", "Carmine Point"]),
    ("Tealwood", 18, (320, 90), (86, 54), 150,
     ["Jadeholm", "Mossbank", "Willowmere", "Fernreach", "Verdigris", "Sagebrook", "Pinefold"]),
    ("Violet Shoals", 18, (322, 238), (88, 54), 285,
     ["Lilac Sound", "Heatherby", "Plumstone", "Mauve Keys", "Orchid Reef", "Amethyst Tor", "Lavender Spit"]),
    ("Saffron Reach", 18, (532, 94), (92, 56), 55,
     ["Sandspire", "Dunmarrow", "Citrine Wold", "Lemonwood", "Sunfold", "Cumin Flats", "Yellowcliff",
      "Buttercup Isle"]),
    ("Indigo Downs", 18, (536, 236), (90, 56), 215,
     ["Bluebell Down", "Woadmere", "Cobalt Ridge", "Sapphire Bay", "Navy Knoll", "Denim Fields", "Slatewater",
      "Ultramarine"]),
]
# Continents the sea lines join, each by its two nearest regions.
# The last two run across the map's west and east edges, which meet as on a globe.
SEA_LINKS = [(0, 1), (0, 2), (1, 3), (2, 3), (2, 4), (3, 5), (4, 5), (1, 2), (3, 4), (0, 4), (1, 5)]


def at(x, y):
    return (y - TOP) * W + x


def coast_radius(c, angle):
    """How far the coast of continent c lies from its centre, as a share of its radii, at an angle."""
    k = c * 1.7
    return (1.0 + 0.10 * math.sin(3 * angle + k) + 0.07 * math.sin(5 * angle + 2 * k)
            + 0.05 * math.sin(8 * angle + 3 * k))


def paint_land():
    label = [SEA] * (W * H)
    cells = []
    for c, (_, _, (cx, cy), (rx, ry), _, _) in enumerate(CONTINENTS):
        pixels = []
        for y in range(TOP + 3, BOTTOM - 2):
            for x in range(3, W - 3):
                dx, dy = (x - cx) / rx, (y - cy) / ry
                if math.hypot(dx, dy) <= coast_radius(c, math.atan2(dy, dx)):
                    pixels.append((x, y))
        cells.append(pixels)
    return label, cells


def brush(s, x, y):
    """The wander of the border round seed s at a pixel: a few pixels, smooth."""
    return 4.0 * math.sin(x / 11.0 + s * 1.3) * math.cos(y / 9.0 + s * 0.7)


def lay_out(pixels, n, c):
    # Seeds start on a spiral over the blob and move to their cells' middles.
    cx = sum(p[0] for p in pixels) / len(pixels)
    cy = sum(p[1] for p in pixels) / len(pixels)
    _, _, _, (rx, ry), _, _ = CONTINENTS[c]
    seeds = []
    for i in range(n):
        r = 0.62 * math.sqrt((i + 0.5) / n)
        a = i * 2.39996 + c
        seeds.append((cx + r * rx * math.cos(a), cy + r * ry * math.sin(a)))
    owner = {}
    for _ in range(12):
        sums = [[0.0, 0.0, 0] for _ in seeds]
        for (x, y) in pixels:
            best = min(range(n), key=lambda s: (x - seeds[s][0]) ** 2 + (y - seeds[s][1]) ** 2)
            owner[(x, y)] = best
            sums[best][0] += x
            sums[best][1] += y
            sums[best][2] += 1
        seeds = [(sx / k, sy / k) if k else seeds[i] for i, (sx, sy, k) in enumerate(sums)]
    return [(round(x), round(y)) for (x, y) in seeds]


def assign(label, pixels, seeds, first):
    for (x, y) in pixels:
        best = min(range(len(seeds)),
                   key=lambda s: math.hypot(x - seeds[s][0], y - seeds[s][1]) + brush(first + s, x, y))
        label[at(x, y)] = first + best
    # A wander that cut off a scrap of a cell gives the scrap to a neighbour.
    for s, (sx, sy) in enumerate(seeds):
        r = first + s
        reached, stack = {at(sx, sy)}, [(sx, sy)]
        while stack:
            x, y = stack.pop()
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                q = at(nx, ny)
                if q not in reached and label[q] == r:
                    reached.add(q)
                    stack.append((nx, ny))
        for (x, y) in pixels:
            if label[at(x, y)] == r and at(x, y) not in reached:
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if label[at(nx, ny)] not in (r, SEA):
                        label[at(x, y)] = label[at(nx, ny)]
                        break


def hsl(h, s, l):
    c = (1 - abs(2 * l - 1)) * s
    x = c * (1 - abs((h / 60.0) % 2 - 1))
    m = l - c / 2
    r, g, b = [(c, x, 0), (x, c, 0), (0, c, x), (0, x, c), (x, 0, c), (c, 0, x)][int(h // 60) % 6]
    return tuple(int(round((v + m) * 255)) for v in (r, g, b))


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "worlds")
    label, cells = paint_land()
    seeds, continent_of, names, colours = [], [], [], []
    for c, (_, _, _, _, hue, regions) in enumerate(CONTINENTS):
        s = lay_out(cells[c], len(regions), c)
        assign(label, cells[c], s, len(seeds))
        for i, name in enumerate(regions):
            seeds.append(s[i])
            continent_of.append(c)
            names.append(name)
            colours.append(hsl((hue + 9 * i) % 360, 0.55 + 0.05 * (i % 3), 0.62 + 0.04 * (i % 4)))

    # Outlines: a pixel unlike its right or lower neighbour is black, so no
    # fill crosses from one region to the next, nor out into the sea.
    black = [False] * (W * H)
    for y in range(TOP, BOTTOM + 1):
        for x in range(W):
            p = label[at(x, y)]
            if (x + 1 < W and label[at(x + 1, y)] != p) or (y + 1 <= BOTTOM and label[at(x, y + 1)] != p):
                black[at(x, y)] = True

    links = {r: set() for r in range(len(names))}
    def area(x, y):
        return label[at(x, y)] if 0 <= x < W and TOP <= y <= BOTTOM and not black[at(x, y)] else SEA
    for y in range(TOP, BOTTOM + 1):
        for x in range(W):
            if black[at(x, y)]:
                near = {area(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - {SEA}
                for a in near:
                    links[a] |= near - {a}

    # Sea lines: dashes between the nearest coasts of two continents, kept
    # clear of the land by two pixels so that they read as lines at sea.
    def lone_coast(c):
        # Coast pixels with no other region near, so that a line ends at one region only.
        found = []
        for (x, y) in cells[c]:
            r = label[at(x, y)]
            if black[at(x, y)] and all(label[at((x + dx) % W, y + dy)] in (r, SEA) for dx in range(-7, 8)
                                       for dy in range(-7, 8) if TOP <= y + dy <= BOTTOM):
                found.append(((x, y), r))
        return found
    def near_land(x, y):
        return any(TOP <= y + dy <= BOTTOM and label[at((x + dx) % W, y + dy)] != SEA
                   for dx in range(-2, 3) for dy in range(-2, 3))
    for a_c, b_c in SEA_LINKS:
        a_coast, b_coast = lone_coast(a_c), lone_coast(b_c)
        # The shorter way round: a line may leave one edge and come in at the other.
        def gap(a, b):
            dx = (b[0] - a[0] + W // 2) % W - W // 2
            return dx, b[1] - a[1]
        (pa, ra), (pb, rb) = min(((a, b) for a in a_coast for b in b_coast),
                                 key=lambda ab: sum(v * v for v in gap(ab[0][0], ab[1][0])))
        dx, dy = gap(pa, pb)
        steps = max(abs(dx), abs(dy))
        path = []
        for t in range(steps + 1):
            x = round(pa[0] + dx * t / steps) % W
            y = round(pa[1] + dy * t / steps)
            if not near_land(x, y) and (not path or path[-1] != (x, y)):
                path.append((x, y))
        for i, (x, y) in enumerate(path):
            if i % 6 < 4 or i >= len(path) - 2:
                black[at(x, y)] = True
        links[ra].add(rb)
        links[rb].add(ra)

    rows = []
    for y in range(TOP, BOTTOM + 1):
        row = []
        for x in range(W):
            p = label[at(x, y)]
            row.append(BLACK if black[at(x, y)] else BLUE if p == SEA else colours[p])
        rows.append(row)
    write_png(os.path.join(out, "isles.png"), rows)

    with open(os.path.join(out, "isles.txt"), "w") as f:
        f.write(HEADER)
        for name, bonus, *_ in CONTINENTS:
            f.write(f"continent: {name}\nbonus: {bonus}\n\n")
        for r, name in enumerate(names):
            if r == 0 or continent_of[r] != continent_of[r - 1]:
                f.write(f"# --- {CONTINENTS[continent_of[r]][0]}\n")
            rgb = "".join(f"{v:02X}" for v in colours[r])
            linked = ", ".join(names[b] for b in sorted(links[r]))
            f.write(f"region: {name}\nin: {CONTINENTS[continent_of[r]][0]}\nat: {seeds[r][0]} {seeds[r][1]}\n"
                    f"colour: {rgb}\nlinks: {linked}\n\n")


HEADER = """\
# The Painted Isles: the third world that ships with Velmoria, made from a
# painted picture (isles.png beside this text) rather than from coastlines.
# Six continents in two rows of three, each painted in colours of its own
# family, its regions closed in black; dashed lines across the sea join the
# continents, each by its two nearest regions.
#
# Balance: 45 regions, more than World 1990's 42, so that ten players start
# with four or five regions each. The bonuses, 18 armies a turn for any
# continent, are far higher than World 1990's: a player holding a continent
# gets enough to break a lone region of the enemy before it grows to 999
# armies, the most a region holds, where no attack rule fires and the game
# would never end. Eleven lines across the sea, two of them across the map's
# west and east edges, give every continent three or four gates, and leave
# no corner of the world a dead end; with fewer lines and bonuses of 7 or 8,
# a quarter of two-player games stalled.
#
# Painted by scripts/paint-world.py, which writes this text and the picture;
# made into isles.wld and isles.map by the build (velmoria-world build).
world: The Painted Isles
map: isles.map
picture: isles.png

"""

if __name__ == "__main__":
    main()
