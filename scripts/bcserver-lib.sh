# Sourced by the run scripts: start_bcserver BCSERVER LOG [args...] starts
# bcserver on a free loopback port, stops it when the script exits, and sets
# BCSERVER_PORT once it listens (the script fails when it does not start).
start_bcserver() {
  local program=$1 log=$2
  shift 2
  "$program" --port 0 "$@" >"$log" 2>&1 &
  BCSERVER_PID=$!
  trap 'kill $BCSERVER_PID 2>/dev/null || true' EXIT
  BCSERVER_PORT=""
  for _ in $(seq 1 100); do
    BCSERVER_PORT=$(sed -n 's/^bcserver listening on \([0-9]*\).*/\1/p' "$log" | head -n1)
    [ -n "$BCSERVER_PORT" ] && return 0
    kill -0 $BCSERVER_PID 2>/dev/null || break
    sleep 0.05
  done
  echo "bcserver did not start:" >&2
  cat "$log" >&2
  exit 1
}
