#!/bin/bash
# A lab run on a Slurm cluster: one shard per array task, then one report.
#
#   job=$(sbatch --parsable --array=1-16 scripts/lab-slurm.sbatch --games 100000 --random-styles)
#   sbatch --dependency=afterany:${job} scripts/lab-slurm.sbatch report
#
# The arguments after the script are `velmoria-lab play` options; `report` as
# the only argument makes the report job. Settings, from the environment
# (sbatch passes it on):
#   OUT     folder of the shards and the report (default: results)
#   LAB     the program (default: velmoria-lab on PATH)
#   SHARDS  how many shards the run has (default: the array's highest task
#           number on first submission; kept in OUT/shards after that)
# Each task plays with --jobs set to its CPUs: 1 unless sbatch is given
# --cpus-per-task=C. Shard K is task K. A task that failed or was cut off is
# resubmitted on its own with the same play options, for example task 3:
#   sbatch --array=3 scripts/lab-slurm.sbatch --games 100000 --random-styles
# and completes its shard (every shard runs with --resume). The report job
# runs however the tasks ended: it reports on the shards into OUT/report.txt
# and, when some are missing or unfinished, names them (in its log and in
# OUT/missing.txt) and fails.
#SBATCH --job-name=velmoria-lab
#SBATCH --nodes=1
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --time=02:00:00
#SBATCH --output=velmoria-lab-%j.log
set -euo pipefail

out="${OUT:-results}"
lab="${LAB:-velmoria-lab}"
mkdir -p "$out"

if [ "${1:-}" = "report" ] && [ $# -eq 1 ]; then
  if [ ! -s "$out/shards" ]; then
    echo "velmoria-lab report: no shard of a run in $out" >&2
    exit 1
  fi
  shards=$(cat "$out/shards")
  missing=()
  files=()
  for k in $(seq 1 "$shards"); do
    if [ -e "$out/shard-$k.done" ]; then files+=("$out/shard-$k.jsonl"); else missing+=("$k"); fi
  done
  rm -f "$out/missing.txt"
  status=0
  if [ ${#files[@]} -gt 0 ]; then
    "$lab" report "${files[@]}" > "$out/report.txt" || status=$?
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    list=$(IFS=,; echo "${missing[*]}")
    echo "velmoria-lab report: shards missing or unfinished: $list of $shards; resubmit them with sbatch --array=$list and the run's play options" | tee "$out/missing.txt" >&2
    exit 1
  fi
  exit "$status"
fi

if [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "velmoria-lab: submit the shards as an array (sbatch --array=1-N), or give report" >&2
  exit 2
fi
# The run's number of shards, the same for every task, a resubmitted one included.
shards="${SHARDS:-}"
if [ -s "$out/shards" ]; then
  kept=$(cat "$out/shards")
  if [ -n "$shards" ] && [ "$shards" != "$kept" ]; then
    echo "velmoria-lab: $out holds a run of $kept shards, not $shards" >&2
    exit 2
  fi
  shards="$kept"
fi
shards="${shards:-$SLURM_ARRAY_TASK_MAX}"
echo "$shards" > "$out/shards.$SLURM_ARRAY_TASK_ID" && mv "$out/shards.$SLURM_ARRAY_TASK_ID" "$out/shards"

# Shard K of N plays game g only when g mod N = K - 1, so the array's tasks
# share the games out between them without overlap.
k="$SLURM_ARRAY_TASK_ID"
echo "velmoria-lab: shard $k of $shards, ${SLURM_CPUS_PER_TASK:-1} jobs"
rm -f "$out/shard-$k.done"
"$lab" play "$@" \
  --shard "$k/$shards" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --resume --out "$out/shard-$k.jsonl"
touch "$out/shard-$k.done"
