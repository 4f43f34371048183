#!/usr/bin/env bash
# The ledger's CSV journal import (Tools, Journal import: COJRNCSV.PRC, which checks every line
# against the chart, stores it with the relational updates that keep the balances and then looks
# for entries that do not balance) beside sqlite3's .import of the same file into a table with
# the journal file's three keys (date, entry and line unique; debit account and date; credit
# account and date). Both start from nothing but the chart of accounts each round; the small and
# the large size run in turns. Prints the median CPU time (user + system) of each side at each
# size, the ratio (ours over sqlite3's) and the growth from the small size to the large one.
#   bench/compare_journal_import.sh [small lines] [large lines] [rounds] [ledger program]
# The program comes from the release preset: cmake --preset release && cmake --build --preset release
set -euo pipefail
small=${1:-10000}
large=${2:-100000}
rounds=${3:-3}
here="$(cd "$(dirname "$0")" && pwd)"
ledger=${4:-"$here/../build/release/ledger/ledger"}
# shellcheck source=bench/bench_lib.sh
source "$here/bench_lib.sh"
[ -x "$ledger" ] || { echo "compare_journal_import: $ledger is missing; build the release preset" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "compare_journal_import: sqlite3 is missing (scripts/setup)" >&2; exit 2; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# Books with the demo's chart of accounts and nothing else, copied for every ledger round.
ledger_books "$root" "$ledger"
mv "$root/work" "$root/chart"
for size in "$small" "$large"; do
  python3 "$here/journal_csv.py" "$size" >"$root/journal-$size.csv"
done

cat >"$root/import.sql" <<'SQL'
CREATE TABLE journal(date TEXT, entry INTEGER, line INTEGER, type TEXT, debit TEXT, credit TEXT,
                     amount REAL, concept TEXT, document TEXT);
CREATE UNIQUE INDEX journal_key ON journal(date, entry, line);
CREATE INDEX journal_debit ON journal(debit, date);
CREATE INDEX journal_credit ON journal(credit, date);
.mode csv
.import journal.csv journal
SQL

declare -A ours peer
for ((round = 1; round <= rounds; ++round)); do
  for size in "$small" "$large"; do
    rm -rf "$root/work" "$root/peer"
    cp -r "$root/chart" "$root/work"
    cp "$root/journal-$size.csv" "$root/work/journal.csv"
    ours[$size]+=" $(cd "$root/work" && cpu_seconds "$root/ours.log" env ORVENDAL_HOST=headless "$ledger" "/RUN:'PrcExec COJRNCSV.PRC'")"
    grep -q "Journal: $size records read from journal.csv" "$root/ours.log" ||
      { echo "compare_journal_import: the ledger did not read $size lines:" >&2; cat "$root/ours.log" >&2; exit 1; }
    mkdir "$root/peer"
    cp "$root/journal-$size.csv" "$root/peer/journal.csv"
    peer[$size]+=" $(cd "$root/peer" && cpu_seconds "$root/peer.log" sqlite3 db.sqlite ".read ../import.sql")"
    stored=$(sqlite3 "$root/peer/db.sqlite" 'SELECT count(*) FROM journal')
    [ "$stored" -eq "$size" ] || { echo "compare_journal_import: sqlite3 stored $stored of $size lines" >&2; exit 1; }
  done
done

echo "journal import: CPU seconds (user + system), median of $rounds rounds"
# shellcheck disable=SC2086
size_table lines ledger sqlite3 "$small" "$large" \
  "$(median ${ours[$small]})" "$(median ${ours[$large]})" "$(median ${peer[$small]})" "$(median ${peer[$large]})"
