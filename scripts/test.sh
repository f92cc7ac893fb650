#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# Settings (all optional):
#   KV_PLAIN=0     leaves out the optimised build's tests (CI runs every test under the
#                  sanitizers instead); default 1
#   KV_SANITIZE=1  builds build-asan with AddressSanitizer and UndefinedBehaviorSanitizer
#                  and runs every test there (the programs that need no server as one
#                  shuffled process each, the two longest as two; KV_SHUFFLE_SPLIT in
#                  scripts/shuffled-tests.sh; the database tests as one shuffled process
#                  with servers of their own, scripts/shuffled-data-tests.sh), then lists
#                  its 30 slowest tests
#   KV_TSAN=1      builds the threaded parts' test programs with ThreadSanitizer into
#                  build-tsan and runs their tests (with KV_SANITIZE=1 its build and the
#                  package's run at the lowest priority beside the sanitizer stage)
#   KV_UNITY=0     compiles each unit of the sanitizer trees on its own; default 1, units
#                  in groups (the CMake option KV_UNITY): the headers are parsed once a group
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
export KV_UNITY_FLAG="-DKV_UNITY=$([ "${KV_UNITY:-1}" = 1 ] && echo ON || echo OFF)"

# Prints how long a stage took, for CI's log.
stage() {
  local name="$1" started=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "stage: $name took $((SECONDS - started)) s; free here: $(free_space .), in /tmp: $(free_space /tmp)"
  return "$status"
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

# The builds of the later stages (the thread-sanitizer build, the package's optimised
# build) run at the lowest priority beside the sanitizer build and its tests: they take
# the CPU time those leave (a link, the wait for a precompiled header, the many tests that
# wait for a program they started) without slowing them. Their log, with their stage
# lines, is printed once the sanitizer tests have ended.
later_builds() {
  if [ "${KV_TSAN:-0}" = "1" ]; then
    stage "thread-sanitizer build" tsan_build
  fi
  if [ "${KV_PACKAGE:-0}" = "1" ]; then
    stage "package build" ./scripts/check-package.sh --build-only
  fi
}
# The threaded parts (folder-monitor workers, threaded timers, share checks, the query
# thread, the walk's read-ahead) once more under ThreadSanitizer: only their test programs
# are built, of the test files that hold their tests (tests/threaded-tests.txt).
tsan_build() {
  env KV_BUILD_DIR=build-tsan KV_BUILD_TYPE=Debug \
    KV_TARGETS="kv_platform_tests kv_foundation_tests kv_jobs_tests kv_data_tests kv_engine_tests" \
    ./scripts/build.sh -DKV_TSAN=ON "$KV_UNITY_FLAG"
}
# The expression of one kind of line of tests/threaded-tests.txt.
threaded_tests() {
  sed -n "s/^$1  *//p" tests/threaded-tests.txt | paste -sd '|'
}
tsan_tests() {
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/cmake/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$TEST_JOBS" -R "$(threaded_tests all)"
  TSAN_OPTIONS="halt_on_error=1:detect_deadlocks=0:suppressions=$PWD/cmake/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$TEST_JOBS" -R "$(threaded_tests nolock)"
}

# Every test once under the sanitizers. The programs that need no server run as one
# process each with their tests shuffled (scripts/shuffled-tests.sh): that shows a test
# that depends on another's leftovers, and spares a sanitized process start for each
# test. CTest runs the rest (the database tests with the servers of their fixture, the
# checks of the installed files) meanwhile. The two longest programs (the window and
# end-to-end tests, the task families' tests, whose tests start programs) run as two
# processes each, of whole test suites, side by side: one of them alone was the longest
# part of the stage. The database tests run as one shuffled process too, with servers of
# their own (scripts/shuffled-data-tests.sh).
sanitizer_tests() {
  local status=0 log=build-asan/Testing/ctest-rest.log datalog=build-asan/Testing/shuffled-data.log
  mkdir -p build-asan/Testing
  ctest --test-dir build-asan --output-on-failure -j 2 -LE '^shuffled' >"$log" 2>&1 &
  local rest=$!
  ./scripts/shuffled-data-tests.sh build-asan >"$datalog" 2>&1 &
  local data=$!
  KV_SHUFFLE_SPLIT="${KV_SHUFFLE_SPLIT-kv_app_tests:2 kv_tasks_tests:2}" ./scripts/shuffled-tests.sh build-asan "$TEST_JOBS" || status=1
  wait "$rest" || status=1
  wait "$data" || status=1
  cat "$log" "$datalog"
  return "$status"
}
builds_pid=""
if [ "${KV_SANITIZE:-0}" = "1" ]; then
  mkdir -p build-asan/Testing
  # A process group of their own, ended with this script if it stops early. A session of
  # its own is a scheduling group of its own where the kernel groups by session
  # (autogroup), which weighs groups alike whatever their nice value: that group is made
  # the lowest priority too.
  setsid nice -n 19 bash -c "set -euo pipefail; { echo 19 >/proc/self/autogroup; } 2>/dev/null || true
    $(declare -f stage free_space tsan_build later_builds); later_builds" \
    >build-asan/Testing/later-builds.log 2>&1 &
  builds_pid=$!
  trap 'kill -- -"$builds_pid" 2>/dev/null || true' EXIT
  stage "sanitizer build" env KV_BUILD_DIR=build-asan KV_BUILD_TYPE=Debug ./scripts/build.sh -DKV_SANITIZE=ON "$KV_UNITY_FLAG"
  tests_status=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    stage "sanitizer tests" sanitizer_tests || tests_status=$?
  # Whatever is left of them is all there is to do now: back to the usual priority (where
  # this user may raise it; else they end at the lowest).
  { renice -n 0 -g "$builds_pid" && echo 0 >"/proc/$builds_pid/autogroup"; } >/dev/null 2>&1 || true
  builds_status=0
  wait "$builds_pid" || builds_status=$?
  cat build-asan/Testing/later-builds.log
  [ "$tests_status" = 0 ] || exit "$tests_status"
  [ "$builds_status" = 0 ] || { echo "test: a later stage's build failed" >&2; exit "$builds_status"; }
  ./scripts/slowest-tests.sh build-asan 30
fi

if [ "${KV_TSAN:-0}" = "1" ]; then
  [ -n "$builds_pid" ] || stage "thread-sanitizer build" tsan_build
  stage "thread-sanitizer tests" tsan_tests
fi

if [ "${KV_PACKAGE:-0}" = "1" ]; then
  stage "package" ./scripts/check-package.sh
fi
