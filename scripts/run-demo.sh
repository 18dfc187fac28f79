#!/usr/bin/env bash
# Runs the demo game headless for a few hundred frames (the README's run command).
# Extra arguments go to the player, e.g. --window to open a window instead.
set -euo pipefail
BUILD=${1:?usage: run-demo.sh <build-dir> [player options]}
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PERSISTENT=${BC_PERSISTENT:-$ROOT/build/demo-persistent}
exec "$BUILD/apps/bramblecrest/bramblecrest" --headless --frames 300 \
  --data "$ROOT/demo" --persistent "$PERSISTENT" "$@"
