#!/usr/bin/env bash
# Runs every fuzz_* program of a build folder for a bounded time each.
#   scripts/run-fuzzers.sh <builddir> <seconds>
# Findings (crash-*, leak-*, timeout-*) are written to <builddir>/fuzz-findings/.
# Seeds kept in fuzz/*/corpus/<fuzzer name>/ are read as well (and never written).
set -euo pipefail
builddir=${1:?usage: run-fuzzers.sh <builddir> <seconds>}
seconds=${2:-60}
findings="$builddir/fuzz-findings"
mkdir -p "$findings"
status=0
while IFS= read -r fuzzer; do
  name=$(basename "$fuzzer")
  corpus="$builddir/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for dir in "$(dirname "$0")"/../fuzz/*/corpus/"$name"; do [ -d "$dir" ] && seeds+=("$dir"); done
  echo "== $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -artifact_prefix="$findings/$name-" -print_final_stats=1 "$corpus" "${seeds[@]}" \
      > "$findings/$name.log" 2>&1; then
    echo "!! $name found a failure; see $findings/$name.log"
    status=1
  fi
  grep -E "^stat::number_of_executed_units" "$findings/$name.log" || true
done < <(find "$builddir" -name 'fuzz_*' -type f -executable | sort)
exit $status
