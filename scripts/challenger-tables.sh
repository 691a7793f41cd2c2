#!/bin/bash
# The challenger's tables (docs/challenger.md): its win rate against players of
# drawn characteristics, with 95% intervals, and how often games stall with and
# without it, on World 1990 (ten players and duels), on the second shipped
# world and on random worlds of 20 to 40 regions.
#
#   bash scripts/challenger-tables.sh RUN_DIR OUT_DIR [GAMES] [FIRST_SEED] [JOBS]
#
# RUN_DIR is a build's run/ folder (velmoria-lab, velmoria-world, shards.wld);
# GAMES (default 10000) are played for each table, shared evenly over the seats
# the challenger takes in turn; the seeds run from FIRST_SEED (default 900000:
# the weights were tuned on seeds below 500000). JOBS defaults to 6.
set -euo pipefail
run=$(cd "$1" && pwd)
out=$2
games=${3:-10000}
first=${4:-900000}
jobs=${5:-6}
lab="$run/velmoria-lab"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"

# play NAME PLAYERS WORLD...: GAMES games of PLAYERS players, the challenger in
# each seat in turn, spread evenly over the worlds; the same seeds again
# without a challenger, for the stalls.
play() {
    local name=$1 players=$2
    shift 2
    local worlds=("$@") per=$((games / players / $#)) seed=$first
    rm -rf "$out/$name" "$out/$name-alone"
    mkdir -p "$out/$name" "$out/$name-alone"
    for world in "${worlds[@]}"; do
        local w=() tag=world90
        if [ "$world" != builtin ]; then w=(--world "$world"); tag=$(basename "$world" .wld); fi
        for seat in $(seq 1 "$players"); do
            "$lab" play "${w[@]}" --players "$players" --random-styles --style "$seat=challenger" --games "$per" \
                --seeds consecutive --first-seed "$seed" --jobs "$jobs" --out "$out/$name/$tag-$seat.jsonl"
            "$lab" play "${w[@]}" --players "$players" --random-styles --games "$per" \
                --seeds consecutive --first-seed "$seed" --jobs "$jobs" --out "$out/$name-alone/$tag-$seat.jsonl"
            seed=$((seed + per))
        done
    done
    # The seats (and worlds) are runs of their own options: pooled into one table.
    "$lab" report --csv --pool "$out/$name"/*.jsonl >"$out/$name.csv"
    "$lab" report --csv --pool "$out/$name-alone"/*.jsonl >"$out/$name-alone.csv"
}

python3 "$here/random-worlds.py" "$out/worlds" --count 10 --seed 1
for text in "$out"/worlds/*.txt; do "$run/velmoria-world" build "$text" --world-only >/dev/null; done

play world90 10 builtin
play duels 2 builtin
play shards 10 "$run/shards.wld"
play random 10 "$out"/worlds/*.wld

python3 - "$out" <<'EOF'
import csv, sys
out = sys.argv[1]
# The report's columns: group, program, build, world, world_sha256, options,
# measure, view, item, n, k, estimate, low95, high95.
def rows(name):
    return {(r[6], r[7], r[8]): r for r in csv.reader(open(f"{out}/{name}.csv"))}
def cell(r):
    return f"{100 * float(r[11]):.1f}% [{100 * float(r[12]):.1f}-{100 * float(r[13]):.1f}]"
print("| tournament | games | challenger wins | 95% interval | stalled | stalled without it |")
print("|---|---:|---:|---|---:|---:|")
for name, title in [("world90", "World 1990, 10 players"), ("duels", "World 1990, duels"),
                    ("shards", "The Shattered Reaches, 10 players"), ("random", "10 random worlds of 20-40 regions, 10 players")]:
    c, alone = rows(name), rows(name + "-alone")
    stalls = ("stall_share", "all", "games")
    ch, st, st0 = c[("win_share", "all", "style=challenger")], c[stalls], alone[stalls]
    print(f"| {title} | {ch[9]} | {100 * float(ch[11]):.1f}% ({ch[10]}) | {100 * float(ch[12]):.1f}-{100 * float(ch[13]):.1f}% "
          f"| {cell(st)} | {cell(st0)} |")
EOF
