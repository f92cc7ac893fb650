#!/usr/bin/env bash
# Runs each test program of a build folder that needs no database server as one process,
# its tests in a shuffled order: a test that leaves something behind (the environment,
# the working folder, a pending timer, a global setting) fails another one here, where
# CTest's one process per test hides it. The seed is printed with each program; the same
# order comes again with
#   build/tests/PROGRAM --gtest_shuffle --gtest_random_seed=SEED
# Usage: scripts/shuffled-tests.sh [BUILD_DIR] [PARALLEL]
# KV_SHUFFLE_SEED=N sets the seed (default: a new one each run). kv_data_tests is left
# out: its servers are CTest's fixture (ctest -L kv_data_tests runs it with them).
set -euo pipefail
dir="${1:-build}"
parallel="${2:-$(nproc)}"
tests="$dir/tests"
[ -d "$tests" ] || { echo "shuffled-tests: no test programs in $tests" >&2; exit 1; }
seed="${KV_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}"
logs="$(mktemp -d "${TMPDIR:-/tmp}/kv-shuffled.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

programs=()
for p in "$tests"/kv_*_tests; do
  [ -x "$p" ] || continue
  [ "$(basename "$p")" = kv_data_tests ] && continue
  programs+=("$(basename "$p")")
done
[ ${#programs[@]} -gt 0 ] || { echo "shuffled-tests: no test programs in $tests" >&2; exit 1; }

# One program: its output into its log, its exit status and time into its result file.
# Started in the test folder, as CTest starts them.
run_one() {
  local name="$1" started=$SECONDS status=0
  (cd "$tests" && "./$name" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1) >"$logs/$name.log" 2>&1 ||
    status=$?
  echo "$status $((SECONDS - started))" >"$logs/$name.result"
}
export -f run_one
export logs seed tests

# The programs with the most tests take longest: they start first. The limit on a whole
# program is far above what the slowest takes on a busy machine.
printf '%s\n' "${programs[@]}" |
  while read -r name; do echo "$(grep -c '^' < <("$tests/$name" --gtest_list_tests 2>/dev/null || true)) $name"; done |
  sort -rn | awk '{ print $2 }' |
  xargs -P "$parallel" -I{} timeout --kill-after=30 3000 bash -c 'run_one "$1"' _ {} || true

failed=0
for name in "${programs[@]}"; do
  if [ ! -s "$logs/$name.result" ]; then
    status=124 took="?"
  else
    read -r status took <"$logs/$name.result"
  fi
  if [ "$status" = 0 ]; then
    echo "shuffled: $name passed as one process in $took s (seed $seed)"
  else
    failed=$((failed + 1))
    cat "$logs/$name.log"
    echo "shuffled: $name FAILED as one process with status $status (seed $seed; again with:" \
      "$tests/$name --gtest_shuffle --gtest_random_seed=$seed)"
  fi
done
echo "shuffled: $((${#programs[@]} - failed)) passed, $failed failed"
[ "$failed" = 0 ]
