#!/usr/bin/env bash
# Runs every fuzz target of a -DBC_FUZZ=ON build for the given seconds each.
# Usage: scripts/run-fuzzers.sh <builddir> <seconds>
set -euo pipefail
build=${1:?build dir}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
while IFS= read -r target; do
  name=$(basename "$target")
  # Seeds live in fuzz/<suite>/corpus/<target name>/ when a target has any.
  seeds=$(find "$root/fuzz" -type d -path "*/corpus/$name" | head -1)
  work=$(mktemp -d)
  echo "== $name ($seconds s)"
  if ! "$target" -max_total_time="$seconds" -max_len=8192 "$work" ${seeds:+"$seeds"} 2>"$work/log"; then
    tail -40 "$work/log"
    status=1
  fi
  tail -2 "$work/log"
  rm -rf "$work"
done < <(find "$build" -name 'fuzz_*' -type f -executable)
exit $status
