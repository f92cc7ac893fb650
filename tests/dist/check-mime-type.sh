#!/usr/bin/env bash
# The file type of job files as a desktop sees it (shared-mime-info through GIO, in a
# scratch data folder): a ".kvc" file is application/x-karveno-job by its name, a job
# file of another name by its first section, other INI files are not; the menu entry
# opens the type and hands the program the file.
set -euo pipefail
xml="${1:?the mime type file}"
desktop="${2:?the menu entry}"
fail() { echo "check-mime-type: $*" >&2; exit 1; }
root="$(mktemp -d "${TMPDIR:-/tmp}/karveno-mime.XXXXXX")"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/share/mime/packages" "$root/share/applications" "$root/home" "$root/files" "$root/bin"
# The entry's TryExec hides it unless the program is on PATH.
printf '#!/bin/sh\nexit 0\n' >"$root/bin/karveno" && chmod +x "$root/bin/karveno"
export PATH="$root/bin:$PATH"
cp "$xml" "$root/share/mime/packages/karveno.xml"
cp "$desktop" "$root/share/applications/karveno.desktop"
export XDG_DATA_DIRS="$root/share:/usr/share" XDG_DATA_HOME="$root/home" XDG_CONFIG_HOME="$root/home"
export GIO_USE_VFS=local GIO_USE_VOLUME_MONITOR=unix
update-mime-database "$root/share/mime" || fail "update-mime-database refuses $xml"
update-desktop-database "$root/share/applications" || fail "update-desktop-database refuses $desktop"

printf '[JobList]\r\n0Beispiel=1\r\n\r\n[job0]\r\nFormVersion=0\r\n' >"$root/files/auftrag.kvc"
cp "$root/files/auftrag.kvc" "$root/files/auftrag-ohne-endung"
printf '\xef\xbb\xbf[JobList]\r\n0Beispiel=1\r\n' >"$root/files/auftrag-utf8"
printf '[Settings]\r\nName=x\r\n' >"$root/files/andere.ini"
printf '[Settings]\r\nName=x\r\n' >"$root/files/andere-ohne-endung"
type_of() { gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/^ *standard::content-type: //p'; }
for row in "auftrag.kvc yes" "auftrag-ohne-endung yes" "auftrag-utf8 yes" "andere.ini no" \
           "andere-ohne-endung no"; do
  set -- $row
  got="$(type_of "$root/files/$1")"
  if [ "$2" = yes ]; then
    [ "$got" = application/x-karveno-job ] || fail "$1 is '$got', not application/x-karveno-job"
  else
    [ "$got" != application/x-karveno-job ] || fail "$1 is taken for a job file"
  fi
done
grep -qx 'MimeType=application/x-karveno-job;' "$desktop" || fail "the menu entry names no MimeType"
grep -qE '^Exec=karveno %f$' "$desktop" || fail "the menu entry does not hand over the file"
apps="$(gio mime application/x-karveno-job 2>/dev/null)"
grep -q '^Default application for .*: karveno.desktop$' <<<"$apps" || fail "a job file does not open with karveno: $apps"
echo "check-mime-type: job files are application/x-karveno-job and open with karveno.desktop"
