#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build for a bounded time each.
set -euo pipefail
BUILD=${1:?usage: run-fuzzers.sh <build-dir> [seconds]}
SECONDS_EACH=${2:-60}
status=0
while IFS= read -r exe; do
  name=$(basename "$exe")
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${SECONDS_EACH}s"
  if ! "$exe" -max_total_time="$SECONDS_EACH" -print_final_stats=1 "$corpus" 2>"$BUILD/$name.log"; then
    echo "$name found a fault; see $BUILD/$name.log" >&2
    status=1
  fi
done < <(find "$BUILD" -type f -name 'fuzz_*' -perm -u+x | sort)
exit $status
