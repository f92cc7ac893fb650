#!/usr/bin/env bash
# The placeholder expander on large values (bench/ExpandBench.cpp): the time for a value
# of 1 MB (or the given size) with many "%" signs, beside one of half the length; the
# goal is below 0.2 s per MB. Ends with status 1 when a shape misses it.
#
#   bench/expand.sh [megabytes]     (default 1)
#
# KV_BUILD_DIR: the build folder (default build); the bench is built there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUILD="${KV_BUILD_DIR:-build}"
cmake -S . -B "$BUILD" -DKV_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "${KV_JOBS:-3}" --target kv_expand_bench >/dev/null
BENCH="$ROOT/$BUILD/bench/kv_expand_bench"
[[ "$BUILD" = /* ]] && BENCH="$BUILD/bench/kv_expand_bench"
echo "Platzhalter-Expansion, $(nproc) CPUs, Last: $(cut -d' ' -f1-3 /proc/loadavg)"
"$BENCH" "${1:-1}"
