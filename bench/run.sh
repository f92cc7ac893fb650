#!/usr/bin/env bash
# Times KARVENO against cp and rsync on reproducible trees (bench/make-tree.py), for each
# tree size in one run: the first copy into an empty target, a run with nothing changed,
# and a run after 1 % of the files changed and 0.5 % were deleted; the first copy also
# against cp -a followed by sync, whose data are on disk at the end as karveno's are.
# Prints, per size, the wall times, the ratios and the peak memory of each run, then the
# goals side by side for all sizes, and checks that every tool left the same tree.
# Also: the first copy against a durable copier of karveno's rule (bench/durable-copy.c:
# temporary file, one flush, rename, on eight threads); the empty job against rsync on an
# empty folder and the time of "--help"; and a pass with every tool on the same two CPUs
# (taskset -c 0,1: a busy machine), the durable copier among them, whose first copy there is
# what the disk and two CPUs allow with every file on disk before it has its name. Each
# goal is a ratio of medians with the range of the ratios of the rounds, each round's runs
# side by side.
#
#   bench/run.sh [work folder]       (default: a new folder in $TMPDIR or /tmp)
#
# Environment: KARVENO (the program; default build/app/karveno, built when missing),
# BENCH_SIZES (small files per tree, default "20000 200000"), BENCH_FOLDERS (folders per
# tree, default files / 20), BENCH_LARGE, BENCH_LARGE_MB (large files), BENCH_REPEAT (first
# copies and runs with nothing changed per tool, alternating; the median counts; default 3), KEEP=1 keeps
# the work folder. The work folder needs about 1.5 GB for 20,000 files and 11 GB for
# 200,000 (the trees of one size are removed before the next).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
KARVENO="${KARVENO:-build/app/karveno}"
if [ ! -x "$KARVENO" ]; then ./scripts/build.sh; fi
KARVENO="$(cd "$(dirname "$KARVENO")" && pwd)/$(basename "$KARVENO")"
PY=/usr/bin/python3
TIME=/usr/bin/time
for tool in "$PY" "$TIME" rsync cp diff awk cc taskset; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (./scripts/setup.sh installs it)" >&2; exit 1; }
done
read -r -a SIZES <<<"${BENCH_SIZES:-20000 200000}"
REPEAT="${BENCH_REPEAT:-3}"

WORK="${1:-$(mktemp -d "${TMPDIR:-/tmp}/karveno-bench.XXXXXX")}"
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"
cleanup() { if [ "${KEEP:-0}" != "1" ]; then rm -rf "$WORK"; fi; }
trap cleanup EXIT

export XDG_RUNTIME_DIR="$WORK/xdg"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8

echo "Arbeitsordner: $WORK ($(df -T "$WORK" | awk 'NR==2 {print $2}'), $(nproc) CPUs, $(date -u '+%Y-%m-%d %H:%M UTC'))"
echo "Programm: $KARVENO"
echo "Last: $(cut -d' ' -f1-3 /proc/loadavg)"
cc -O2 -o "$WORK/durable-copy" "$ROOT/bench/durable-copy.c" -lpthread

TOOLS=(karveno-copy karveno-mirror cp rsync rsync-delete)
declare -A CMD SECS MEM

# One timed run of a tool: wall seconds (appended to the list of the key) and peak
# resident memory in MB (the highest of the key's runs). Every run starts without
# unwritten data of an earlier one: karveno flushes what it wrote before its files take
# their names, cp and rsync do not flush at all.
timed() {
  local key="$1" tool="$2" start end secs kb
  sync
  start="$EPOCHREALTIME"
  # shellcheck disable=SC2086  # the command line of the tool
  if ! "$TIME" -f "%M" -o "$WORK/time.out" ${CMD[$tool]} >"$WORK/run.log" 2>&1; then
    echo "$tool failed:" >&2
    cat "$WORK/run.log" >&2
    exit 1
  fi
  end="$EPOCHREALTIME"
  secs="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')"
  kb="$(tail -n 1 "$WORK/time.out")"
  SECS["$key.$tool"]="${SECS[$key.$tool]:-} $secs"
  local mb=$((kb / 1024))
  if [ "$mb" -gt "${MEM[$key.$tool]:-0}" ]; then MEM["$key.$tool"]="$mb"; fi
}

