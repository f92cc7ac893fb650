#!/usr/bin/env bash
# Builds and signs an update package of KARVENO.
#
#   make_update_package.sh key KEYFILE
#       makes a new EC P-256 signing key (PEM, mode 0600) and prints the line for the
#       program's CFG file: "UpdatePublicKey=<base64 of the public key>".
#   make_update_package.sh package PROGRAM KEYFILE OUT
#       packs PROGRAM into the self-installing package OUT and writes its detached
#       signature OUT.sig (SHA-256, the key's kind). Publish both under the update
#       address: OUT at the address, OUT.sig at the address + ".sig".
#
# The package is a shell script with a tar payload. Run as "OUT /S /D=<program folder>"
# it replaces each packed file in that folder through a temporary file and a rename,
# so a failed install leaves the old program in place.
set -euo pipefail

usage() { sed -n '2,13p' "$0" >&2; exit 2; }

case "${1:-}" in
  key)
    [ $# -eq 2 ] || usage
    umask 077
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$2" 2>/dev/null
    echo "UpdatePublicKey=$(openssl pkey -in "$2" -pubout -outform DER | base64 -w0)"
    ;;
  package)
    [ $# -eq 4 ] || usage
    program=$2 key=$3 out=$4
    [ -f "$program" ] || { echo "kein Programm: $program" >&2; exit 1; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    install -m 0755 "$program" "$work/$(basename "$program")"
    tar -C "$work" -czf "$work/payload.tgz" "$(basename "$program")"
    cat > "$work/package" <<'HEADER'
#!/bin/sh
# KARVENO update package. "/S /D=<folder>": installs silently into the folder.
set -eu
silent=0
dir=
for a in "$@"; do
  case "$a" in
    /S) silent=1 ;;
    /D=*) dir=${a#/D=} ;;
  esac
done
if [ "$silent" != 1 ] || [ -z "$dir" ] || [ ! -d "$dir" ]; then
  echo "Aufruf: $0 /S /D=<Programmordner>" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
line=$(awk '/^__KARVENO_PAYLOAD__$/ { print NR + 1; exit }' "$0")
tail -n +"$line" "$0" | tar -xzf - -C "$work"
for f in "$work"/*; do
  name=$(basename "$f")
  cp "$f" "$dir/.$name.update"
  chmod 0755 "$dir/.$name.update"
  mv -f "$dir/.$name.update" "$dir/$name"
done
exit 0
__KARVENO_PAYLOAD__
HEADER
    cat "$work/package" "$work/payload.tgz" > "$out"
    chmod 0755 "$out"
    openssl dgst -sha256 -sign "$key" -out "$out.sig" "$out"
    ;;
  *) usage ;;
esac
