#!/usr/bin/env bash
# Runs every fuzz_* executable under <builddir> for <seconds> each, with a
# corpus folder per target under <builddir>/fuzz-corpus. Fails on the first
# target that finds a crash.
set -euo pipefail
builddir=${1:?usage: run-fuzzers.sh <builddir> <seconds>}
seconds=${2:-60}
status=0
while IFS= read -r target; do
  name=$(basename "$target")
  corpus="$builddir/fuzz-corpus/$name"
  mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$builddir/fuzz-corpus/$name-" "$corpus"; then
    echo "fuzz: $name FAILED"
    status=1
  fi
done < <(find "$builddir" -name 'fuzz_*' -type f -executable | sort)
exit $status
