#!/bin/bash
# A lab run on a Slurm cluster: one shard per array task, each on the cores of
# its node. Submit it, then the report once every task has ended well:
#
#   job=$(sbatch --parsable --array=1-16 scripts/lab-slurm.sbatch --games 100000 --random-styles)
#   sbatch --dependency=afterok:${job} --wrap 'velmoria-lab report results/shard-*.jsonl > results/report.txt'
#
# The arguments after the script are `velmoria-lab play` options. A task that
# was cut off is completed by submitting the same array again: every shard runs
# with --resume. OUT (default: results) is the folder for the shards; LAB names
# the program (default: velmoria-lab on PATH).
#SBATCH --job-name=velmoria-lab
#SBATCH --array=1-16
#SBATCH --nodes=1
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=8
#SBATCH --time=02:00:00
#SBATCH --output=velmoria-lab-%A_%a.log
set -euo pipefail

out="${OUT:-results}"
lab="${LAB:-velmoria-lab}"
mkdir -p "$out"

# Shard K of N plays game g only when g mod N = K - 1, so the array's tasks
# share the games out between them without overlap.
"$lab" play "$@" \
  --shard "${SLURM_ARRAY_TASK_ID}/${SLURM_ARRAY_TASK_COUNT}" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --resume --out "$out/shard-${SLURM_ARRAY_TASK_ID}.jsonl"
