#!/usr/bin/env bash
# Builds the optimised program (without the tests, with the hardening flags) into
# build-package, makes the Debian package with CPack, checks it with lintian (no error
# and no warning that the package's overrides do not explain) and every ELF file in it
# with hardening-check, unpacks it into a scratch root and runs the installed example
# with the unpacked program, without a window: it must end with status 0 and leave the
# target equal to the source. Checks that the manual is in it and reads as a PDF.
# Prints the package's name and dependencies.
# Usage: scripts/check-package.sh [--build-only]   (--build-only: the build, no package
# and no check, for CI to build it while other stages run)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KV_PACKAGE_DIR:-build-package}"
# Its units in the groups the sanitizer tree compiles and tests them in (CMakeLists.txt):
# less than half the CPU time of one unit at a time. KV_UNITY_FLAG=-DKV_UNITY=OFF (or the
# plain build) still compiles each unit alone.
KV_BUILD_DIR="$BUILD_DIR" KV_BUILD_TYPE=Release ./scripts/build.sh -DKV_BUILD_TESTS=OFF "${KV_UNITY_FLAG:--DKV_UNITY=ON}"
[ "${1:-}" = "--build-only" ] && exit 0
rm -f "$BUILD_DIR"/karveno_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >cpack.log) || { cat "$BUILD_DIR/cpack.log" >&2; exit 1; }
deb="$(ls "$BUILD_DIR"/karveno_*.deb)"
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends Suggests

# lintian: the overrides installed with the package say why each remaining tag is right.
lintian --fail-on error,warning --display-info "$deb" >"$BUILD_DIR/lintian.log" 2>&1 || {
  cat "$BUILD_DIR/lintian.log" >&2
  echo "check-package: lintian finds errors or warnings in $deb" >&2
  exit 1
}
echo "package: lintian passes"

root="$(mktemp -d "${TMPDIR:-/tmp}/karveno-package.XXXXXX")"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
# Every ELF file: stack protector, fortified calls, RELRO with BIND_NOW, PIE.
elves=0
while IFS= read -r -d '' f; do
  file -b "$f" | grep -q '^ELF' || continue
  elves=$((elves + 1))
  # Control-flow protection is not among Debian 12's build flags (nor among the flags the
  # package is built with): the check stays for stack protector, fortify, RELRO, BIND_NOW
  # and PIE.
  if ! hardening-check --nocfprotection "$f" >"$BUILD_DIR/hardening.log" 2>&1; then
    # A part whose every fortifiable call has a size known only at run time has nothing
    # for _FORTIFY_SOURCE to protect (hardening-check's "only unprotected functions"):
    # it was built with the flag like the rest, so every other check must still pass.
    if grep -q "Fortify Source functions: no, only unprotected functions found" "$BUILD_DIR/hardening.log" &&
      hardening-check --nocfprotection --nofortify "$f" >"$BUILD_DIR/hardening.log" 2>&1; then
      echo "package: ${f#"$root"} has no call that _FORTIFY_SOURCE can protect"
    else
      cat "$BUILD_DIR/hardening.log" >&2
      echo "check-package: ${f#"$root"} is not hardened" >&2
      exit 1
    fi
  fi
done < <(find "$root" -type f -print0)
[ "$elves" -gt 0 ] || { echo "check-package: no ELF file in the package" >&2; exit 1; }
echo "package: hardening-check passes on every ELF file"
# The overrides are installed only into a package's staging folder: they must be here.
[ -f "$root/usr/share/lintian/overrides/karveno" ] || { echo "check-package: no lintian overrides in the package" >&2; exit 1; }
[ -x "$root/usr/bin/karveno" ] || { echo "check-package: no usr/bin/karveno in the package" >&2; exit 1; }
for part in karveno-window.so karveno-data.so karveno-net.so karveno-crypto.so libkvsepa.so; do
  [ -f "$root/usr/lib/karveno/$part" ] || { echo "check-package: no usr/lib/karveno/$part in the package" >&2; exit 1; }
done
manual="$root/usr/share/doc/karveno/karveno.pdf"
pdfinfo "$manual" >/dev/null || { echo "check-package: no readable manual $manual in the package" >&2; exit 1; }
sample="$root/sample"
# The example finds the program of its own install.
( unset DISPLAY WAYLAND_DISPLAY KV_PROGRAM
  KV_SAMPLE_DIR="$sample" "$root/usr/share/doc/karveno/examples/run-sample.sh" >"$root/sample.log" 2>&1 ) || {
  status=$?
  cat "$root/sample.log" >&2
  echo "check-package: the sample job ended with status $status" >&2
  exit 1
}
diff -r "$sample/Quelle" "$sample/Ziel" || { echo "check-package: the target differs from the source" >&2; exit 1; }
echo "package: the unpacked program ran the sample job; the target equals the source"
