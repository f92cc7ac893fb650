#!/usr/bin/env bash
# Configures and builds into ./build (or $KV_BUILD_DIR). Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KV_BUILD_DIR:-build}"
JOBS="${KV_JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${KV_BUILD_TYPE:-RelWithDebInfo}" -DKV_WERROR=ON "$@" >/dev/null
# KV_TARGETS names the targets to build (all when empty).
if [ -n "${KV_TARGETS:-}" ]; then
  # shellcheck disable=SC2086  # a list of target names
  cmake --build "$BUILD_DIR" -j "$JOBS" --target $KV_TARGETS
else
  cmake --build "$BUILD_DIR" -j "$JOBS"
fi
