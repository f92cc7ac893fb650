#!/usr/bin/env bash
# Runs each test program of a build folder whose tests are labelled "shuffled" (those that
# need no server of a CTest fixture; tests/CMakeLists.txt) as one process, its tests in a
# shuffled order: a test that leaves something behind (the environment, the working
# folder, a pending timer, a global setting) fails a later one here, where CTest's one
# process per test hides it. Each program's seed is printed; the same order comes again
# with: PROGRAM --gtest_shuffle --gtest_random_seed=SEED (started in BUILD_DIR/tests).
# Usage: scripts/shuffled-tests.sh [BUILD_DIR] [PARALLEL]
#   KV_SHUFFLE_SEED=N  the seed (default: a new one each run)
#   KV_SHUFFLE_SPLIT="PROGRAM:N ..."  runs PROGRAM as N processes side by side, each with
#                  whole test suites (every suite in exactly one of them), shuffled as well:
#                  for the sanitizer build, where the largest program alone is the longest
#                  part of the run
# Each program's output stays in BUILD_DIR/Testing/shuffled/PROGRAM.log, a split
# program's in PROGRAM.part-K.log (scripts/slowest-tests.sh reads the times there).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
parallel="${2:-$(nproc)}"
seed="${KV_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}"
logs="$dir/Testing/shuffled"
rm -rf "$logs"
mkdir -p "$logs"

# The programs of the labelled tests, from CTest itself.
mapfile -t programs < <(ctest --test-dir "$dir" -L '^shuffled$' --show-only=json-v1 |
  /usr/bin/python3 -c 'import json, sys
for p in sorted({t["command"][0] for t in json.load(sys.stdin)["tests"] if t.get("command")}): print(p)')
[ ${#programs[@]} -gt 0 ] || { echo "shuffled-tests: no test program labelled shuffled in $dir" >&2; exit 1; }

# How many processes a program is split into (1: not split).
parts_of() {
  local entry
  for entry in ${KV_SHUFFLE_SPLIT:-}; do
    [ "${entry%%:*}" = "$1" ] && { echo "${entry#*:}"; return; }
  done
  echo 1
}

# The test suites of a split program, dealt out over its parts by their number of tests
# (the largest suite to the part with the fewest tests so far): one line per part, a
# GoogleTest filter of whole suites.
suite_filters() {
  local program="$1" parts="$2"
  (cd "$(dirname "$program")" && "$program" --gtest_list_tests) | /usr/bin/python3 -c 'import sys
parts = int(sys.argv[1])
suites = {}
suite = None
for line in sys.stdin:
    if not line.strip():
        continue
    if line[0] != " ":
        # "Suite." or "Prefix/Suite/0.  # TypeParam = ..."; not "Running main() from ..."
        word = line.split()[0]
        suite = word[:-1] if word.endswith(".") else None
        if suite is not None:
            suites[suite] = 0
    elif suite is not None:
        suites[suite] += 1
if len(suites) < parts:
    sys.exit("shuffled-tests: fewer test suites than parts")
bins = [[0, []] for _ in range(parts)]
for name, n in sorted(suites.items(), key=lambda s: (-s[1], s[0])):
    b = min(bins, key=lambda b: b[0])
    b[0] += n
    b[1].append(name)
for _, names in bins:
    print(":".join(n + ".*" for n in sorted(names)))' "$parts"
}

# One program (or one part of a split one: its log name and its filter), started in its
# folder as CTest starts it: its output into its log, its exit status and time into its
# result file.
run_one() {
  local program="$1" name="$2" filter="${3:-*}" started=$SECONDS status=0
  (cd "$(dirname "$program")" &&
    "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_filter="$filter") >"$logs/$name.log" 2>&1 ||
    status=$?
  echo "$status $((SECONDS - started))" >"$logs/$name.result"
}
export -f run_one
export logs seed

# The runs: program, log name and filter, tab-separated, one a line.
runs="$logs/runs.txt"
: >"$runs"
for p in "${programs[@]}"; do
  name="$(basename "$p")"
  n="$(parts_of "$name")"
  if [ "$n" -le 1 ]; then
    printf '%s\t%s\t*\n' "$p" "$name" >>"$runs"
  else
    k=0
    while IFS= read -r filter; do
      k=$((k + 1))
      printf '%s\t%s\t%s\n' "$p" "$name.part-$k" "$filter" >>"$runs"
    done < <(suite_filters "$p" "$n")
    [ "$k" = "$n" ] || { echo "shuffled-tests: $name could not be split into $n parts" >&2; exit 1; }
  fi
done

# The parts of split programs start first, then the largest programs: they hold the most
# tests, and the end-to-end tests that wait for the program they started, so the longest
# is not started last. The limit on a whole program is far above what the slowest takes
# on a busy machine.
while IFS=$'\t' read -r p name filter; do
  [ "$filter" = "*" ] && size="$(stat -c %s "$p")" || size=999999999999
  printf '%s\t%s\t%s\t%s\n' "$size" "$p" "$name" "$filter"
done <"$runs" | sort -t $'\t' -k1,1rn | cut -f 2- | tr '\t\n' '\0\0' |
  xargs -0 -n 3 -P "$parallel" timeout --kill-after=30 3000 bash -c 'run_one "$@"' _ || true

failed_runs=0 passed=0 failed=0
while IFS=$'\t' read -r p name filter; do
  status=124 took="?"
  [ -s "$logs/$name.result" ] && read -r status took <"$logs/$name.result"
  # GoogleTest's own summary: "[  PASSED  ] N tests." and "[  FAILED  ] N tests, listed below:".
  n="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$logs/$name.log" | tail -n 1)"
  passed=$((passed + ${n:-0}))
  if [ "$status" = 0 ]; then
    echo "shuffled: $name passed as one process in $took s (seed $seed)"
  else
    failed_runs=$((failed_runs + 1))
    n="$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$logs/$name.log" | tail -n 1)"
    failed=$((failed + ${n:-1}))
    tail -n 200 "$logs/$name.log"
    again="cd $(dirname "$p") && ./$(basename "$p") --gtest_shuffle --gtest_random_seed=$seed"
    [ "$filter" = "*" ] || again="$again '--gtest_filter=$filter'"
    echo "shuffled: $name FAILED as one process with status $status (seed $seed; again with: $again)"
  fi
done <"$runs"
echo "shuffled: ${#programs[@]} programs in $(wc -l <"$runs") processes, $failed_runs failed"
echo "shuffled: $passed passed, $failed failed"
[ "$failed_runs" = 0 ]