# The median of a list of numbers ("-" when empty).
median() {
  # shellcheck disable=SC2086  # a list of numbers
  printf "%s\n" $1 | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-";
    else if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
sec() { median "${SECS[$1]:-}"; }

# The ratio of two keys' medians with the range of the ratios of their runs taken in the
# same round: "0.52 [0.48-0.57]" ("-" when either is missing).
paired() {
  local a="${SECS[$1]:-}" b="${SECS[$2]:-}"
  if [ -z "$a" ] || [ -z "$b" ]; then echo "-"; return; fi
  awk -v a="$a" -v b="$b" -v ma="$(median "$a")" -v mb="$(median "$b")" 'BEGIN {
    n = split(a, x, " "); m = split(b, y, " "); if (m < n) n = m
    lo = ""; hi = ""
    for (i = 1; i <= n; ++i) if (y[i] > 0) { r = x[i] / y[i]; if (lo == "" || r < lo) lo = r; if (hi == "" || r > hi) hi = r }
    if (mb <= 0) { print "-"; exit }
    printf "%.2f [%.2f-%.2f]", ma / mb, lo, hi }'
}

ratio() {  # $1 / $2 with two decimals, "-" when either is missing
  if [ -z "${1:-}" ] || [ -z "${2:-}" ] || [ "$1" = "-" ] || [ "$2" = "-" ]; then echo "-"; return; fi
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}

# The tree of a tool must equal what it should hold.
same_tree() {
  if ! diff -rq "$1" "$2" >/dev/null; then
    echo "Unterschied zwischen $1 und $2:" >&2
    diff -rq "$1" "$2" | head >&2
    exit 1
  fi
}

