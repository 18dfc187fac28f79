#!/usr/bin/env bash
# Runs every benchmark program of a build and collects their figures.
#
#   scripts/run-benchmarks.sh [--runs N] [--no-docs] <build-dir>
#
# Each program prints lines
#   BENCH <name> ratio=<measured/limit> target=<=x|>=x [limit=budget]
#   INFO <name> value=<v> <text>
# The script runs every program N times (default 2), prints each figure with
# its target and the spread between the runs, lists the figures that miss
# their target at the end, and writes the table to docs/performance.md.
# It exits non-zero when a program crashes or exits non-zero, prints no
# figure, or prints a figure without a direction or a value (a benchmark
# that did not run reports ratio 0). A miss alone is reported, not fatal.
set -uo pipefail
usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; }
RUNS=2
DOCS=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=${2:?}; shift 2 ;;
    --no-docs) DOCS=0; shift ;;
    -h|--help) usage; exit 0 ;;
    *) break ;;
  esac
done
BUILD=${1:-}
[ -n "$BUILD" ] || { usage >&2; exit 2; }
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/docs/performance.md"
RAW=$(mktemp)
trap 'rm -f "$RAW"' EXIT
errors=()

programs=$(find "$BUILD/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ -n "$programs" ] || { echo "no benchmark programs under $BUILD/bench" >&2; exit 1; }
for exe in $programs; do
  prog=$(basename "$exe")
  for run in $(seq 1 "$RUNS"); do
    echo "== $prog (run $run of $RUNS)" >&2
    out=$("$exe" --benchmark_min_time=0.2 --benchmark_color=false 2>/dev/null)
    status=$?
    lines=$(printf '%s\n' "$out" | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^(BENCH|INFO) ' || true)
    printf '%s\n' "$lines" | grep -E '^BENCH ' >&2 || true
    if [ $status -ne 0 ]; then
      errors+=("$prog exited with status $status (run $run)")
    fi
    if ! printf '%s\n' "$lines" | grep -q '^BENCH '; then
      errors+=("$prog printed no figure (run $run)")
    fi
    printf '%s\n' "$lines" | grep -E '^(BENCH|INFO) ' | sed "s/^/$prog $run /" >> "$RAW"
  done
done

# One row per figure: its ratios over the runs, their mean, the spread and
# whether the mean meets the target.
summary=$(awk -v runs="$RUNS" '
  $3 == "BENCH" {
    name = $4; ratio = ""; target = ""; budget = 0
    for (i = 5; i <= NF; i++) {
      if ($i ~ /^ratio=/) ratio = substr($i, 7)
      else if ($i ~ /^target=/) target = substr($i, 8)
      else if ($i == "limit=budget") budget = 1
    }
    if (!(name in seen)) { order[++n] = name; seen[name] = 1; prog[name] = $1 }
    tgt[name] = target; bud[name] = budget
    vals[name] = vals[name] " " ratio
    cnt[name]++
  }
  END {
    for (k = 1; k <= n; k++) {
      name = order[k]; t = tgt[name]
      m = split(vals[name], v, " "); sum = 0; lo = ""; hi = ""; bad = ""
      for (j = 1; j <= m; j++) {
        if (v[j] !~ /^[0-9.eE+-]+$/) { bad = "no value"; continue }
        x = v[j] + 0; sum += x
        if (lo == "" || x < lo) lo = x
        if (hi == "" || x > hi) hi = x
      }
      if (bad == "" && cnt[name] < runs) bad = "missing in a run"
      dir = substr(t, 1, 2); lim = substr(t, 3) + 0
      if (dir != "<=" && dir != ">=") bad = "target without direction"
      mean = m > 0 ? sum / m : 0
      if (bad == "" && mean == 0 && !(dir == "<=" && lim == 0)) bad = "did not run"
      spread = (lo != "" && lo > 0) ? (hi - lo) / lo * 100 : 0
      met = "yes"
      if (bad != "") met = "error: " bad
      else if (dir == "<=" && mean > lim) met = "no"
      else if (dir == ">=" && mean < lim) met = "no"
      printf "%s\t%s\t%.3f\t%s\t%.0f\t%s\t%d\n", prog[name], name, mean, t, spread, met, bud[name]
    }
  }' "$RAW")

echo >&2
echo "figures (mean of $RUNS runs, spread between runs):" >&2
misses=()
while IFS=$'\t' read -r prog name mean target spread met budget; do
  [ -n "$name" ] || continue
  echo "BENCH $name ratio=$mean target=$target spread=${spread}% met=$met"
  case "$met" in
    no) misses+=("$name ratio=$mean target=$target") ;;
    error:*) errors+=("$prog: $name: ${met#error: }") ;;
  esac
done <<< "$summary"

if [ "$DOCS" = 1 ]; then
  {
    echo "# Performance"
    echo
    echo "Written by \`./dev bench\` on $(date -u +%Y-%m-%d): $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'),"
    echo "$(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo) memory, $(uname -sr); load average $(cut -d' ' -f1-3 /proc/loadavg) when it ended."
    echo
    echo "Each figure is the mean over $RUNS runs of the ratio of the measured value to a limit"
    echo "measured in the same run (see each benchmark's source and the notes below for what the limit"
    echo "is); the target says which side is good. Spread is (highest - lowest) / lowest over the runs."
    echo "Figures marked *budget* compare against a fixed budget, not a measured limit."
    echo
    echo "| program | figure | ratio | target | spread | met |"
    echo "|---|---|---|---|---|---|"
    while IFS=$'\t' read -r prog name mean target spread met budget; do
      [ -n "$name" ] || continue
      mark=""; [ "$budget" = 1 ] && mark=" (*budget*)"
      echo "| $prog | $name$mark | $mean | $target | ${spread}% | $met |"
    done <<< "$summary"
    if grep -q ' INFO ' "$RAW"; then
      echo
      echo "Reference figures (no target):"
      echo
      awk '$3 == "INFO" && $2 == 1 { $1 = ""; $2 = ""; $3 = ""; sub(/^ +/, ""); print "- " $0 }' "$RAW"
    fi
    notes="$ROOT/docs/performance-notes.md"
    if [ -f "$notes" ]; then
      echo
      cat "$notes"
    fi
  } > "$OUT"
  echo "wrote $OUT" >&2
fi

echo >&2
if [ ${#misses[@]} -gt 0 ]; then
  echo "missed targets (${#misses[@]}):" >&2
  printf '  %s\n' "${misses[@]}" >&2
else
  echo "every figure meets its target" >&2
fi
if [ ${#errors[@]} -gt 0 ]; then
  echo "benchmark errors (${#errors[@]}):" >&2
  printf '  %s\n' "${errors[@]}" >&2
  exit 1
fi
exit 0
