#!/usr/bin/env bash
# A run of all jobs of a job file, for 100 and for 1,000 jobs that each copy an empty
# folder: the time of the larger run must stay within 15 times that of the smaller one
# (the jobs are ten times as many; the job file is ten times as long). The job files are
# made from samples/sample.kvc, one job section per job. Prints the wall and CPU seconds
# of each run (the median of the rounds) and the ratio; ends with status 1 when the ratio
# misses the goal.
#
#   bench/many-jobs.sh [work folder]     (default: a new folder in $TMPDIR or /tmp)
#
# Environment: KARVENO (the program; default build/app/karveno, built when missing),
# BENCH_JOBS (the two job counts, default "100 1000"), BENCH_REPEAT (rounds, default 3),
# KEEP=1 keeps the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
. bench/lib.sh
bench_program
read -r -a COUNTS <<<"${BENCH_JOBS:-100 1000}"
REPEAT="${BENCH_REPEAT:-3}"
WORK="${1:-$(mktemp -d "${TMPDIR:-/tmp}/karveno-jobs.XXXXXX")}"
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"
cleanup() { if [ "${KEEP:-0}" != "1" ]; then rm -rf "$WORK"; fi; }
trap cleanup EXIT
bench_home "$WORK"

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

# run <jobs>: one run of all jobs on a fresh job file; prints "wall cpu status".
run() {
  local n="$1" d="$WORK/d$1"
  rm -rf "$d" && make_jobs "$WORK/j$n.kvc" "$d" "$n"
  bench_run "$WORK/j$n.kvc" /run
}

echo "Arbeitsordner: $WORK ($(df -T "$WORK" | awk 'NR==2 {print $2}'), $(nproc) CPUs, $(date -u '+%Y-%m-%d %H:%M UTC'))"
echo "Programm: $KARVENO"
echo "Last: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A WALL CPU
for ((r = 0; r < REPEAT; ++r)); do
  for n in "${COUNTS[@]}"; do
    read -r wall cpu status < <(run "$n")
    [ "$status" = 0 ] || { echo "Lauf mit $n Aufträgen endete mit Status $status" >&2; exit 1; }
    WALL[$n]="${WALL[$n]:-} $wall"
    CPU[$n]="${CPU[$n]:-} $cpu"
    echo "Runde $((r + 1)): $n Aufträge: $wall s ($cpu s CPU), Auftragsdatei $(($(stat -c %s "$WORK/j$n.kvc") / 1024)) KB"
  done
done
small="${COUNTS[0]}" large="${COUNTS[1]}"
# shellcheck disable=SC2086  # lists of numbers
ws=$(bench_median ${WALL[$small]}) wl=$(bench_median ${WALL[$large]}) cs=$(bench_median ${CPU[$small]})
cl=$(bench_median ${CPU[$large]})
rw=$(awk -v a="$wl" -v b="$ws" 'BEGIN { printf "%.1f", a / b }')
rc=$(awk -v a="$cl" -v b="$cs" 'BEGIN { printf "%.1f", a / b }')
echo "Median: $small Aufträge $ws s ($cs s CPU), $large Aufträge $wl s ($cl s CPU)"
echo "Verhältnis $large/$small: $rw (CPU $rc); Ziel: höchstens 15"
echo "Last: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v r="$rw" 'BEGIN { exit !(r <= 15) }'
