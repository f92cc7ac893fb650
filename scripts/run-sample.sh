#!/usr/bin/env bash
# Installs what is missing, builds the program, makes a small sample tree in a temp
# folder and runs the main job of samples/sample.kvc on it without a window: a mirror
# of the source into the target that keeps an archive copy of every file it replaces
# or deletes. Prints where the protocol and the copied tree are.
#
# KV_BUILD_DIR chooses the build folder (default ./build); KV_SAMPLE_DIR the sample
# folder (default a new temp folder, left in place for a look). KV_PROGRAM runs that
# program (an installed one) instead of building one, with the sample job beside this
# script (share/doc/karveno/examples/ of an install) or KV_SAMPLE_JOB. The copy that is
# installed there runs the program of its own install unless KV_PROGRAM says otherwise;
# only what the sample needs is built (the program and its modules, no tests).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
# Set by the install rules in the installed copy: the program, relative to this folder.
INSTALLED_PROGRAM=""
if [ -z "${KV_PROGRAM:-}" ] && [ -n "$INSTALLED_PROGRAM" ]; then
  KV_PROGRAM="$HERE/$INSTALLED_PROGRAM"
fi
if [ -n "${KV_PROGRAM:-}" ]; then
  KARVENO="$KV_PROGRAM"
  SAMPLE_JOB="${KV_SAMPLE_JOB:-$HERE/sample.kvc}"
else
  cd "$HERE/.."
  ROOT="$PWD"
  ./scripts/setup.sh
  KV_TARGETS="${KV_TARGETS:-karveno}" ./scripts/build.sh
  BUILD_DIR="${KV_BUILD_DIR:-build}"
  KARVENO="$ROOT/$BUILD_DIR/app/karveno"
  [[ "$BUILD_DIR" = /* ]] && KARVENO="$BUILD_DIR/app/karveno"
  SAMPLE_JOB="${KV_SAMPLE_JOB:-$ROOT/samples/sample.kvc}"
fi

WORK="${KV_SAMPLE_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/karveno-sample.XXXXXX")}"
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"
SRC="$WORK/Quelle"
DST="$WORK/Ziel"
ARC="$WORK/Archiv"
LOG="$WORK/Protokoll"
mkdir -p "$SRC/Briefe" "$SRC/Bilder/2024" "$DST/Briefe" "$LOG"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$WORK/.xdg}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# The source tree; the target already holds an older letter and a file the source no
# longer has, so the run replaces one file and deletes one, each after its archive copy.
printf 'Sehr geehrte Damen und Herren,\nanbei die Unterlagen.\n' >"$SRC/Briefe/Anfrage.txt"
printf 'Erste Fassung\n' >"$DST/Briefe/Anfrage.txt"
touch -d '2024-01-02 10:00' "$DST/Briefe/Anfrage.txt"
printf 'Entwurf, längst erledigt\n' >"$DST/Briefe/Alt.txt"
printf 'Einkauf: Brot, Milch\n' >"$SRC/Notizen.txt"
head -c 300000 /dev/urandom >"$SRC/Bilder/2024/Urlaub.jpg"
head -c 20000000 /dev/urandom >"$SRC/Bilder/Film.mp4"

# The job file: the sample with this run's folders.
JOB="$WORK/Beispiel.kvc"
sed -e "s|@QUELLE@|$SRC|" -e "s|@ZIEL@|$DST|" -e "s|@ARCHIV@|$ARC|" -e "s|@PROTOKOLL@|$LOG|" \
  "$SAMPLE_JOB" >"$JOB"

echo "Auftragsdatei: $JOB"
# /run runs every checked job of the file and ends the program afterwards.
"$KARVENO" "$JOB" /run
status=$?

echo
echo "Quelle:    $SRC"
echo "Ziel:      $DST"
(cd "$DST" && find . -type f | sort | sed 's|^\./|  |')
echo "Archiv:    $ARC"
if [ -d "$ARC" ]; then (cd "$ARC" && find . -type f | sort | sed 's|^\./|  |'); fi
echo "Protokoll: $LOG"
find "$LOG" -type f | sort | sed "s|^$LOG/|  |"
full="$(find "$LOG" -type f -name '*_V.LOG' | sort | tail -1)"
if [ -n "$full" ]; then
  echo
  echo "Dateizeilen des Protokolls ($full):"
  iconv -f WINDOWS-1252 -t UTF-8 "$full" 2>/dev/null | grep -aE $'^(C|M|A|V|Z|D)[+<>=-]\t' | sed 's/^/  /' || true
fi
exit "$status"
