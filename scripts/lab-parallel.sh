#!/usr/bin/env bash
# Plays one lab run as N shards at once with GNU parallel, then merges them.
#
#   bash scripts/lab-parallel.sh OUTDIR N [play options...]
#
# Each shard K (1..N) writes OUTDIR/shard-K.jsonl; a shard that was stopped is
# completed by running the same command again (every shard runs with --resume).
# The report of the merged shards goes to OUTDIR/report.txt and to stdout.
# LAB names the program (default: velmoria-lab on PATH). Each shard plays its
# games one at a time unless the play options give --jobs. On a terminal,
# stderr shows the games written so far of the run's --games.
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  sed -n '2,12s/^# \{0,1\}//p' "$0"
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 OUTDIR N [play options...] (try --help)" >&2
  exit 2
fi
out="$1"
shards="$2"
shift 2
lab="${LAB:-velmoria-lab}"
mkdir -p "$out"

# The run's games, as play reads them: the last --games counts.
total=1
previous=""
for a in "$@"; do
  if [ "$previous" = "--games" ]; then total="$a"; fi
  case "$a" in --games=*) total="${a#--games=}" ;; esac
  previous="$a"
done

# Lines written so far (no shard file yet is none).
written() { cat "$out"/shard-*.jsonl 2>/dev/null | wc -l || true; }

# -q hands every argument to the program as it stands, spaces and all.
parallel --will-cite --halt now,fail=1 -j "$shards" -q \
  "$lab" play --jobs 1 "$@" --shard "{}/$shards" --resume --out "$out/shard-{}.jsonl" \
  ::: $(seq 1 "$shards") &
runner=$!
if [ -t 2 ]; then
  start=$SECONDS
  while kill -0 "$runner" 2>/dev/null; do
    printf '\r%s/%s games  %ss ' "$(written)" "$total" "$((SECONDS - start))" >&2
    sleep 1
  done
fi
status=0
wait "$runner" || status=$?
if [ -t 2 ]; then
  printf '\r%s/%s games  %ss \n' "$(written)" "$total" "$((SECONDS - start))" >&2
fi
[ "$status" -eq 0 ] || exit "$status"

"$lab" report "$out"/shard-*.jsonl | tee "$out/report.txt"
