# Shared by the bench scripts (source it from bench/..): the program, a private headless
# home for its runs, one measured run, the median, the import file of the data benches.

# The program (KARVENO, default build/app/karveno, built when missing) as an absolute path.
bench_program() {
  KARVENO="${KARVENO:-build/app/karveno}"
  if [ ! -x "$KARVENO" ]; then ./scripts/build.sh; fi
  KARVENO="$(cd "$(dirname "$KARVENO")" && pwd)/$(basename "$KARVENO")"
}

# bench_home <folder>: a home, runtime folder and working folder of the runs' own.
bench_home() {
  BENCH_HOME="$1/home"
  BENCH_CWD="$1/cwd"
  mkdir -p "$BENCH_HOME/.config" "$BENCH_HOME/.local/share" "$BENCH_HOME/.local/state" "$BENCH_HOME/tmp" \
    "$BENCH_HOME/run" "$BENCH_CWD"
  chmod 700 "$BENCH_HOME/run"
}

# bench_run <arguments>: one run of the program in that home, without a display; prints
# "wall cpu status" (seconds, and the CPU of user and system together).
bench_run() {
  (cd "$BENCH_CWD" && /usr/bin/python3 - "$KARVENO" "$BENCH_HOME" "$@" <<'PY'
import os, resource, subprocess, sys, time
b, p, args = sys.argv[1], sys.argv[2], sys.argv[3:]
e = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
e.update(QT_QPA_PLATFORM="offscreen", HOME=p, XDG_DATA_HOME=p + "/.local/share", XDG_CONFIG_HOME=p + "/.config",
         XDG_STATE_HOME=p + "/.local/state", TMPDIR=p + "/tmp", XDG_RUNTIME_DIR=p + "/run")
t = time.time()
r = subprocess.run([b] + args, env=e, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
w = time.time() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{w:.3f} {u.ru_utime + u.ru_stime:.3f} {r.returncode}")
PY
  )
}

# The median of the numbers given.
bench_median() {
  printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_import_csv <file> <rows>: the import file of the data benches, ";" between five
# fields (a number, a text, a decimal with a comma, a date, a text): about 62 bytes a row.
bench_import_csv() {
  awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++)
    printf "%d;Artikel Nummer %d;%d,25;%02d.01.2020;Lager Nord %d\n", i, i, (i * 3) % 100000, 1 + i % 28, i % 7 }' >"$1"
}

# bench_build <targets>: configures the build folder (KV_BUILD_DIR, default build) with the
# benches and builds the targets; BENCH_BIN is the absolute folder of the bench programs.
bench_build() {
  local build="${KV_BUILD_DIR:-build}"
  cmake -S . -B "$build" -DKV_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "${KV_JOBS:-3}" --target "$@" >/dev/null
  # shellcheck disable=SC2034  # read by the scripts that source this file
  BENCH_BIN="$(cd "$build/bench" && pwd)"
}
