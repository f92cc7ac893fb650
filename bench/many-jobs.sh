#!/usr/bin/env bash
# A run of all jobs of a job file, for 100, 300 and 1,000 jobs that each copy an empty
# folder, once in a folder on disk and once on a tmpfs (where a save of the job file is
# as quick as on a fast SSD): the time must grow with the jobs, not with their square.
# The goal: 1,000 jobs take at most 12 times as long as 100 (the jobs are ten times as
# many; the job file is ten times as long), on both. The job files are made from
# samples/sample.kvc, one job section per job. Prints the wall and CPU seconds of each run
# (the median of the rounds) and the ratios to the smallest count; ends with status 1
# when a ratio of the largest count misses the goal.
#
#   bench/many-jobs.sh [work folder on disk]   (default: a new folder in $TMPDIR or /tmp)
#
# The tmpfs: BENCH_FAST_DIR when set (for example /dev/shm); else, as root, a private one
# mounted in a mount namespace of its own; else /dev/shm when it is a tmpfs; else none.
# Environment: KARVENO (the program; default build/app/karveno, built when missing),
# BENCH_JOBS (the job counts, smallest first, default "100 300 1000"), BENCH_REPEAT
# (rounds, default 3), BENCH_GOAL (default 12), KEEP=1 keeps the work folders.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
. bench/lib.sh
bench_program
export KARVENO
read -r -a COUNTS <<<"${BENCH_JOBS:-100 300 1000}"
REPEAT="${BENCH_REPEAT:-3}"
GOAL="${BENCH_GOAL:-12}"

# make_jobs <job file> <folder> <jobs>: the sample's job section once per job, each on an
# empty source folder of its own.
make_jobs() {
  /usr/bin/python3 - "$ROOT/samples/sample.kvc" "$@" <<'PY'
import os, sys
sample, out, d, n = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
lines = open(sample, encoding="latin-1").read().replace("\r\n", "\n").split("\n")
i0 = lines.index("[job0]"); ic = lines.index("[common]")
job, common = lines[i0 + 1:ic], lines[ic:]
o = ["[JobList]"] + ["%dLeer%d=1" % (i, i) for i in range(n)] + [""]
for i in range(n):
    src = os.path.join(d, "s", str(i)); os.makedirs(src, exist_ok=True)
    o.append("[job%d]" % i)
    o += [l.replace("@QUELLE@", src).replace("@ZIEL@", os.path.join(d, "t", str(i)))
           .replace("@ARCHIV@", os.path.join(d, "a", str(i))) for l in job]
o += [l.replace("@PROTOKOLL@", os.path.join(d, "log")) for l in common]
open(out, "w", encoding="latin-1").write("\r\n".join(o))
PY
}

# measure <work folder>: every count REPEAT times in that folder; prints the medians and
# the ratios; status 1 when the largest count misses the goal.
measure() {
  local work="$1" n r wall cpu status
  bench_home "$work"
  echo "Arbeitsordner: $work ($(df -T "$work" | awk 'NR==2 {print $2}'), $(nproc) CPUs, $(date -u '+%Y-%m-%d %H:%M UTC'))"
  echo "Last: $(cut -d' ' -f1-3 /proc/loadavg)"
  declare -A WALL CPU
  for ((r = 0; r < REPEAT; ++r)); do
    for n in "${COUNTS[@]}"; do
      rm -rf "$work/d$n" && make_jobs "$work/j$n.kvc" "$work/d$n" "$n"
      read -r wall cpu status < <(bench_run "$work/j$n.kvc" /run)
      [ "$status" = 0 ] || { echo "Lauf mit $n Aufträgen endete mit Status $status" >&2; return 1; }
      WALL[$n]="${WALL[$n]:-} $wall"
      CPU[$n]="${CPU[$n]:-} $cpu"
      echo "Runde $((r + 1)): $n Aufträge: $wall s ($cpu s CPU), Auftragsdatei $(($(stat -c %s "$work/j$n.kvc") / 1024)) KB"
    done
  done
  local small="${COUNTS[0]}" ws cs wl cl rw rc ok=0
  # shellcheck disable=SC2086  # lists of numbers
  ws=$(bench_median ${WALL[$small]}) cs=$(bench_median ${CPU[$small]})
  for n in "${COUNTS[@]}"; do
    # shellcheck disable=SC2086
    wl=$(bench_median ${WALL[$n]}) cl=$(bench_median ${CPU[$n]})
    rw=$(awk -v a="$wl" -v b="$ws" 'BEGIN { printf "%.1f", a / b }')
    rc=$(awk -v a="$cl" -v b="$cs" 'BEGIN { printf "%.1f", a / b }')
    echo "Median: $n Aufträge $wl s ($cl s CPU); Verhältnis $n/$small: $rw (CPU $rc)"
  done
  echo "Ziel: $large/$small höchstens $GOAL"
  echo "Last: $(cut -d' ' -f1-3 /proc/loadavg)"
  awk -v r="$rw" -v g="$GOAL" 'BEGIN { exit !(r <= g) }' || ok=1
  return $ok
}

large="${COUNTS[${#COUNTS[@]} - 1]}"
if [ "${1:-}" = --inside ]; then
  # The private tmpfs of the mount namespace.
  mount -t tmpfs -o size=2g karveno-bench "$2"
  measure "$2"
  exit $?
fi

DISK="${1:-$(mktemp -d "${TMPDIR:-/tmp}/karveno-jobs.XXXXXX")}"
mkdir -p "$DISK"
DISK="$(cd "$DISK" && pwd)"
FAST=
cleanup() {
  if [ "${KEEP:-0}" != "1" ]; then
    rm -rf "$DISK"
    if [ -n "$FAST" ]; then rm -rf "$FAST"; fi
  fi
}
trap cleanup EXIT
echo "Programm: $KARVENO"
result=0
echo "== Platte"
measure "$DISK" || result=1
echo "== tmpfs"
if [ -n "${BENCH_FAST_DIR:-}" ]; then
  FAST="$(mktemp -d "$BENCH_FAST_DIR/karveno-jobs.XXXXXX")"
  measure "$FAST" || result=1
elif [ "$(id -u)" = 0 ] && command -v unshare >/dev/null; then
  FAST="$(mktemp -d "${TMPDIR:-/tmp}/karveno-jobs-tmpfs.XXXXXX")"
  unshare -m bash "$ROOT/bench/many-jobs.sh" --inside "$FAST" || result=1
elif [ "$(df -T /dev/shm 2>/dev/null | awk 'NR==2 {print $2}')" = tmpfs ]; then
  FAST="$(mktemp -d /dev/shm/karveno-jobs.XXXXXX)"
  measure "$FAST" || result=1
else
  echo "kein tmpfs (BENCH_FAST_DIR setzen)"
fi
exit $result