# Columns padded by characters, not bytes ("ä" is two bytes).
pad() { local t="$1" w="$2"; printf "%s%*s" "$t" $((w - ${#t})) ""; }

# All runs of one tree size; the keys are "<size>.<run>.<tool>".
bench_size() {
  local n="$1" folders="${BENCH_FOLDERS:-$(($1 / 20))}"
  local src="$WORK/src" t
  local tree=(--files "$n" --folders "$folders" --large "${BENCH_LARGE:-3}" --large-mb "${BENCH_LARGE_MB:-100}")
  rm -rf "$WORK/src" "$WORK"/t-*
  echo
  echo "== $n Dateien in $folders Ordnern"
  "$PY" "$ROOT/bench/make-tree.py" create "$src" "${tree[@]}"
  CMD[karveno-copy]="$KARVENO $src $WORK/t-karveno-copy /kx /run"
  CMD[karveno-mirror]="$KARVENO $src $WORK/t-karveno-mirror /ks /run"
  CMD[cp]="cp -a $src/. $WORK/t-cp"
  CMD[rsync]="rsync -a $src/ $WORK/t-rsync/"
  CMD[rsync-delete]="rsync -a --delete $src/ $WORK/t-rsync-delete/"
  # cp -a with its data on disk at the end, as karveno's are: a reference for the first copy.
  printf 'cp -a "%s/." "%s" && sync\n' "$src" "$WORK/t-cp-sync" >"$WORK/cp-sync.sh"
  CMD[cp-sync]="sh $WORK/cp-sync.sh"
  CMD[durable]="$WORK/durable-copy $src $WORK/t-durable 8"
  # The program's fixed cost of starting, running an empty job and closing, against
  # rsync on an empty folder, and the start that only prints the usage.
  mkdir -p "$WORK/empty"
  CMD[karveno-empty]="$KARVENO $WORK/empty $WORK/t-karveno-empty /kx /run"
  CMD[rsync-empty]="rsync -a $WORK/empty/ $WORK/t-rsync-empty/"
  CMD[karveno-help]="$KARVENO --help"
  for ((i = 0; i < 5 * REPEAT; ++i)); do
    rm -rf "$WORK/t-karveno-empty" "$WORK/t-rsync-empty"
    if ((i % 2)); then timed "$n.empty" rsync-empty; timed "$n.empty" karveno-empty
    else timed "$n.empty" karveno-empty; timed "$n.empty" rsync-empty; fi
    timed "$n.help" karveno-help
  done

  # The first copy into empty targets, the tools taking turns; each round after the first
  # removes the targets of the one before and starts with the next tool, so that the
  # moments after the removal (the disk still busy with it) fall on every tool in turn.
  local i j
  local first=("${TOOLS[@]}" cp-sync durable)
  for ((i = 0; i < REPEAT; ++i)); do
    if [ "$i" -gt 0 ]; then rm -rf "$WORK"/t-*; fi
    for ((j = 0; j < ${#first[@]}; ++j)); do timed "$n.first" "${first[(i + j) % ${#first[@]}]}"; done
  done
  same_tree "$src" "$WORK/t-cp-sync"
  same_tree "$src" "$WORK/t-durable"
  rm -rf "$WORK/t-cp-sync" "$WORK/t-durable"
  for t in karveno-copy karveno-mirror rsync rsync-delete; do same_tree "$src" "$WORK/t-$t"; done
  # Nothing changed: the tools take turns, so that a slow moment of the machine does
  # not fall on one tool only.
  for ((i = 0; i < REPEAT; ++i)); do
    for t in karveno-copy karveno-mirror rsync rsync-delete; do timed "$n.unchanged" "$t"; done
  done
  # Every tool on the same two CPUs: the first copy and nothing changed, in turns; the
  # durable copier keeps its eight threads, as karveno keeps its workers.
  local two=(karveno-copy cp rsync durable)
  for ((i = 0; i < REPEAT; ++i)); do
    rm -rf "$WORK/t2"-*
    for ((j = 0; j < ${#two[@]}; ++j)); do
      t="${two[(i + j) % ${#two[@]}]}"
      CMD[$t-2cpu]="taskset -c 0,1 ${CMD[$t]//t-$t/t2-$t}"
      timed "$n.first2" "$t-2cpu"
    done
    for t in karveno-copy rsync; do timed "$n.unchanged2" "$t-2cpu"; done
  done
  same_tree "$src" "$WORK/t2-karveno-copy"
  same_tree "$src" "$WORK/t2-durable"
  rm -rf "$WORK/t2"-*
  "$PY" "$ROOT/bench/make-tree.py" change "$src" "${tree[@]}"
  for t in karveno-copy karveno-mirror rsync rsync-delete; do timed "$n.changed" "$t"; done
  same_tree "$src" "$WORK/t-karveno-mirror"
  same_tree "$src" "$WORK/t-rsync-delete"
  same_tree "$WORK/t-rsync" "$WORK/t-karveno-copy"
  rm -rf "$WORK/src" "$WORK"/t-*

  echo
  printf "%s %s %9s %8s %10s\n" "$(pad Lauf 16)" "$(pad Werkzeug 26)" "Sekunden" "Verh." "Spitze MB"
  local key label name ref s
  for key in first unchanged changed; do
    case "$key" in
      first) label="Erstkopie" ;;
      unchanged) label="Nichts geändert" ;;
      changed) label="1 % geändert" ;;
    esac
    for t in "${TOOLS[@]}" cp-sync durable; do
      [ -z "${SECS[$n.$key.$t]:-}" ] && continue
      s="$(sec "$n.$key.$t")"
      case "$t" in
        karveno-copy) name="karveno /kx (kopieren)"; ref="$n.$key.rsync" ;;
        karveno-mirror) name="karveno /ks (spiegeln)"; ref="$n.$key.rsync-delete" ;;
        cp) name="cp -a"; ref="$n.$key.rsync" ;;
        cp-sync) name="cp -a, dann sync"; ref="$n.$key.cp" ;;
        durable) name="durable-copy (8 Threads)"; ref="$n.$key.cp" ;;
        rsync) name="rsync -a"; ref="$n.$key.rsync" ;;
        rsync-delete) name="rsync -a --delete"; ref="$n.$key.rsync-delete" ;;
      esac
      if [ "$key" = first ] && [[ "$t" == karveno-* ]]; then ref="$n.first.cp"; fi
      printf "%s %s %9s %8s %10s\n" "$(pad "$label" 16)" "$(pad "$name" 26)" "$s" "$(ratio "$s" "$(sec "$ref")")" \
        "${MEM[$n.$key.$t]}"
    done
  done
  printf "%s %s %9s %8s %10s\n" "$(pad "Leerer Auftrag" 16)" "$(pad "karveno /kx" 26)" "$(sec "$n.empty.karveno-empty")" \
    "$(ratio "$(sec "$n.empty.karveno-empty")" "$(sec "$n.empty.rsync-empty")")" "${MEM[$n.empty.karveno-empty]}"
  printf "%s %s %9s %8s %10s\n" "$(pad "Leerer Ordner" 16)" "$(pad "rsync -a" 26)" "$(sec "$n.empty.rsync-empty")" \
    "1.00" "${MEM[$n.empty.rsync-empty]}"
  printf "%s %s %9s %8s %10s\n" "$(pad "Hilfe" 16)" "$(pad "karveno --help" 26)" "$(sec "$n.help.karveno-help")" "-" \
    "${MEM[$n.help.karveno-help]}"
  for key in first2 unchanged2; do
    if [ "$key" = first2 ]; then label="Erstkopie 2 CPUs"; else label="Nichts 2 CPUs"; fi
    for t in karveno-copy cp rsync durable; do
      [ -z "${SECS[$n.$key.$t-2cpu]:-}" ] && continue
      case "$t" in
        karveno-copy) name="karveno /kx (kopieren)" ;;
        cp) name="cp -a" ;;
        rsync) name="rsync -a" ;;
        durable) name="durable-copy (8 Threads)" ;;
      esac
      printf "%s %s %9s %8s %10s\n" "$(pad "$label" 16)" "$(pad "$name" 26)" "$(sec "$n.$key.$t-2cpu")" "-" \
        "${MEM[$n.$key.$t-2cpu]}"
    done
  done
  echo "Verh.: Erstkopie von karveno und von cp -a mit sync zu cp -a, sonst karveno /kx und cp -a zu rsync -a,"
  echo "karveno /ks zu rsync -a --delete;"
  echo "Erstkopie und Nichts geändert: Median aus $REPEAT abwechselnden Läufen."
}

