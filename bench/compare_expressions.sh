#!/usr/bin/env bash
# Runs the evaluator's discounted running total and Python 3's same arithmetic side by side, in
# turns, and prints the best rate of each and the evaluator's rate over Python's.
#   bench/compare_expressions.sh [rounds] [build folder]
# The evaluator comes from the bench preset: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
rounds=${1:-3}
here="$(dirname "$0")"
build=${2:-"$here/../build/bench/bench"}
[ -x "$build/expression_bench" ] || { echo "compare_expressions: build the bench preset first" >&2; exit 2; }
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((round = 1; round <= rounds; ++round)); do
  "$build/expression_bench" --benchmark_filter='DiscountedTotal/0' 2>/dev/null |
    awk '/items_per_second/ { sub(/.*items_per_second=/, ""); v = $0; m = 1;
                             if (v ~ /M\/s/) m = 1e6; else if (v ~ /k\/s/) m = 1e3;
                             sub(/[a-zA-Z\/]+$/, "", v); print "engine", v * m }' >>"$results"
  python3 "$here/expression_peer.py" >>"$results"
done
awk '{ if ($2 > best[$1]) best[$1] = $2 }
  END {
    printf "%-12s %14s %8s\n", "", "evals/s", "engine/x"
    printf "%-12s %14.0f %8s\n", "engine", best["engine"], "-"
    printf "%-12s %14.0f %8.2f\n", "python-exec", best["python-exec"], best["engine"] / best["python-exec"]
    printf "%-12s %14.0f %8.2f\n", "python-loop", best["python-loop"], best["engine"] / best["python-loop"]
  }' "$results"
