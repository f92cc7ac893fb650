#!/usr/bin/env bash
# A copy of one chain of nested folders (a file at the bottom) into an empty target, for
# 300, 1,200 and 4,000 levels: KARVENO against cp -a and rsync -a. Each folder the copy
# makes takes its source folder's look, one step per level, so the CPU time grows with
# the depth, not with its square. Prints per depth the median wall and CPU seconds of
# each tool and how many levels reached the target, then the ratios: KARVENO's CPU time
# between the depths (linear: the depths' ratio) and against cp. Ends with status 1 when
# a depth ratio is more than twice linear.
#
# A path of more than 4,096 bytes is refused by KARVENO (as by rsync): with two-letter
# names the copy stops near 1,360 levels, and the folder below is reported as too long.
#
#   bench/deep-chain.sh [work folder]     (default: a new folder in $TMPDIR or /tmp)
#
# Environment: KARVENO (the program; default build/app/karveno, built when missing),
# BENCH_DEPTHS (default "300 1200 4000"), BENCH_REPEAT (rounds, default 3), KEEP=1 keeps
# the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
bench_program
read -r -a DEPTHS <<<"${BENCH_DEPTHS:-300 1200 4000}"
REPEAT="${BENCH_REPEAT:-3}"
WORK="${1:-$(mktemp -d "${TMPDIR:-/tmp}/karveno-chain.XXXXXX")}"
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"
cleanup() { if [ "${KEEP:-0}" != "1" ]; then rm -rf "$WORK"; fi; }
trap cleanup EXIT
bench_home "$WORK"
for tool in cp rsync; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (./scripts/setup.sh installs it)" >&2; exit 1; }
done

# chain <folder> <levels>: <folder>/src with the chain of folders "ab" and f.txt at its
# bottom, made one level below the other (no path is ever longer than a name).
chain() {
  rm -rf "$1"
  /usr/bin/python3 - "$1" "$2" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
fd = os.open(root, os.O_RDONLY)
os.mkdir("src", dir_fd=fd)
cur = os.open("src", os.O_RDONLY, dir_fd=fd)
os.close(fd)
for _ in range(n):
    os.mkdir("ab", dir_fd=cur)
    nxt = os.open("ab", os.O_RDONLY, dir_fd=cur)
    os.close(cur)
    cur = nxt
f = os.open("f.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=cur)
os.write(f, b"bottom\n")
os.close(f)
os.close(cur)
PY
}

# levels <folder>: how deep the chain below it goes (counted without long paths).
levels() {
  /usr/bin/python3 - "$1" <<'PY'
import os, sys
n, cur = 0, os.open(sys.argv[1], os.O_RDONLY)
while True:
    try:
        nxt = os.open("ab", os.O_RDONLY, dir_fd=cur)
    except OSError:
        break
    os.close(cur)
    cur, n = nxt, n + 1
print(n)
PY
}

# timed <command...>: one run in the bench home; prints "wall cpu status".
timed() {
  (cd "$BENCH_CWD" && /usr/bin/python3 - "$BENCH_HOME" "$@" <<'PY'
import os, resource, subprocess, sys, time
p, cmd = sys.argv[1], sys.argv[2:]
e = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
e.update(QT_QPA_PLATFORM="offscreen", HOME=p, XDG_DATA_HOME=p + "/.local/share", XDG_CONFIG_HOME=p + "/.config",
         XDG_STATE_HOME=p + "/.local/state", TMPDIR=p + "/tmp", XDG_RUNTIME_DIR=p + "/run")
t = time.time()
r = subprocess.run(cmd, env=e, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
w = time.time() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{w:.3f} {u.ru_utime + u.ru_stime:.3f} {r.returncode}")
PY
  )
}

# run <tool> <levels>: one copy of a fresh chain; prints "wall cpu status levels".
run() {
  local tool="$1" n="$2" d="$WORK/c$2" out
  chain "$d" "$n"
  case "$tool" in
    karveno) out=$(timed "$KARVENO" "$d/src" "$d/dst" /kx /run) ;;
    cp) out=$(timed cp -a "$d/src" "$d/dst") ;;
    rsync) out=$(timed rsync -a "$d/src/" "$d/dst/") ;;
  esac
  out="$out $(levels "$d/dst")"
  # Gone before the line goes out: the reader starts the next run on it.
  rm -rf "$d"
  echo "$out"
}

echo "Arbeitsordner: $WORK ($(df -T "$WORK" | awk 'NR==2 {print $2}'), $(nproc) CPUs, $(date -u '+%Y-%m-%d %H:%M UTC'))"
echo "Programm: $KARVENO"
echo "Last: $(cut -d' ' -f1-3 /proc/loadavg)"
TOOLS=(karveno cp rsync)
declare -A WALL CPU LEVELS STATUS
for ((r = 0; r < REPEAT; ++r)); do
  for n in "${DEPTHS[@]}"; do
    for tool in "${TOOLS[@]}"; do
      read -r wall cpu status reached < <(run "$tool" "$n")
      WALL[$tool.$n]="${WALL[$tool.$n]:-} $wall"
      CPU[$tool.$n]="${CPU[$tool.$n]:-} $cpu"
      LEVELS[$tool.$n]="$reached"
      STATUS[$tool.$n]="$status"
      echo "Runde $((r + 1)): $n Ebenen, $tool: $wall s ($cpu s CPU), Status $status, $reached Ebenen im Ziel"
    done
  done
done

declare -A MED
echo
printf "%-8s %-8s %10s %10s %8s %8s\n" Ebenen Programm "Wand s" "CPU s" Status "im Ziel"
for n in "${DEPTHS[@]}"; do
  for tool in "${TOOLS[@]}"; do
    # shellcheck disable=SC2086  # lists of numbers
    w=$(bench_median ${WALL[$tool.$n]}) c=$(bench_median ${CPU[$tool.$n]})
    MED[$tool.$n]="$c"
    printf "%-8s %-8s %10s %10s %8s %8s\n" "$n" "$tool" "$w" "$c" "${STATUS[$tool.$n]}" "${LEVELS[$tool.$n]}"
  done
done

echo
ok=1
for n in "${DEPTHS[@]}"; do
  echo "$n Ebenen: KARVENO/cp $(awk -v a="${MED[karveno.$n]}" -v b="${MED[cp.$n]}" 'BEGIN { printf "%.1f", a / (b > 0.01 ? b : 0.01) }') (CPU)"
done
prev=""
for n in "${DEPTHS[@]}"; do
  if [ -n "$prev" ]; then
    # The levels copied, not asked for: a chain cut off at the path limit is that deep.
    lp="${LEVELS[karveno.$prev]}" ln="${LEVELS[karveno.$n]}"
    read -r ratio linear < <(awk -v a="${MED[karveno.$n]}" -v b="${MED[karveno.$prev]}" -v x="$ln" -v y="$lp" \
      'BEGIN { printf "%.1f %.1f\n", a / (b > 0.05 ? b : 0.05), (y > 0 ? x / y : 1) }')
    echo "KARVENO $n/$prev Ebenen: CPU $ratio (linear: $linear bei $ln/$lp Ebenen im Ziel); Ziel: höchstens $(awk -v l="$linear" 'BEGIN { printf "%.1f", 2 * l }')"
    awk -v r="$ratio" -v l="$linear" 'BEGIN { exit !(r <= 2 * l || r <= 2) }' || ok=0
  fi
  prev="$n"
done
echo "Last: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$ok" = 1 ]
