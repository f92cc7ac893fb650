#!/usr/bin/env bash
# The README, the German manual and the man page (rendered from the program's usage text)
# tell the same about the features they share: each row below is one feature, the
# documents that describe it, and the words (paths, switches, the program's own German
# texts) each of them must carry. The last table lists statements that were true once
# and must not come back in any of them. Line breaks, backticks and quotation marks are
# not compared.
set -euo pipefail
readme="${1:?the README}"
manual="${2:?the manual (docs/handbuch.md)}"
page="${3:?the man page}"
fail() { echo "check-docs-agree: $*" >&2; exit 1; }
flat() { tr '\n' ' ' | sed -e 's/[`„“"]//g' -e 's/\\-/-/g' -e 's/  */ /g'; }
rendered="$(MANWIDTH=400 LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" 2>/dev/null)" || fail "man cannot render $page"
declare -A text=(
  [README]="$(flat <"$readme")"
  [Handbuch]="$(flat <"$manual")"
  [man]="$(flat <<<"$rendered")"
)

# feature | documents | words (";" between them)
rows=(
  "share logins mount through mount.cifs|README Handbuch man|mount.cifs;//server/freigabe/ordner;smb://server/freigabe/ordner"
  "the password goes through a pipe, never a file|README Handbuch|mount.cifs;PASSWD_FD;cred-XXXXXX"
  "where the logins mount their shares|README Handbuch|mount.cifs;~/.local/share/karveno/drives/.mnt/"
  "a drive letter is an xmap drive|README Handbuch man|xmap;X:\\"
  "why mount.cifs refused, in German|README Handbuch|Zugriff verweigert: Benutzername oder Kennwort stimmt nicht;ist nicht erreichbar: der Server server antwortet nicht;kennt die Freigabe //server/freigabe nicht;das System erlaubt das Einhängen nicht;/etc/fstab;mount.cifs ist nicht installiert (Paket cifs-utils)"
  "a share that is not mounted|README Handbuch|Freigabe oder Laufwerk ist nicht verbunden"
  "a halt ends a login|README Handbuch|SIGTERM;SIGINT;mount.cifs"
  "a one-part word in the target's place is a path|README Handbuch man|/sicherung;/kopien"
  "a preset unchecks the login switches|README Handbuch man|/JAQ;/JAQU=;/kx"
  "a job file that cannot be read or is a folder|README Handbuch|Die Auftragsdatei;kann nicht gelesen werden;ist ein Ordner"
  "a dry run's line says what it would do|README Handbuch|KARVENO: Probelauf, würde 3 kopieren, 1 löschen, 0 übersprungen, 0 Fehler;Programm-Einstellungen"
  "a job file that is a link into nothing or no regular file|README Handbuch|ist eine Verknüpfung ins Leere;ist keine gewöhnliche Datei"
  "passwords go in the environment variable|README Handbuch man|karveno=/JAQP=\$PASSWORT;***"
  "a comma is part of the value|README Handbuch man|/Z=/mnt/ziel,neu"
  "a drive folder with its trailing backslash|README Handbuch man|X:\\ordner\\"
  "a missing drive is reported|README Handbuch man|/run/media;/mnt;/etc/fstab"
)
for row in "${rows[@]}"; do
  IFS='|' read -r feature docs words <<<"$row"
  IFS=';' read -r -a list <<<"$words"
  for doc in $docs; do
    for w in "${list[@]}"; do
      grep -qF -- "$w" <<<"${text[$doc]}" || fail "$doc says nothing of \"$w\" ($feature)"
    done
  done
done

# Statements no document may make any more.
gone=(
  "meldet KARVENO sich nicht selbst an einer Freigabe an"
  "Netzanmeldungen macht das Programm nicht selbst"
  "no share to mount on the test machines"
  "credentials file"
  "Anmeldedatei"
  "Einhängen ist diesem Benutzer nicht erlaubt"
  "Passwort erscheint nie in einer Befehlszeile"
  "Switches are found by substring"
)
for doc in README Handbuch man; do
  for g in "${gone[@]}"; do
    ! grep -qF -- "$g" <<<"${text[$doc]}" || fail "$doc still says \"$g\""
  done
done
echo "check-docs-agree: the documents agree"
