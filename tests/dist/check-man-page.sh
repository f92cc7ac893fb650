#!/usr/bin/env bash
# The man page made from the usage text: groff (with every warning) and man render it
# without a message, and it has the sections a reader looks for, the exit statuses
# and the switches of the usage text among them; its NAME line reads as plain UTF-8 for
# whatis (lexgrog); it carries a date; its FILES section names every path the install
# rules list (the second argument); the compressed page is the same page.
set -euo pipefail
page="${1:?the man page}"
listing="${2:?the installed files of the man page}"
fail() { echo "check-man-page: $*" >&2; exit 1; }
[ -s "$page" ] || fail "no page at $page"
out="$(groff -k -man -ww -Tutf8 -z "$page" 2>&1)" || fail "groff failed: $out"
[ -z "$out" ] || fail "groff warns: $out"
text="$(MANWIDTH=200 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>"$page.err")" || fail "man failed: $(cat "$page.err")"
[ ! -s "$page.err" ] || fail "man warns: $(cat "$page.err")"
rm -f "$page.err"
for section in NAME ÜBERSICHT BESCHREIBUNG OPTIONEN BEISPIELE EXIT-STATUS DATEIEN UMGEBUNG; do
  grep -q "^$section\$" <<<"$text" || fail "no section $section"
done
for word in /run /time /halt /INI=DATEI --version XDG_DATA_HOME QT_QPA_PLATFORM lib/karveno; do
  grep -qF -- "$word" <<<"$text" || fail "nothing on $word"
done
# The exit-status table: every status from 0 to 7.
for status in 0 1 2 3 4 5 6 7; do
  sed -n '/^EXIT-STATUS$/,/^DATEIEN$/p' <<<"$text" | grep -qE "^ +$status( |$)" || fail "no exit status $status"
done
# whatis reads the NAME line as written.
name="$(LC_ALL=C.UTF-8 lexgrog "$page")" || fail "lexgrog cannot read the NAME line"
grep -qF 'karveno - Kopier- und Synchronisationsaufträge aus einer Auftragsdatei' <<<"$name" || fail "lexgrog reads: $name"
# The date of the build in the last line.
tail -n 1 <<<"$text" | grep -qE '[0-9]{4}-[0-9]{2}-[0-9]{2}' || fail "no date: $(tail -n 1 <<<"$text")"
# Every installed path, and every part by its file name.
while IFS=$'\t' read -r path _; do
  [ -n "$path" ] || continue
  files="$(sed -n '/^DATEIEN$/,/^UMGEBUNG$/p' <<<"$text")"
  grep -qF -- "$path" <<<"$files" || fail "FILES does not name $path"
done <"$listing"
for part in karveno-window.so karveno-data.so karveno-net.so karveno-crypto.so libkvsepa.so; do
  sed -n '/^DATEIEN$/,/^UMGEBUNG$/p' <<<"$text" | grep -qF "$part" || fail "FILES does not name $part"
done
cmp -s <(gzip -dc "$page.gz") "$page" || fail "$page.gz is not the page"
