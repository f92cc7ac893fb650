#!/usr/bin/env bash
# Runs the database tests (kv_data_tests) as one process, their tests in a shuffled order,
# against servers of their own: a test that leaves a table, a connection, a lock folder or a
# global setting behind for a later one fails here, where CTest's one process per test
# hides it. The servers (scripts/test-db-servers.sh) live in a folder of this run, so the
# CTest fixture's servers of the same build may run at the same time.
# Usage: scripts/shuffled-data-tests.sh [BUILD_DIR]
#   KV_SHUFFLE_SEED=N  the seed (default: a new one each run)
# The output stays in BUILD_DIR/Testing/shuffled-data/kv_data_tests.log, the exit status and
# seconds in kv_data_tests.result (as scripts/shuffled-tests.sh leaves them).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$(cd "${1:-build}" && pwd)"
seed="${KV_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}"
program="$dir/tests/kv_data_tests"
[ -x "$program" ] || { echo "shuffled-data-tests: $program is not built" >&2; exit 1; }
logs="$dir/Testing/shuffled-data"
mkdir -p "$logs"
servers="$(mktemp -d "$dir/Testing/shuffled-db.XXXXXX")"
trap './scripts/test-db-servers.sh stop "$servers/testdb" >/dev/null 2>&1 || true; rm -rf "$servers"' EXIT
./scripts/test-db-servers.sh start "$servers/testdb"
started=$SECONDS status=0
(cd "$dir/tests" && QT_QPA_PLATFORM=offscreen KV_TEST_DB_DIR="$servers/testdb" \
  timeout --kill-after=30 3000 "$program" --gtest_shuffle --gtest_random_seed="$seed") \
  >"$logs/kv_data_tests.log" 2>&1 || status=$?
echo "$status $((SECONDS - started))" >"$logs/kv_data_tests.result"
if [ "$status" = 0 ]; then
  echo "shuffled: kv_data_tests passed as one process with its servers in $((SECONDS - started)) s (seed $seed)"
else
  tail -n 200 "$logs/kv_data_tests.log"
  echo "shuffled: kv_data_tests FAILED as one process with status $status (seed $seed; again with:" \
    "KV_SHUFFLE_SEED=$seed $0 $dir)"
fi
exit "$status"
