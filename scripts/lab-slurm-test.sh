#!/usr/bin/env bash
# Runs scripts/lab-slurm.sbatch on a real Slurm cluster of one node: munge,
# the controller and the node daemon of Debian's slurm-wlm, started for the
# test on the loopback address with files of their own in a fresh folder, and
# ended when it ends. It submits a 3-task array and the report job, and
# compares their report with one unsharded run; then it removes a shard, sees
# the report job name it, resubmits that one task and sees the report complete.
#
#   bash scripts/lab-slurm-test.sh LAB
#
# LAB is the velmoria-lab to run. Exit 0 passed, 1 failed, 77 skipped: no Slurm
# or munge installed (scripts/deps.sh installs them), not run as root, or a
# machine where the daemons cannot start or the node cannot run a job (a
# container without the rights they need, for example). The whole test stops
# itself, daemons and all, after TIMEOUT seconds (default 200).
set -euo pipefail
lab="$(realpath "${1:?usage: lab-slurm-test.sh LAB}")"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in munged slurmctld slurmd sbatch squeue sinfo; do
  if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ]; then
    echo "lab-slurm-test: $tool is not installed; skipped"
    exit 77
  fi
done
PATH="$PATH:/usr/sbin"
if [ "$(id -u)" -ne 0 ]; then
  echo "lab-slurm-test: the node daemon runs jobs as their users and needs root; skipped"
  exit 77
fi

work="$(mktemp -d /tmp/velmoria-slurm.XXXXXX)"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "${KEEP:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap finish EXIT
logs() { for log in "$work"/*.log "$work"/*.out; do [ -s "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }; done; }
fail() {
  echo "lab-slurm-test: FAILED: $*" >&2
  logs >&2
  exit 1
}
# Where this machine cannot run Slurm at all, the test says so and is skipped.
cannot_run() {
  echo "lab-slurm-test: $*: Slurm cannot run on this machine; skipped"
  logs
  exit 77
}
deadline=$((SECONDS + ${TIMEOUT:-200}))

# Two free ports on the loopback address, one for each daemon.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}
ctl_port=$(free_port)
node_port=$(free_port)
[ "$ctl_port" != "$node_port" ] || node_port=$((ctl_port + 1))

mkdir -p "$work/state" "$work/spool" "$work/munge" "$work/run"
chmod 700 "$work/munge"
head -c 1024 /dev/urandom > "$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
munged --force --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munge.log" --seed-file="$work/munge/seed" --foreground \
  >"$work/munged.out" 2>&1 &
pids+=($!)

cpus=2
cat > "$work/slurm.conf" <<CONF
ClusterName=velmorialab
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctl_port
SlurmdPort=$node_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$work/jobcomp.txt
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
MinJobAge=600
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=lab Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/slurm.conf"
for i in $(seq 50); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done
[ -S "$work/munge/socket" ] || cannot_run "munged did not start"
slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N localhost -f "$SLURM_CONF" >"$work/slurmd.out" 2>&1 &
pids+=($!)
for i in $(seq 100); do
  state=$(sinfo -h -n localhost -o %T 2>/dev/null || true)
  [ "$state" = "idle" ] && break
  sleep 0.2
done
[ "$state" = "idle" ] || cannot_run "the node did not come up (state: ${state:-none})"

# Waits until none of the jobs is queued or running, until the deadline at most.
wait_jobs() {
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -z "$(squeue -h -j "$1" 2>/dev/null)" ] && return 0
    sleep 0.2
  done
  fail "jobs $1 still queued at the test's time limit: $(squeue -j "$1" 2>&1)"
}
# A finished job's end state, from the job completion file.
job_state() { grep "JobId=$1 " "$work/jobcomp.txt" 2>/dev/null | tail -n 1 | sed 's/.*JobState=\([A-Z_]*\).*/\1/'; }

# A job of nothing first: a node that is up but cannot start a job is this
# machine's limit, not the lab's.
probe=$(sbatch --parsable --output=/dev/null --wrap true) || cannot_run "sbatch refused a job"
for i in $(seq 150); do
  [ -z "$(squeue -h -j "$probe" 2>/dev/null)" ] && break
  sleep 0.2
done
[ "$(job_state "$probe")" = "COMPLETED" ] || cannot_run "a job of nothing did not complete (state: $(job_state "$probe"))"

play=(--players 4 --win 14 --games 30 --round-limit 60 --first-seed 17)
cd "$work"
export OUT="$work/results" LAB="$lab"
array=$(sbatch --parsable --array=1-3 "$here/lab-slurm.sbatch" "${play[@]}")
report=$(sbatch --parsable --dependency=afterany:"$array" "$here/lab-slurm.sbatch" report)
wait_jobs "$array,$report"
[ "$(job_state "$report")" = "COMPLETED" ] || fail "the report job ended $(job_state "$report")"

"$lab" play "${play[@]}" --jobs 2 --out "$work/whole.jsonl"
"$lab" report "$work/whole.jsonl" > "$work/whole.txt"
cmp -s "$work/whole.txt" "$OUT/report.txt" || fail "the cluster's report differs from one run's"
for k in 1 2 3; do
  lines=$(wc -l < "$OUT/shard-$k.jsonl")
  [ "$lines" = 10 ] || fail "shard $k holds $lines games, not 10"
done

# A shard lost: the report job says which, and fails; the task resubmitted alone
# plays shard 2 of 3 again, and the report is whole once more.
rm "$OUT/shard-2.jsonl" "$OUT/shard-2.done"
report=$(sbatch --parsable "$here/lab-slurm.sbatch" report)
wait_jobs "$report"
[ "$(job_state "$report")" = "FAILED" ] || fail "the report of a run with a shard missing ended $(job_state "$report")"
grep -q "shards missing or unfinished: 2 of 3" "$OUT/missing.txt" || fail "the report job did not name shard 2"
again=$(sbatch --parsable --array=2 --cpus-per-task=2 "$here/lab-slurm.sbatch" "${play[@]}")
report=$(sbatch --parsable --dependency=afterany:"$again" "$here/lab-slurm.sbatch" report)
wait_jobs "$again,$report"
[ "$(job_state "$report")" = "COMPLETED" ] || fail "the report after the resubmission ended $(job_state "$report")"
cmp -s "$work/whole.txt" "$OUT/report.txt" || fail "the report after the resubmission differs from one run's"
grep -q '"game":1,' "$OUT/shard-2.jsonl" || fail "the resubmitted task did not play shard 2 of 3"
grep -q "velmoria-lab: shard 2 of 3, 2 jobs" velmoria-lab-*.log || fail "the resubmitted task did not play with its 2 CPUs"
echo "lab-slurm-test: passed (a real single-node Slurm: array of 3, report job, one task resubmitted)"
