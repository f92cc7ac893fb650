#!/usr/bin/env bash
# Times a mass mailing: "karveno JOBFILE /mailing /stop" sends one personalised letter
# per line of an address file to a local SMTP server (scripts/smtp-test-server.py on
# free ports of 127.0.0.1) and prints the time per mail.
#
#   bench/mail.sh [lines]            (default 1000)
#
# Environment: KARVENO (the program; default build/app/karveno, built when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
LINES="${1:-1000}"
KARVENO="${KARVENO:-build/app/karveno}"
if [ ! -x "$KARVENO" ]; then ./scripts/build.sh; fi
KARVENO="$(cd "$(dirname "$KARVENO")" && pwd)/$(basename "$KARVENO")"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/karveno-mailbench.XXXXXX")"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then exec 3>&-; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$WORK/xdg" HOME="$WORK" XDG_DATA_HOME="$WORK/data" TMPDIR="$WORK"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

# The server ends when its stdin (fd 3 here) closes.
exec 3> >(/usr/bin/python3 "$ROOT/scripts/smtp-test-server.py" "$WORK/smtp" >"$WORK/smtp.log" 2>&1)
SERVER_PID=$!
for _ in $(seq 1 100); do [ -f "$WORK/smtp/ready" ] && break; sleep 0.1; done
[ -f "$WORK/smtp/ready" ] || { echo "SMTP-Testserver nicht gestartet:" >&2; cat "$WORK/smtp.log" >&2; exit 1; }
PORT="$(sed -n 's/^plain=//p' "$WORK/smtp/ready")"

for i in $(seq 1 "$LINES"); do
  printf 'bench-%d@example.org,Vorname%d,Name%d,%s\r\n' "$i" "$i" "$i" "$([ $((i % 2)) = 1 ] && echo Herr || echo Frau)"
done >"$WORK/adressen.txt"
sed -e "s|@QUELLE@|$WORK|" -e "s|@ZIEL@|$WORK/ziel|" -e "s|@ARCHIV@|$WORK/archiv|" -e "s|@PROTOKOLL@|$WORK/log|" \
    -e "s|^XMSI_Text=.*|XMSI_Text=127.0.0.1|" -e "s|^XMSP_Text=.*|XMSP_Text=$PORT|" \
    -e "s|^XMVA_Text=.*|XMVA_Text=newsletter@example.org|" -e "s|^XPRN_Text=.*|XPRN_Text=$WORK/adressen.txt|" \
    -e "s|^LogBetreff_Text=.*|LogBetreff_Text=Nachricht für ::vorname::|" \
    "$ROOT/samples/sample.kvc" >"$WORK/mailing.kvc"
printf '\r\n[common.AuftragInfo_Lines]\r\nCount=2\r\nItem0=::briefanrede::\r\nItem1=Ihre Nachricht\r\n' >>"$WORK/mailing.kvc"

start=$(date +%s.%N)
# The program reads the environment variable "karveno" as extra switches; the path in
# KARVENO must not become switches of the run.
env -u KARVENO "$KARVENO" "$WORK/mailing.kvc" /mailing /stop
end=$(date +%s.%N)
sent=$(find "$WORK/smtp" -name '*.eml' | wc -l)
awk -v s="$start" -v e="$end" -v n="$LINES" -v got="$sent" 'BEGIN {
  printf "Mailing: %d Zeilen, %d Mails angekommen, %.2f s, %.2f ms je Mail\n", n, got, e - s, (e - s) * 1000 / n }'
[ "$sent" -eq "$LINES" ]
