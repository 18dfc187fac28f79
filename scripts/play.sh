#!/usr/bin/env bash
# Runs a game from its content source folder, for its script author:
# packs the folder with bcpack (the non-script assets), starts bcserver on a
# free loopback port with the game's rules, and opens the player with the
# folder's scripts live: a saved Lua file is reloaded into the running game.
#
#   play.sh <build-dir> <content-folder> [--rules FILE] [player options]
#
# Rules: --rules FILE, else <content-folder>/../server/rules.json when it
# exists, else bcserver's built-in answers. Player options follow, e.g.
# --headless --frames 300. Everything it writes goes below
# <build-dir>/play/<folder name>/ (or $BC_PLAY_WORK).
set -euo pipefail
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0; fi
BUILD=${1:?usage: play.sh <build-dir> <content-folder> [--rules FILE] [player options]}
SOURCE=${2:?usage: play.sh <build-dir> <content-folder> [--rules FILE] [player options]}
shift 2
BUILD=$(cd "$BUILD" && pwd)
[ -d "$SOURCE" ] || { echo "play: $SOURCE is not a folder" >&2; exit 2; }
SOURCE=$(cd "$SOURCE" && pwd)
RULES="$SOURCE/../server/rules.json"
if [ "${1:-}" = --rules ]; then
  RULES=${2:?play: --rules needs a file}
  shift 2
  [ -f "$RULES" ] || { echo "play: no rules file $RULES" >&2; exit 2; }
fi
WORK=${BC_PLAY_WORK:-$BUILD/play/$(basename "$SOURCE")}
mkdir -p "$WORK"

"$BUILD/apps/bcpack/bcpack" --source "$SOURCE" --out "$WORK/content"

SERVER_ARGS=()
RULES_NOTE=" (bcserver's built-in answers only)"
if [ -f "$RULES" ]; then
  SERVER_ARGS+=(--rules "$RULES")
  RULES_NOTE=" (rules $RULES)"
fi
SERVER_LOG="$WORK/bcserver.log"
# shellcheck source=bcserver-lib.sh
. "$(dirname "$0")/bcserver-lib.sh"
start_bcserver "$BUILD/apps/bcserver/bcserver" "$SERVER_LOG" "${SERVER_ARGS[@]}"
PORT=$BCSERVER_PORT
echo "play: bcserver on 127.0.0.1:$PORT$RULES_NOTE; log in $SERVER_LOG"

"$BUILD/apps/bramblecrest/bramblecrest" --window --source "$SOURCE" --data "$(dirname "$SOURCE")" \
  --streaming "$WORK/content/packaged" --persistent "$WORK/persistent" --server "127.0.0.1:$PORT" "$@"
