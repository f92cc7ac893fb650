#!/usr/bin/env bash
# Lists the slowest tests of the last run in a build folder: ctest's own log and the logs
# of the test programs run as one process each (scripts/shuffled-tests.sh).
# Usage: scripts/slowest-tests.sh [BUILD_DIR] [COUNT]
set -euo pipefail
dir="${1:-build}"
count="${2:-30}"
log="$dir/Testing/Temporary/LastTest.log"
shopt -s nullglob
shuffled=("$dir"/Testing/shuffled/*.log)
[ -f "$log" ] || [ ${#shuffled[@]} -gt 0 ] || {
  echo "slowest-tests: no $log and no logs in $dir/Testing/shuffled (run the tests there first)" >&2
  exit 1
}
echo "The $count slowest tests in $dir (seconds):"
{
  # ctest's log closes every test with '"NAME" end time: ...' after a 'Test time = SECONDS sec'.
  if [ -f "$log" ]; then
    awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
         /^Test time = / { printf "%8.2f  %s\n", $4, name }' "$log"
  fi
  # GoogleTest's line for each test: "[       OK ] NAME (MILLISECONDS ms)".
  for f in "${shuffled[@]}"; do
    sed -n 's/^\[       OK \] \(.*\) (\([0-9]*\) ms)$/\2 \1/p' "$f" | awk '{ printf "%8.2f  %s\n", $1 / 1000, $2 }'
  done
} | sort -rn |
  # Reads all of sort's output: head would end early and, under pipefail, fail the script
  # by sort's broken pipe once the list is longer than a pipe holds.
  awk -v n="$count" 'NR <= n'
