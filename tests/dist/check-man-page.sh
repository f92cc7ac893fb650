#!/usr/bin/env bash
# The man page made from the usage text: groff (with every warning) and man render it
# without a message, and it has the sections a reader looks for, the exit statuses
# and the switches of the usage text among them.
set -euo pipefail
page="${1:?the man page}"
fail() { echo "check-man-page: $*" >&2; exit 1; }
[ -s "$page" ] || fail "no page at $page"
out="$(groff -man -ww -Tutf8 -z "$page" 2>&1)" || fail "groff failed: $out"
[ -z "$out" ] || fail "groff warns: $out"
text="$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>"$page.err")" || fail "man failed: $(cat "$page.err")"
[ ! -s "$page.err" ] || fail "man warns: $(cat "$page.err")"
rm -f "$page.err"
for section in NAME ÜBERSICHT BESCHREIBUNG OPTIONEN BEISPIELE EXIT-STATUS DATEIEN UMGEBUNG; do
  grep -q "^$section\$" <<<"$text" || fail "no section $section"
done
for word in /run /time /halt /INI=DATEI XDG_DATA_HOME QT_QPA_PLATFORM lib/karveno; do
  grep -qF -- "$word" <<<"$text" || fail "nothing on $word"
done
# The exit-status table: every status from 0 to 6.
for status in 0 1 2 3 4 5 6; do
  sed -n '/^EXIT-STATUS$/,/^DATEIEN$/p' <<<"$text" | grep -qE "^ +$status( |$)" || fail "no exit status $status"
done
