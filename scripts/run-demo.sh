#!/usr/bin/env bash
# Runs the demo game headless for a few hundred frames (the README's run command):
# builds the demo content with bcpack, starts bcserver with the demo's rules on a
# free loopback port, and boots the player against both.
# Extra arguments go to the player, e.g. --window to open a window instead.
set -euo pipefail
BUILD=${1:?usage: run-demo.sh <build-dir> [player options]}
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$BUILD" && pwd)
CONTENT="$BUILD/demo-content"
PERSISTENT=${BC_PERSISTENT:-$BUILD/demo-persistent}

"$BUILD/apps/bcpack/bcpack" --source "$ROOT/demo/content" --out "$CONTENT"

# shellcheck source=bcserver-lib.sh
. "$ROOT/scripts/bcserver-lib.sh"
start_bcserver "$BUILD/apps/bcserver/bcserver" "$BUILD/demo-bcserver.log" --rules "$ROOT/demo/server/rules.json"
PORT=$BCSERVER_PORT

"$BUILD/apps/bramblecrest/bramblecrest" --headless --frames 300 \
  --data "$ROOT/demo" --streaming "$CONTENT/packaged" --content-url "file://$CONTENT/" \
  --persistent "$PERSISTENT" --server "127.0.0.1:$PORT" "$@"
