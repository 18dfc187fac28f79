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

SERVER_LOG="$BUILD/demo-bcserver.log"
"$BUILD/apps/bcserver/bcserver" --port 0 --rules "$ROOT/demo/server/rules.json" >"$SERVER_LOG" 2>&1 &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true' EXIT
PORT=""
for _ in $(seq 1 100); do
  PORT=$(sed -n 's/^bcserver listening on \([0-9]*\).*/\1/p' "$SERVER_LOG" | head -n1)
  [ -n "$PORT" ] && break
  sleep 0.05
done
[ -n "$PORT" ] || { echo "run-demo: bcserver did not start; see $SERVER_LOG" >&2; exit 1; }

"$BUILD/apps/bramblecrest/bramblecrest" --headless --frames 300 \
  --data "$ROOT/demo" --streaming "$CONTENT/packaged" --content-url "file://$CONTENT/" \
  --persistent "$PERSISTENT" --server "127.0.0.1:$PORT" "$@"
