#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# Settings (all optional):
#   KV_PLAIN=0     leaves out the optimised build's tests (CI runs every test under the
#                  sanitizers instead); default 1
#   KV_SANITIZE=1  builds build-asan with AddressSanitizer and UndefinedBehaviorSanitizer
#                  and runs every test there, then lists its 30 slowest tests
#   KV_TSAN=1      builds the threaded parts' test programs with ThreadSanitizer into
#                  build-tsan and runs their tests
#   KV_PACKAGE=1   builds the Debian package and runs the sample job with the program
#                  unpacked from it (scripts/check-package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/kv-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
JOBS="${KV_JOBS:-$(nproc)}"

# Prints how long a stage took, for CI's log.
stage() {
  local name="$1" started=$SECONDS
  shift
  "$@"
  echo "stage: $name took $((SECONDS - started)) s"
}

if [ "${KV_PLAIN:-1}" = "1" ]; then
  stage "plain build" ./scripts/build.sh
  stage "plain tests" ctest --test-dir "${KV_BUILD_DIR:-build}" --output-on-failure -j "$JOBS"
fi

if [ "${KV_SANITIZE:-0}" = "1" ]; then
  stage "sanitizer build" env KV_BUILD_DIR=build-asan KV_BUILD_TYPE=Debug ./scripts/build.sh -DKV_SANITIZE=ON
  # The leak checker's thread-stopping tracer crashes at the exit of the embedded Firebird
  # engine's own tests when ctest runs them beside the database servers (not when they run
  # by hand); until that is found they run with both sanitizers but without the leak check.
  no_leak_check="^(FirebirdEmbedded\.|Cases/FirebirdBadOpen\.)"
  stage "sanitizer tests" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" -E "$no_leak_check"
  stage "sanitizer tests without the leak check" env ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" -R "$no_leak_check"
  ./scripts/slowest-tests.sh build-asan 30
fi

# The threaded parts (folder-monitor workers, threaded timers, share checks, the query
# thread, the walk's read-ahead) once more under ThreadSanitizer: only their test programs
# are built.
tsan_tests() {
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/cmake/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$JOBS" \
    -R "DirWatcher|FolderMon|AutoMonitor|MonitorRearm|ThreadedTimer|TimerError|ShareReachability|GuiThread|ReadAheadWalk|WalkReads|WalkTargetRecords|MirrorCounterparts|CounterpartNames|Deferred\.|CommitBatch|CopyTempFiles|CopyAheadRun"
  # The query thread against the embedded Firebird engine, whose own nesting of locks is
  # deeper than the lock-order detector can follow: races are still reported.
  TSAN_OPTIONS="halt_on_error=1:detect_deadlocks=0:suppressions=$PWD/cmake/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$JOBS" -R "DataTasksFb"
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
