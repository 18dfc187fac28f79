#!/usr/bin/env bash
# Runs every benchmark program of a build and collects their figures.
# Each program prints lines "BENCH <name> ratio=<measured/limit> target=<target>";
# they are echoed and written as a table to docs/performance.md.
set -euo pipefail
BUILD=${1:?usage: run-benchmarks.sh <build-dir>}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/docs/performance.md"
lines=()
while IFS= read -r exe; do
  echo "== $(basename "$exe")" >&2
  while IFS= read -r line; do
    case "$line" in
      BENCH\ *) echo "$line"; lines+=("$line") ;;
    esac
  done < <("$exe" --benchmark_min_time=0.2 --benchmark_color=false 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' || true)
done < <(find "$BUILD/bench" -type f -name 'bench_*' -perm -u+x | sort)

{
  echo "# Performance"
  echo
  echo "Written by \`./dev bench\` on $(date -u +%Y-%m-%d): $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'),"
  echo "$(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo) memory, $(uname -sr)."
  echo
  echo "Each figure is a ratio of the measured value to a limit measured in the same run"
  echo "(see each benchmark's source for what the limit is); the target says which side is good."
  echo
  echo "| figure | ratio | target |"
  echo "|---|---|---|"
  for l in "${lines[@]}"; do
    name=$(echo "$l" | awk '{print $2}')
    ratio=$(echo "$l" | sed -n 's/.*ratio=\([^ ]*\).*/\1/p')
    target=$(echo "$l" | sed -n 's/.*target=\([^ ]*\).*/\1/p')
    echo "| $name | $ratio | $target |"
  done
} > "$OUT"
echo "wrote $OUT" >&2