for n in "${SIZES[@]}"; do bench_size "$n"; done

# ---- the goals, side by side for every size ----------------------------------------
# One row per goal: label, run, karveno tool, reference tool, the limit, and the limit
# from 200,000 files on.
GOALS=(
  "Nichts geändert, /kx zu rsync -a|unchanged|karveno-copy|rsync|0.6|0.4"
  "Nichts geändert, /ks zu rsync -a --delete|unchanged|karveno-mirror|rsync-delete|0.6|0.4"
  "1 % geändert, /kx zu rsync -a|changed|karveno-copy|rsync|0.7|0.7"
  "1 % geändert, /ks zu rsync -a --delete|changed|karveno-mirror|rsync-delete|0.7|0.7"
  "Erstkopie, /kx zu cp -a|first|karveno-copy|cp|0.9|0.9"
  "Erstkopie, /ks zu cp -a|first|karveno-mirror|cp|0.9|0.9"
  "Erstkopie, /kx zu durable-copy|first|karveno-copy|durable|1.05|1.1"
  "Leerer Auftrag zu rsync -a LEER/ NEU/|empty|karveno-empty|rsync-empty|0.5|0.5"
  "2 CPUs: Nichts geändert, /kx zu rsync -a|unchanged2|karveno-copy-2cpu|rsync-2cpu|0.8|0.8"
  "2 CPUs: Erstkopie, /kx zu cp -a|first2|karveno-copy-2cpu|cp-2cpu|1.2|1.2"
)
echo
echo "== Ziele (Verhältnis, Grenze in Klammern)"
header="$(pad Ziel 44)"
for n in "${SIZES[@]}"; do header+="$(printf " %30s" "$n Dateien")"; done
echo "$header"
for g in "${GOALS[@]}"; do
  IFS='|' read -r label run tool ref limit large <<<"$g"
  line="$(pad "$label" 44)"
  for n in "${SIZES[@]}"; do
    l="$limit"
    if [ "$n" -ge 200000 ]; then l="$large"; fi
    r="$(paired "$n.$run.$tool" "$n.$run.$ref")"
    ok="$(awk -v r="${r%% *}" -v l="$l" 'BEGIN { if (r == "-") print "?"; else if (r + 0 <= l + 0) print "ja"; else print "nein" }')"
    line+="$(printf " %30s" "$r ($l) $ok")"
  done
  echo "$line"
