#!/usr/bin/env bash
# Runs every fuzz target of a build folder for the given number of seconds each.
set -euo pipefail
builddir=${1:?usage: run-fuzzers.sh <builddir> <seconds>}
seconds=${2:?usage: run-fuzzers.sh <builddir> <seconds>}
status=0
while IFS= read -r target; do
  echo "== $(basename "$target") for ${seconds}s"
  corpus="$builddir/fuzz-corpus/$(basename "$target")"
  mkdir -p "$corpus"
  "$target" -max_total_time="$seconds" "$corpus" || status=1
done < <(find "$builddir" -name 'fuzz_*' -type f -executable | sort)
exit $status
