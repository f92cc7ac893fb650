#!/usr/bin/env bash
# The peak memory of the export of a 1,000,000-row import buffer in each format (XLSX,
# TXT, CSV, HTML, XML, SQL), held against the import of the same file alone: the export
# writes the rows as they come, so it should add little to what the buffer takes (goal:
# at most 1.3 times the import's memory). XLS holds at most 65,536 rows: it exports the
# first 65,535 and is held against their import. Also each export's time and file size.
#
#   bench/export-memory.sh [rows]     (default 1000000)
#
# KV_BUILD_DIR: the build folder (default build); the bench is built there.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib.sh
. bench/lib.sh
ROWS="${1:-1000000}"
bench_build kv_import_bench
BENCH="$BENCH_BIN/kv_import_bench"
TIME=/usr/bin/time

WORK="$(mktemp -d "${TMPDIR:-/tmp}/karveno-exportbench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
CSV="$WORK/rows.csv"
bench_import_csv "$CSV" "$ROWS"
XLS_ROWS=$((ROWS < 65535 ? ROWS : 65535))
head -n "$XLS_ROWS" "$CSV" >"$WORK/rows-xls.csv"
echo "Datei: $ROWS Zeilen, $(($(stat -c %s "$CSV") / 1000000)) MB; Last: $(cut -d' ' -f1-3 /proc/loadavg)"

# Seconds and peak kilobytes of one run as "S KB"; the bench's own line beside it.
measure() {
  local out="$1"
  shift
  mkdir -p "$WORK/out"
  $TIME -f "%e %M" -o "$out" "$@" >"$out.line"
  rm -rf "$WORK/out"
}
measure "$WORK/import.t" "$BENCH" "$CSV" "$WORK/out"
measure "$WORK/import-xls.t" "$BENCH" "$WORK/rows-xls.csv" "$WORK/out"
for f in xlsx txt csv html xml sql; do measure "$WORK/$f.t" "$BENCH" "$CSV" "$WORK/out" "$f"; done
measure "$WORK/xls.t" "$BENCH" "$WORK/rows-xls.csv" "$WORK/out" xls

read -r import_s import_kb < <(tail -1 "$WORK/import.t")
read -r _ importx_kb < <(tail -1 "$WORK/import-xls.t")
printf "%-24s %8s %10s %8s %s\n" "" "Zeit s" "max. MB" "x Import" "Export (Zeit, Datei)"
printf "%-24s %8s %10d %8s\n" "Import allein" "$import_s" $((import_kb / 1024)) "1.00"
for f in xlsx txt csv html xml sql xls; do
  read -r s kb < <(tail -1 "$WORK/$f.t")
  base_kb="$import_kb"
  label="Import + ${f^^}"
  if [ "$f" = xls ]; then base_kb="$importx_kb"; label="Import + XLS ($XLS_ROWS Z.)"; fi
  printf "%-24s %8s %10d %8s %s\n" "$label" "$s" $((kb / 1024)) "$(awk -v a="$kb" -v b="$base_kb" 'BEGIN { printf "%.2f", a / b }')" \
    "$(sed -n 's/.*; [a-z]*: \(.*\)$/\1/p' "$WORK/$f.t.line")"
done
echo "Ziel: jedes Format höchstens 1,3 x Import (XLS gegen den Import seiner $XLS_ROWS Zeilen: $((importx_kb / 1024)) MB)"
echo "Last danach: $(cut -d' ' -f1-3 /proc/loadavg)"
