#!/usr/bin/env bash
# Runs the record files and SQLite on the same workload side by side, in turns, and prints each
# step's best rate of both and their ratio (the record files' rate over SQLite's: 1.0 or more means
# as fast as SQLite or faster). Steps SQLite has no peer for (the reopens) show their best time.
#   bench/compare_record_files.sh [records] [rounds] [build folder]
# The programs come from the bench preset: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
records=${1:-100000}
rounds=${2:-2}
build=${3:-"$(dirname "$0")/../build/bench/bench"}
ours="$build/record_file_bench"
peer="$build/sqlite_record_bench"
for program in "$ours" "$peer"; do
  [ -x "$program" ] || { echo "compare_record_files: $program is missing; build the bench preset" >&2; exit 2; }
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((round = 1; round <= rounds; ++round)); do
  "$ours" "$records" | awk '!/^#/ {print "ours", $1, $4, $3}' >>"$results"
  "$peer" "$records" | awk '!/^#/ {print "sqlite", $1, $4, $3}' >>"$results"
done

echo "records: $records, best of $rounds rounds"
awk '
  {
    if ($3 > best[$1, $2]) { best[$1, $2] = $3; seconds[$1, $2] = $4 }
    if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 }
  }
  END {
    printf "%-18s %14s %14s %8s\n", "step", "ours ops/s", "sqlite ops/s", "ratio"
    for (i = 1; i <= n; ++i) {
      s = order[i]
      if (s == "close") continue
      if (best["sqlite", s] > 0) {
        printf "%-18s %14.0f %14.0f %8.2f\n", s, best["ours", s], best["sqlite", s], best["ours", s] / best["sqlite", s]
      } else {
        printf "%-18s %12.3f s %14s %8s\n", s, seconds["ours", s], "-", "-"
      }
    }
  }' "$results"
