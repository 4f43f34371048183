# shellcheck shell=bash
# Shared by the benchmark scripts that time whole program runs: the CPU time (user + system) of
# a child process, the median of rounds, and the table of two sizes with the growth of each side.
# Sourced, not run.

bench_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# cpu_seconds LOG COMMAND...: runs the command with its output in LOG and prints the CPU
# seconds it took; a command that fails ends the benchmark with the end of its output shown.
cpu_seconds() {
  local log=$1
  shift
  local seconds
  if ! seconds=$(python3 "$bench_here/cpu_time.py" "$log" "$@"); then
    echo "bench: failed: $*" >&2
    tail -20 "$log" >&2
    exit 1
  fi
  echo "$seconds"
}

# ledger_books FOLDER LEDGER: the bundled ledger application in FOLDER/APPS and, in FOLDER/work,
# books holding the demo's chart of accounts and nothing else, loaded by the ledger's own import.
ledger_books() {
  local folder=$1 ledger=$2
  mkdir -p "$folder/APPS" "$folder/work" "$folder/data"
  cp -r "$bench_here/../ledger/app/." "$folder/APPS/"
  cp "$bench_here/../ledger/demo/COACCOUNT.CSV" "$bench_here/../ledger/demo/COACCIMP.PPN" "$folder/work/"
  printf "FILESELECT 'coaccount'\r\nIMPORT 'COACCIMP',53\r\n" >"$folder/work/CHART.PRC"
  (cd "$folder/work" && cpu_seconds "$folder/chart.log" env ORVENDAL_HOST=headless "$ledger" "/RUN:'PrcExec CHART.PRC'" >/dev/null)
}

# median VALUES...: the middle value (the mean of the two middle ones for an even count).
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# size_table UNIT OURS PEER SMALL LARGE OURS_SMALL OURS_LARGE [PEER_SMALL PEER_LARGE]: the
# seconds of both sides at both sizes, their ratio (ours over the peer's: 1.0 or less means as
# fast or faster) and how much each grows from the small size to the large one.
size_table() {
  local unit=$1 ours=$2 peer=$3 small=$4 large=$5 os=$6 ol=$7 ps=${8:-} pl=${9:-}
  awk -v unit="$unit" -v ours="$ours" -v peer="$peer" -v small="$small" -v large="$large" \
    -v os="$os" -v ol="$ol" -v ps="$ps" -v pl="$pl" 'BEGIN {
      if (peer == "") {
        printf "%-10s %12s\n", unit, ours " s"
        printf "%-10s %12.3f\n", small, os
        printf "%-10s %12.3f\n", large, ol
        printf "%-10s %11.1fx\n", "growth", (os > 0 ? ol / os : 0)
        exit
      }
      printf "%-10s %12s %12s %8s\n", unit, ours " s", peer " s", "ratio"
      printf "%-10s %12.3f %12.3f %8.2f\n", small, os, ps, (ps > 0 ? os / ps : 0)
      printf "%-10s %12.3f %12.3f %8.2f\n", large, ol, pl, (pl > 0 ? ol / pl : 0)
      printf "%-10s %11.1fx %11.1fx\n", "growth", (os > 0 ? ol / os : 0), (ps > 0 ? pl / ps : 0)
    }'
}
