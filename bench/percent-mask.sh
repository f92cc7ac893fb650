#!/usr/bin/env bash
# A job whose exclude mask (FilterDatei) is a value of 1,048,576 "%" signs (or the given
# count), beside the same job with an empty mask: the CPU seconds of each run of the
# program (the median of the rounds). The placeholder expander looks for the names of a
# text in one scan, so the value may cost at most one second of CPU more than the empty
# mask; ends with status 1 when it costs more.
#
#   bench/percent-mask.sh [signs]     (default 1048576)
#
# Environment: KARVENO (the program; default build/app/karveno, built when missing),
# BENCH_REPEAT (rounds, default 3), KEEP=1 keeps the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_program
SIGNS="${1:-1048576}"
REPEAT="${BENCH_REPEAT:-3}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/karveno-percent.XXXXXX")"
cleanup() { if [ "${KEEP:-0}" != "1" ]; then rm -rf "$WORK"; fi; }
trap cleanup EXIT
bench_home "$WORK"
mkdir -p "$WORK/src" "$WORK/dst"
echo a >"$WORK/src/a.txt"

# The job file as the program makes it, then its mask set.
: >"$WORK/job.kvc"
bench_run "$WORK/job.kvc" "/Q=$WORK/src" "/Z=$WORK/dst" /kx /stop >/dev/null
mask() {
  /usr/bin/python3 - "$WORK/job.kvc" "$1" <<'PY'
import re, sys
p, n = sys.argv[1], int(sys.argv[2]); b = open(p, "rb").read()
b, k = re.subn(rb"(?m)^FilterDatei_Text=.*$", lambda m: b"FilterDatei_Text=" + b"%" * n, b, count=1)
if not k: sys.exit("no FilterDatei_Text in the job file")
open(p, "wb").write(b)
PY
}

echo "$(nproc) CPUs, Last: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A CPU
for ((r = 0; r < REPEAT; ++r)); do
  for n in 0 "$SIGNS"; do
    mask "$n"
    read -r wall cpu status < <(bench_run "$WORK/job.kvc" /run)
    [ "$status" = 0 ] || { echo "Lauf mit $n %-Zeichen endete mit Status $status" >&2; exit 1; }
    CPU[$n]="${CPU[$n]:-} $cpu"
    echo "Runde $((r + 1)): FilterDatei mit $n %-Zeichen: $cpu s CPU, $wall s"
  done
done
# shellcheck disable=SC2086  # lists of numbers
c0=$(bench_median ${CPU[0]}) c1=$(bench_median ${CPU[$SIGNS]})
extra=$(awk -v a="$c1" -v b="$c0" 'BEGIN { printf "%.3f", a - b }')
echo "Median: ohne Maske $c0 s CPU, mit $SIGNS %-Zeichen $c1 s CPU: $extra s mehr; Ziel: höchstens 1 s mehr"
awk -v x="$extra" 'BEGIN { exit !(x <= 1.0) }'
