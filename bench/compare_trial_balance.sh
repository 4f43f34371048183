#!/usr/bin/env bash
# The ledger's trial balance of 2026 (Reports, Trial balance: COTRIAL.PRC, its dates typed by a
# key script, the report written to a text file) beside `hledger balance` of the same year on the
# books' hledger export (Reports, Journal for hledger: COHLEDGER.PRC), over books whose journal
# the ledger's own CSV import filled with the small and the large number of lines. Before timing,
# the report is checked against hledger: every account's balance and the totals of the journal
# must agree, or the benchmark fails. The sizes run in turns; prints the median CPU time (user +
# system) of each side at each size, the ratio (ours over hledger's) and the growth from the
# small size to the large one.
#   bench/compare_trial_balance.sh [small lines] [large lines] [rounds] [ledger program]
# The program comes from the release preset: cmake --preset release && cmake --build --preset release
set -euo pipefail
small=${1:-10000}
large=${2:-100000}
rounds=${3:-3}
here="$(cd "$(dirname "$0")" && pwd)"
ledger=${4:-"$here/../build/release/ledger/ledger"}
# shellcheck source=bench/bench_lib.sh
source "$here/bench_lib.sh"
[ -x "$ledger" ] || { echo "compare_trial_balance: $ledger is missing; build the release preset" >&2; exit 2; }
command -v hledger >/dev/null || { echo "compare_trial_balance: hledger is missing (scripts/setup)" >&2; exit 2; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
period=(-b 2026-01-01 -e 2027-01-01)
run_ledger=(env ORVENDAL_HOST=headless "$ledger")
for size in "$small" "$large"; do
  books="$root/$size"
  ledger_books "$books" "$ledger"
  # The trial balance to a text file, without a progress window.
  printf " 5 DEVICE\$='trial.txt /LP:66'\r\n 5 PROG_MODE\$='NONE'\r\n" >>"$books/APPS/COREPORTS.PPN"
  python3 "$here/journal_csv.py" "$size" >"$books/work/journal.csv"
  printf 'text:01-01-26\nEnter\ntext:12-31-26\nEnter\n' >"$books/work/keys.txt"
  (
    cd "$books/work"
    cpu_seconds "$books/setup.log" "${run_ledger[@]}" "/RUN:'PrcExec COJRNCSV.PRC'" >/dev/null
    cpu_seconds "$books/setup.log" "${run_ledger[@]}" "/RUN:'PrcExec COHLEDGER.PRC'" >/dev/null
    cpu_seconds "$books/setup.log" env ORVENDAL_KEYS=keys.txt ORVENDAL_HOST=headless "$ledger" "/RUN:'PrcExec COTRIAL.PRC'" >/dev/null
    hledger -f books.journal balance "${period[@]}" --flat -O csv >balance.csv
    hledger -f books.journal balance "${period[@]}" --flat -O csv 'amt:>0' >debits.csv
    python3 "$here/trial_check.py" trial.txt balance.csv debits.csv ||
      { echo "compare_trial_balance: the trial balance of $size lines disagrees with hledger" >&2; exit 1; }
  )
done

declare -A ours peer
for ((round = 1; round <= rounds; ++round)); do
  for size in "$small" "$large"; do
    cd "$root/$size/work"
    rm -f trial.txt
    ours[$size]+=" $(cpu_seconds "$root/ours.log" env ORVENDAL_KEYS=keys.txt ORVENDAL_HOST=headless "$ledger" "/RUN:'PrcExec COTRIAL.PRC'")"
    [ -s trial.txt ] || { echo "compare_trial_balance: the ledger wrote no trial balance" >&2; exit 1; }
    peer[$size]+=" $(cpu_seconds "$root/peer.log" hledger -f books.journal balance "${period[@]}" --flat -O csv)"
  done
done

echo "trial balance: CPU seconds (user + system), median of $rounds rounds"
# shellcheck disable=SC2086
size_table lines ledger hledger "$small" "$large" \
  "$(median ${ours[$small]})" "$(median ${ours[$large]})" "$(median ${peer[$small]})" "$(median ${peer[$large]})"
