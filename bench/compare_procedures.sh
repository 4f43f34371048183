#!/usr/bin/env bash
# The procedure executor's loop of procedure_bench (a running total of scaled amounts) beside the
# same loop in Python 3 (procedure_peer.py: over global names, over a function's locals, and over
# global names with exact decimals), at a small and a large number of loops run in turns. Prints
# the median rate of each in loops per CPU second, the ratio of the executor's rate over each
# Python's (1.0 or more means as fast or faster), and the growth of each one's CPU time from the
# small number of loops to the large one.
#   bench/compare_procedures.sh [small loops] [large loops] [rounds] [build folder]
# The executor's benchmark comes from the bench preset: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
small=${1:-1000000}
large=${2:-10000000}
rounds=${3:-3}
here="$(cd "$(dirname "$0")" && pwd)"
build=${4:-"$here/../build/bench/bench"}
# shellcheck source=bench/bench_lib.sh
source "$here/bench_lib.sh"
[ -x "$build/procedure_bench" ] || { echo "compare_procedures: build the bench preset first" >&2; exit 2; }

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((round = 1; round <= rounds; ++round)); do
  for size in "$small" "$large"; do
    # Google Benchmark's CPU time of one run of the procedure, in the unit it names.
    PROCEDURE_BENCH_LOOPS=$size "$build/procedure_bench" --benchmark_format=json 2>/dev/null |
      python3 -c '
import json, sys
run = json.load(sys.stdin)["benchmarks"][0]
seconds = run["cpu_time"] / {"ns": 1e9, "us": 1e6, "ms": 1e3, "s": 1}[run["time_unit"]]
print(sys.argv[1], "executor", int(sys.argv[1]) / seconds)' "$size" >>"$results"
    python3 "$here/procedure_peer.py" "$size" | sed "s/^/$size /" >>"$results"
  done
done

echo "procedures: loops per CPU second, median of $rounds rounds; ratio: the executor's rate over Python's"
names=(executor python-globals python-locals python-decimal)
# shellcheck disable=SC2046  # the rates are numbers, one a word
rate() { median $(awk -v s="$1" -v n="$2" '$1 == s && $2 == n { print $3 }' "$results"); }
declare -A rates
for size in "$small" "$large"; do
  for name in "${names[@]}"; do rates[$size,$name]=$(rate "$size" "$name"); done
done
printf '%-10s %12s' loops executor
for name in "${names[@]:1}"; do printf ' %15s %6s' "$name" ratio; done
printf '\n'
for size in "$small" "$large"; do
  printf '%-10s %12.0f' "$size" "${rates[$size,executor]}"
  for name in "${names[@]:1}"; do
    awk -v r="${rates[$size,$name]}" -v e="${rates[$size,executor]}" 'BEGIN { printf " %15.0f %6.2f", r, e / r }'
  done
  printf '\n'
done
# The growth of the time of one run: the loops' growth times the fall of the rate.
growth() { awk -v s="$small" -v l="$large" -v rs="$1" -v rl="$2" 'BEGIN { printf "%.1fx", (l / s) * rs / rl }'; }
printf '%-10s %12s' growth "$(growth "${rates[$small,executor]}" "${rates[$large,executor]}")"
for name in "${names[@]:1}"; do printf ' %15s %6s' "$(growth "${rates[$small,$name]}" "${rates[$large,$name]}")" ""; done
printf '\n'
