#!/usr/bin/env bash
# Runs every fuzz_* executable below the build folder for the given seconds each.
set -euo pipefail
builddir=${1:?usage: run-fuzzers.sh <builddir> <seconds>}
seconds=${2:?usage: run-fuzzers.sh <builddir> <seconds>}
status=0
while IFS= read -r fuzzer; do
  echo "== $fuzzer"
  corpus="$builddir/fuzz-corpus/$(basename "$fuzzer")"
  mkdir -p "$corpus"
  "$fuzzer" -max_total_time="$seconds" "$corpus" || status=1
done < <(find "$builddir" -name 'fuzz_*' -type f -executable | sort)
exit $status
