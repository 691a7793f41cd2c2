#!/usr/bin/env python3
"""Writes world texts of random shape for velmoria-world, to try the computer
players on worlds nobody tuned them on (docs/challenger.md).

    python3 scripts/random-worlds.py OUT_DIR [--count N] [--seed S] [--min 20] [--max 40]

Each world gets 20 to 40 regions (by default) scattered over the map area,
each linked to its nearest neighbours (at most 8, every world in one piece),
grouped into continents of three to eight regions by where they lie, with a
bonus that grows with the continent's size and its number of gates. Then

    velmoria-world build OUT_DIR/rwNNN.txt --world-only

makes each world file. The same seed gives the same worlds.
"""
import argparse
import math
import os
import random


def make_world(rng, index, regions):
    # Seed points on a jittered grid, so that regions keep apart.
    cols = math.ceil(math.sqrt(regions * 640 / 270))
    rows = math.ceil(regions / cols)
    cells = [(c, r) for r in range(rows) for c in range(cols)]
    rng.shuffle(cells)
    cells = sorted(cells[:regions], key=lambda cr: (cr[1], cr[0]))
    cw, ch = 600 / cols, 260 / rows
    points = [(int(20 + (c + 0.2 + 0.6 * rng.random()) * cw), int(35 + (r + 0.2 + 0.6 * rng.random()) * ch))
              for c, r in cells]

    def dist(a, b):
        return math.hypot(points[a][0] - points[b][0], points[a][1] - points[b][1])

    links = [set() for _ in range(regions)]
    # Each region to its two or three nearest, then the pieces joined.
    for a in range(regions):
        near = sorted((b for b in range(regions) if b != a), key=lambda b: dist(a, b))
        for b in near[: rng.choice((2, 3, 3))]:
            if len(links[a]) < 8 and len(links[b]) < 8:
                links[a].add(b)
                links[b].add(a)
    while True:
        seen, todo = {0}, [0]
        while todo:
            x = todo.pop()
            for y in links[x]:
                if y not in seen:
                    seen.add(y)
                    todo.append(y)
        if len(seen) == regions:
            break
        a, b = min(((a, b) for a in seen for b in range(regions) if b not in seen
                    and len(links[a]) < 8 and len(links[b]) < 8), key=lambda ab: dist(*ab))
        links[a].add(b)
        links[b].add(a)

    # Continents: grown from random centres over the links.
    count = max(2, min(12, round(regions / rng.uniform(4, 6))))
    centres = rng.sample(range(regions), count)
    cont = [-1] * regions
    for k, c in enumerate(centres):
        cont[c] = k
    frontier = list(centres)
    while frontier:
        rng.shuffle(frontier)
        grown = []
        for x in frontier:
            for y in sorted(links[x]):
                if cont[y] < 0:
                    cont[y] = cont[x]
                    grown.append(y)
        frontier = grown
    sizes = [cont.count(k) for k in range(count)]
    gates = [sum(1 for r in range(regions) if cont[r] == k and any(cont[y] != k for y in links[r]))
             for k in range(count)]
    names = ["R%d" % (r + 1) for r in range(regions)]
    out = ["# A random world of %d regions, made by scripts/random-worlds.py." % regions,
           "world: Random world %d" % index, "map: rw%03d.map" % index, ""]
    for k in range(count):
        if sizes[k] == 0:
            continue
        out += ["continent: C%d" % (k + 1), "bonus: %d" % max(1, (sizes[k] + gates[k]) // 3), ""]
    for k in range(count):
        for r in range(regions):
            if cont[r] != k:
                continue
            out += ["region: " + names[r], "in: C%d" % (k + 1), "at: %d %d" % points[r],
                    "links: " + ", ".join(names[y] for y in sorted(links[r])), ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--min", type=int, default=20)
    parser.add_argument("--max", type=int, default=40)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.out, exist_ok=True)
    for i in range(args.count):
        text = make_world(rng, i, rng.randint(args.min, args.max))
        with open(os.path.join(args.out, "rw%03d.txt" % i), "w", encoding="utf-8") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
