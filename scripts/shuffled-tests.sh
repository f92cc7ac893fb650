#!/usr/bin/env bash
# Runs each test program of a build folder whose tests are labelled "shuffled" (those that
# need no server of a CTest fixture; tests/CMakeLists.txt) as one process, its tests in a
# shuffled order: a test that leaves something behind (the environment, the working
# folder, a pending timer, a global setting) fails a later one here, where CTest's one
# process per test hides it. Each program's seed is printed; the same order comes again
# with: PROGRAM --gtest_shuffle --gtest_random_seed=SEED (started in BUILD_DIR/tests).
# Usage: scripts/shuffled-tests.sh [BUILD_DIR] [PARALLEL]
#   KV_SHUFFLE_SEED=N  the seed (default: a new one each run)
# Each program's output stays in BUILD_DIR/Testing/shuffled/PROGRAM.log
# (scripts/slowest-tests.sh reads the times there).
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

# One program, started in its folder as CTest starts it: its output into its log, its
# exit status and time into its result file.
run_one() {
  local program="$1" name started=$SECONDS status=0
  name="$(basename "$program")"
  (cd "$(dirname "$program")" && "$program" --gtest_shuffle --gtest_random_seed="$seed") >"$logs/$name.log" 2>&1 ||
    status=$?
  echo "$status $((SECONDS - started))" >"$logs/$name.result"
}
export -f run_one
export logs seed

# The largest programs start first: they hold the most tests, and the end-to-end tests
# that wait for the program they started, so the longest is not started last. The limit
# on a whole program is far above what the slowest takes on a busy machine.
for p in "${programs[@]}"; do echo "$(stat -c %s "$p") $p"; done |
  sort -rn | awk '{ print $2 }' |
  xargs -P "$parallel" -I{} timeout --kill-after=30 3000 bash -c 'run_one "$1"' _ {} || true

failed_programs=0 passed=0 failed=0
for p in "${programs[@]}"; do
  name="$(basename "$p")"
  status=124 took="?"
  [ -s "$logs/$name.result" ] && read -r status took <"$logs/$name.result"
  # GoogleTest's own summary: "[  PASSED  ] N tests." and "[  FAILED  ] N tests, listed below:".
  n="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$logs/$name.log" | tail -n 1)"
  passed=$((passed + ${n:-0}))
  if [ "$status" = 0 ]; then
    echo "shuffled: $name passed as one process in $took s (seed $seed)"
  else
    failed_programs=$((failed_programs + 1))
    n="$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$logs/$name.log" | tail -n 1)"
    failed=$((failed + ${n:-1}))
    tail -n 200 "$logs/$name.log"
    echo "shuffled: $name FAILED as one process with status $status (seed $seed; again with:" \
      "cd $(dirname "$p") && ./$name --gtest_shuffle --gtest_random_seed=$seed)"
  fi
done
echo "shuffled: ${#programs[@]} programs, $failed_programs failed"
echo "shuffled: $passed passed, $failed failed"
[ "$failed_programs" = 0 ]
