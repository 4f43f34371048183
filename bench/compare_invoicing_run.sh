#!/usr/bin/env bash
# The billing program's invoicing run (Invoicing run: GAINVRUN, its window filled by an input
# file as a script types it) beside a set-based SQLite script that makes the same invoices from
# the same delivery notes (invoicing_peer.py: lines, footers with their totals, VAT registry,
# payments with their due dates, the notes marked and the series' last number). The books are a
# copy of the billing demo set up by its own procedure, with ten three-line delivery notes for
# each invoice (billing_notes.py), the customers' notes interleaved in date order. Every run
# starts from a copy of the books as set up; after each one invoicing_check.py compares what
# both sides wrote (the program's files read by the independent reader) and a difference ends
# the benchmark. The sizes run in turns; prints the median CPU time (user + system) of each side
# at each size, the ratio (ours over the peer's) and the growth from the small size to the large
# one.
#   bench/compare_invoicing_run.sh [small notes] [large notes] [rounds] [billing program]
# The program comes from the release preset: cmake --preset release && cmake --build --preset release
set -euo pipefail
small=${1:-1000}
large=${2:-10000}
rounds=${3:-3}
here="$(cd "$(dirname "$0")" && pwd)"
billing=${4:-"$here/../build/release/billing/billing"}
# shellcheck source=bench/bench_lib.sh
source "$here/bench_lib.sh"
[ -x "$billing" ] || { echo "compare_invoicing_run: $billing is missing; build the release preset" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "compare_invoicing_run: sqlite3 is missing (scripts/setup)" >&2; exit 2; }
((small >= 10 && large >= 10)) || { echo "compare_invoicing_run: give at least 10 notes" >&2; exit 2; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
run_billing=(env ORVENDAL_HOST=headless "$billing")
# The run of January: first number 1, series A, invoices dated on the 31st, every note of the month.
first=1
series=A
for size in "$small" "$large"; do
  books="$root/$size"
  invoices=$((size / 10))
  mkdir -p "$books/APPS" "$books/set_up" "$books/data" "$books/peer"
  cp -r "$here/../billing/app/." "$books/APPS/"
  cp -r "$here/../billing/demo/." "$books/set_up/"
  python3 "$here/billing_notes.py" "$invoices" "$books/set_up" "$size"
  printf 'PrcExec GASETUP.PRC\r\n' >"$books/set_up/SETUP.INP"
  printf 'AcceptRun GAINVRUN;1,1,-1,-1\r\n%s,%s,01-31-26,01-01-26,01-31-26,0,\r\n' "$first" "$series" \
    >"$books/set_up/RUN.INP"
  (cd "$books/set_up" && cpu_seconds "$books/setup.log" "${run_billing[@]}" /INPUT:SETUP.INP >/dev/null)
  cp "$books"/set_up/*.CSV "$books/peer/"
  python3 "$here/invoicing_peer.py" "$books/peer" "$first" "$series" 20260131 20260101 20260131
  (cd "$books/peer" && sqlite3 set_up.db <peer_load.sql)
done

# run_ours SIZE and run_peer SIZE: one run on a fresh copy of the books as set up, its CPU seconds.
run_ours() {
  local books="$root/$1"
  rm -rf "$books/work" && cp -r "$books/set_up" "$books/work"
  (cd "$books/work" && cpu_seconds "$root/ours.log" "${run_billing[@]}" /INPUT:RUN.INP)
  grep -q "Invoicing run: $(($1 / 10)) invoices made" "$books/work/GAlog.txt" ||
    { echo "compare_invoicing_run: the invoicing run did not make $(($1 / 10)) invoices:" >&2; cat "$books/work/GAlog.txt" >&2; exit 1; }
}
run_peer() {
  local books="$root/$1"
  cp "$books/peer/set_up.db" "$books/peer/run.db"
  (cd "$books/peer" && cpu_seconds "$root/peer.log" sqlite3 -bail run.db ".read peer_run.sql")
}

declare -A ours peer
for ((round = 1; round <= rounds; ++round)); do
  for size in "$small" "$large"; do
    ours[$size]+=" $(run_ours "$size")"
    peer[$size]+=" $(run_peer "$size")"
    python3 "$here/invoicing_check.py" "$root/$size/APPS/GADICC.DAT" "$root/$size/work" \
      "$root/$size/peer/run.db" >"$root/check.log" 2>&1 ||
      { echo "compare_invoicing_run: the invoices of $size notes differ from the peer's:" >&2; cat "$root/check.log" >&2; exit 1; }
  done
done

echo "invoicing run: CPU seconds (user + system), median of $rounds rounds; one invoice for ten notes"
# shellcheck disable=SC2086
size_table notes billing sqlite3 "$small" "$large" \
  "$(median ${ours[$small]})" "$(median ${ours[$large]})" "$(median ${peer[$small]})" "$(median ${peer[$large]})"
