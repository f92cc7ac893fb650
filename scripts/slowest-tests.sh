#!/usr/bin/env bash
# Lists the slowest tests of the last ctest run in a build folder, from ctest's own log.
# Usage: scripts/slowest-tests.sh [BUILD_DIR] [COUNT]
set -euo pipefail
dir="${1:-build}"
count="${2:-30}"
log="$dir/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "slowest-tests: no $log (run ctest there first)" >&2; exit 1; }
echo "The $count slowest tests in $dir (seconds):"
# The log closes every test with '"NAME" end time: ...' after a 'Test time = SECONDS sec'.
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     /^Test time = / { printf "%8.2f  %s\n", $4, name }' "$log" | sort -rn |
  # Reads all of sort's output: head would end early and, under pipefail, fail the script
  # by sort's broken pipe once the list is longer than a pipe holds.
  awk -v n="$count" 'NR <= n'

