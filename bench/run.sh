#!/usr/bin/env bash
# Times KARVENO against cp and rsync on a reproducible tree (bench/make-tree.py):
# the first copy into an empty target, a run with nothing changed, and a run after 1 %
# of the files changed and 0.5 % were deleted. Prints wall times, the ratios to rsync
# and the peak memory of each run, and checks that every tool left the same tree.
#
#   bench/run.sh [work folder]       (default: a new folder in $TMPDIR or /tmp)
#
# Environment: KARVENO (the program; default build/app/karveno, built when missing),
# BENCH_FILES, BENCH_FOLDERS, BENCH_LARGE, BENCH_LARGE_MB (tree size), KEEP=1 keeps
# the work folder. The work folder needs about 1.5 GB.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
KARVENO="${KARVENO:-build/app/karveno}"
if [ ! -x "$KARVENO" ]; then ./scripts/build.sh; fi
KARVENO="$(cd "$(dirname "$KARVENO")" && pwd)/$(basename "$KARVENO")"
PY=/usr/bin/python3
TIME=/usr/bin/time
for tool in "$PY" "$TIME" rsync cp diff; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (./scripts/setup.sh installs it)" >&2; exit 1; }
done

WORK="${1:-$(mktemp -d "${TMPDIR:-/tmp}/karveno-bench.XXXXXX")}"
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"
cleanup() { if [ "${KEEP:-0}" != "1" ]; then rm -rf "$WORK"; fi; }
trap cleanup EXIT

export XDG_RUNTIME_DIR="$WORK/xdg"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
SRC="$WORK/src"
TREE_ARGS=(--files "${BENCH_FILES:-20000}" --folders "${BENCH_FOLDERS:-1000}"
           --large "${BENCH_LARGE:-3}" --large-mb "${BENCH_LARGE_MB:-100}")

echo "Arbeitsordner: $WORK ($(df -T "$WORK" | awk 'NR==2 {print $2}'), $(nproc) CPUs)"
"$PY" "$ROOT/bench/make-tree.py" create "$SRC" "${TREE_ARGS[@]}"

TOOLS=(karveno-copy karveno-mirror cp rsync rsync-delete)
declare -A CMD=(
  [karveno-copy]="$KARVENO $SRC $WORK/t-karveno-copy /kx /run"
  [karveno-mirror]="$KARVENO $SRC $WORK/t-karveno-mirror /ks /run"
  [cp]="cp -a $SRC/. $WORK/t-cp"
  [rsync]="rsync -a $SRC/ $WORK/t-rsync/"
  [rsync-delete]="rsync -a --delete $SRC/ $WORK/t-rsync-delete/"
)
declare -A SECS MEM

# One timed run: wall seconds and peak resident memory in MB.
# Every run starts without unwritten data of an earlier one: karveno flushes what it
# wrote before its files take their names, cp and rsync do not flush at all.
timed() {
  local key="$1" tool="$2"
  sync
  # shellcheck disable=SC2086
  if ! "$TIME" -f "%e %M" -o "$WORK/time.out" ${CMD[$tool]} >"$WORK/run.log" 2>&1; then
    echo "$tool failed:" >&2
    cat "$WORK/run.log" >&2
    exit 1
  fi
  read -r secs kb <"$WORK/time.out"
  SECS["$key.$tool"]="$secs"
  MEM["$key.$tool"]="$((kb / 1024))"
}

# The tree of a tool must equal what it should hold.
same_tree() {
  if ! diff -rq "$1" "$2" >/dev/null; then
    echo "Unterschied zwischen $1 und $2:" >&2
    diff -rq "$1" "$2" | head >&2
    exit 1
  fi
}

# The program's fixed cost of starting, running an empty job and closing.
mkdir -p "$WORK/empty"
CMD[karveno-empty]="$KARVENO $WORK/empty $WORK/t-karveno-empty /kx /run"
timed empty karveno-empty

for tool in "${TOOLS[@]}"; do timed first "$tool"; done
for tool in karveno-copy karveno-mirror rsync rsync-delete; do same_tree "$SRC" "$WORK/t-$tool"; done
for tool in karveno-copy karveno-mirror rsync rsync-delete; do timed unchanged "$tool"; done
"$PY" "$ROOT/bench/make-tree.py" change "$SRC" "${TREE_ARGS[@]}"
for tool in karveno-copy karveno-mirror rsync rsync-delete; do timed changed "$tool"; done
same_tree "$SRC" "$WORK/t-karveno-mirror"
same_tree "$SRC" "$WORK/t-rsync-delete"
same_tree "$WORK/t-rsync" "$WORK/t-karveno-copy"

ratio() {  # $1 / $2 with two decimals, "-" when either is missing
  if [ -z "${1:-}" ] || [ -z "${2:-}" ]; then echo "-"; return; fi
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}

# Columns padded by characters, not bytes ("ä" is two bytes).
pad() { local t="$1" w="$2"; printf "%s%*s" "$t" $((w - ${#t})) ""; }
export LC_ALL=C.UTF-8

echo
minus() { awk -v a="$1" -v b="$2" 'BEGIN { v = a - b; if (v < 0) v = 0; printf "%.2f", v }'; }
BASE="${SECS[empty.karveno-empty]}"
printf "%s %s %9s %8s %9s %8s %10s\n" "$(pad Lauf 16)" "$(pad Werkzeug 26)" "Sekunden" "x rsync" "netto" "x rsync" \
  "Spitze MB"
for key in first unchanged changed; do
  case "$key" in
    first) label="Erstkopie" ;;
    unchanged) label="Nichts geändert" ;;
    changed) label="1 % geändert" ;;
  esac
  for tool in "${TOOLS[@]}"; do
    s="${SECS[$key.$tool]:-}"
    [ -z "$s" ] && continue
    case "$tool" in
      karveno-copy) name="karveno /kx (kopieren)"; ref="${SECS[$key.rsync]:-}" ;;
      karveno-mirror) name="karveno /ks (spiegeln)"; ref="${SECS[$key.rsync-delete]:-}" ;;
      cp) name="cp -a"; ref="${SECS[$key.rsync]:-}" ;;
      rsync) name="rsync -a"; ref="$s" ;;
      rsync-delete) name="rsync -a --delete"; ref="$s" ;;
    esac
    net="-"
    netRatio="-"
    if [[ "$tool" == karveno-* ]]; then
      net="$(minus "$s" "$BASE")"
      netRatio="$(ratio "$net" "$ref")"
    fi
    printf "%s %s %9s %8s %9s %8s %10s\n" "$(pad "$label" 16)" "$(pad "$name" 26)" "$s" "$(ratio "$s" "$ref")" \
      "$net" "$netRatio" "${MEM[$key.$tool]}"
  done
done
printf "%s %s %9s %8s %9s %8s %10s\n" "$(pad "Leerer Auftrag" 16)" "$(pad "karveno /kx" 26)" "$BASE" "-" "-" "-" \
  "${MEM[empty.karveno-empty]}"
echo
echo "Verhältnis: karveno /kx und cp -a zu rsync -a, karveno /ks zu rsync -a --delete."
echo "Leerer Auftrag: Start, ein Lauf ohne Dateien und Programmende von karveno; netto = Sekunden ohne diese Grundzeit."