done
# The usage: a start that loads nothing it does not need, at most 10 ms.
line="$(pad "karveno --help, Sekunden" 44)"
for n in "${SIZES[@]}"; do
  h="$(sec "$n.help.karveno-help")"
  ok="$(awk -v h="$h" 'BEGIN { if (h == "-") print "?"; else print (h + 0 <= 0.010) ? "ja" : "nein" }')"
  line+="$(printf " %30s" "$h (0.010) $ok")"
done
echo "$line"
# Peak memory: the highest of every karveno run of a size; flat and under 64 MB.
line="$(pad "Spitze MB aller karveno-Läufe (unter 64)" 44)"
first_peak=""
for n in "${SIZES[@]}"; do
  peak=0
  for k in "${!MEM[@]}"; do
    if [[ "$k" == "$n".*.karveno-* ]] && [ "${MEM[$k]}" -gt "$peak" ]; then peak="${MEM[$k]}"; fi
  done
  [ -z "$first_peak" ] && first_peak="$peak"
  ok="$(awk -v p="$peak" 'BEGIN { print (p < 64) ? "ja" : "nein" }')"
  line+="$(printf " %30s" "$peak $ok")"
done
echo "$line"
echo "Spitze MB: Verhältnis der größten zur kleinsten Größe $(ratio "$peak" "$first_peak") (flach: nahe 1)."
# Not a goal: the first copy against cp -a whose data are on disk at the end as well.
line="$(pad "Zum Vergleich: Erstkopie /kx zu cp -a mit sync" 44)"
for n in "${SIZES[@]}"; do line+="$(printf " %30s" "$(paired "$n.first.karveno-copy" "$n.first.cp-sync")")"; done
echo "$line"
# Nor these: on two CPUs, the durable copier against cp -a (what the rule costs there) and
# karveno against the durable copier.
line="$(pad "Zum Vergleich: 2 CPUs, durable-copy zu cp -a" 44)"
for n in "${SIZES[@]}"; do line+="$(printf " %30s" "$(paired "$n.first2.durable-2cpu" "$n.first2.cp-2cpu")")"; done
echo "$line"
line="$(pad "Zum Vergleich: 2 CPUs, /kx zu durable-copy" 44)"
for n in "${SIZES[@]}"; do line+="$(printf " %30s" "$(paired "$n.first2.karveno-copy-2cpu" "$n.first2.durable-2cpu")")"; done
echo "$line"
