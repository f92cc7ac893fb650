#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# Settings (all optional):
#   KV_PLAIN=0     leaves out the optimised build's tests (CI runs every test under the
#                  sanitizers instead); default 1
#   KV_SANITIZE=1  builds build-asan with AddressSanitizer and UndefinedBehaviorSanitizer
#                  and runs every test there (the programs that need no server as one
#                  shuffled process each), then lists its 30 slowest tests
#   KV_TSAN=1      builds the threaded parts' test programs with ThreadSanitizer into
#                  build-tsan and runs their tests
#   KV_JOBS=N      build jobs (default: the number of CPUs); KV_TEST_JOBS=N tests at a
#                  time (default: two more than KV_JOBS)
#   KV_PACKAGE=1   builds the Debian package, checks it with lintian and hardening-check
#                  and runs the sample job with the program unpacked from it
#                  (scripts/check-package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/kv-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
JOBS="${KV_JOBS:-$(nproc)}"
# Tests run two more at a time than there are build jobs: many of them spend most of their
# time waiting for a program they started (the automatic mode's tests for its once-a-minute
# check), and a slot that waits would leave a CPU idle.
TEST_JOBS="${KV_TEST_JOBS:-$((JOBS + 2))}"

# Prints how long a stage took, for CI's log.
stage() {
  local name="$1" started=$SECONDS
  shift
  "$@"
  echo "stage: $name took $((SECONDS - started)) s; free here: $(free_space .), in /tmp: $(free_space /tmp)"
}

# Free disk space of a folder's file system, for CI's log: a full disk shows as failing tests.
free_space() {
  df -h --output=avail "$1" | tail -n 1 | tr -d ' '
}
echo "free disk space here: $(free_space .), in /tmp: $(free_space /tmp)"

if [ "${KV_PLAIN:-1}" = "1" ]; then
  stage "plain build" ./scripts/build.sh
  stage "plain tests" ctest --test-dir "${KV_BUILD_DIR:-build}" --output-on-failure -j "$TEST_JOBS"
fi

# Every test once under the sanitizers. The programs that need no server run as one
# process each with their tests shuffled (scripts/shuffled-tests.sh): that shows a test
# that depends on another's leftovers, and spares a sanitized process start for each
# test. CTest runs the rest (the database tests with the servers of their fixture, the
# checks of the installed files) meanwhile.
sanitizer_tests() {
  local status=0 log=build-asan/Testing/ctest-rest.log
  mkdir -p build-asan/Testing
  ctest --test-dir build-asan --output-on-failure -j 2 -LE '^shuffled$' >"$log" 2>&1 &
  local rest=$!
  ./scripts/shuffled-tests.sh build-asan "$TEST_JOBS" || status=1
  wait "$rest" || status=1
  cat "$log"
  return "$status"
}
if [ "${KV_SANITIZE:-0}" = "1" ]; then
  stage "sanitizer build" env KV_BUILD_DIR=build-asan KV_BUILD_TYPE=Debug ./scripts/build.sh -DKV_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    stage "sanitizer tests" sanitizer_tests
  ./scripts/slowest-tests.sh build-asan 30
fi

# The threaded parts (folder-monitor workers, threaded timers, share checks, the query
# thread, the walk's read-ahead) once more under ThreadSanitizer: only their test programs
# are built.
tsan_tests() {
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/cmake/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$TEST_JOBS" \
    -R "DirWatcher|FolderMon|AutoMonitor|MonitorRearm|ThreadedTimer|TimerError|ShareReachability|GuiThread|ReadAheadWalk|WalkReads|WalkTargetRecords|MirrorCounterparts|CounterpartNames|Deferred\.|CommitBatch|CopyTempFiles|CopyAheadRun|CopyAheadWorkers"
  # The query thread against the embedded Firebird engine, whose own nesting of locks is
  # deeper than the lock-order detector can follow: races are still reported.
  TSAN_OPTIONS="halt_on_error=1:detect_deadlocks=0:suppressions=$PWD/cmake/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$TEST_JOBS" -R "DataTasksFb"
}
if [ "${KV_TSAN:-0}" = "1" ]; then
  stage "thread-sanitizer build" env KV_BUILD_DIR=build-tsan KV_BUILD_TYPE=Debug \
    KV_TARGETS="kv_platform_tests kv_foundation_tests kv_jobs_tests kv_data_tests kv_engine_tests" \
    ./scripts/build.sh -DKV_TSAN=ON
  stage "thread-sanitizer tests" tsan_tests
fi

if [ "${KV_PACKAGE:-0}" = "1" ]; then
  stage "package" ./scripts/check-package.sh
fi
