#!/usr/bin/env bash
# Installs what is missing, builds the program and runs its main job on a sample job file.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/kv-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
WORK="${KV_SAMPLE_DIR:-$(mktemp -d /tmp/karveno-sample.XXXXXX)}"
echo "Beispiel-Ordner: $WORK"
./build/app/karveno
