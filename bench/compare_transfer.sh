#!/usr/bin/env bash
# Moves the same delimited records into a data file with two keys and out again, once with the
# ledger program (IMPORT and EXPORT of a procedure) and once with sqlite3 (.import into a table
# with two indexes, then a CSV export), each step a whole process timed by the wall clock; prints
# the best of the rounds and the ratio of the times (ours over sqlite3's: 1.0 or less means as fast
# or faster).
#   bench/compare_transfer.sh [records] [rounds] [ledger program]
# The program comes from the release preset: cmake --preset release && cmake --build --preset release
set -euo pipefail
records=${1:-100000}
rounds=${2:-3}
here="$(cd "$(dirname "$0")" && pwd)"
ledger=${3:-"$here/../build/release/ledger/ledger"}
[ -x "$ledger" ] || { echo "compare_transfer: $ledger is missing; build the release preset" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "compare_transfer: sqlite3 is missing (scripts/setup)" >&2; exit 2; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/APPS" "$root/work" "$root/data"
cp -r "$here/../tests/e2e/fixtures/ledger/." "$root/APPS/"
printf '01*  *00items\r\n01       008 ACODE\r\n01       030 ANAME\r\n01       012 2PRICE\r\n31<0001008>\r\n31<0009030>\r\n' \
  >"$root/APPS/CODICC.DAT"
printf ' 0 FILE="items"\r\n 0 TARGET$="in.csv"\r\n' >"$root/APPS/IN.PPN"
printf ' 0 FILE="items"\r\n 0 TARGET$="out.csv"\r\n' >"$root/APPS/OUT.PPN"
printf "IMPORT 'IN',56\r\n" >"$root/work/IMPORT.PRC"
printf "EXPORT 'OUT',48\r\n" >"$root/work/EXPORT.PRC"
# Codes in random order, names unique, prices with two decimals.
python3 - "$records" >"$root/work/in.csv" <<'PY'
import random, sys
n = int(sys.argv[1])
random.seed(23)
codes = random.sample(range(10_000_000), n)
for i, c in enumerate(codes):
    print(f'"C{c:07d}","Item {random.randrange(10**6):06d} no. {i}",{random.randrange(100000) / 100:.2f}', end="\r\n")
PY

cat >"$root/import.sql" <<'SQL'
CREATE TABLE items(code TEXT, name TEXT, price REAL);
CREATE UNIQUE INDEX items_code ON items(code);
CREATE INDEX items_name ON items(name);
.mode csv
.import in.csv items
SQL
cat >"$root/export.sql" <<'SQL'
.mode csv
.once out-sqlite.csv
SELECT * FROM items ORDER BY code;
SQL

now() { date +%s.%N; }
seconds() { local t0; t0=$(now); "$@" >/dev/null; awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

ours_import=() ours_export=() peer_import=() peer_export=()
cd "$root/work"
for ((round = 1; round <= rounds; ++round)); do
  rm -f items.FD items.DIR db.sqlite
  ours_import+=("$(seconds env ORVENDAL_HOST=headless "$ledger" "/RUN:'PrcExec IMPORT.PRC'")")
  ours_export+=("$(seconds env ORVENDAL_HOST=headless "$ledger" "/RUN:'PrcExec EXPORT.PRC'")")
  peer_import+=("$(seconds sqlite3 db.sqlite ".read ../import.sql")")
  peer_export+=("$(seconds sqlite3 db.sqlite ".read ../export.sql")")
done
lines=$(wc -l <out.csv)
[ "$lines" -eq "$records" ] || { echo "compare_transfer: exported $lines of $records records" >&2; exit 1; }

echo "records: $records, best of $rounds rounds, whole-process wall time"
printf '%-8s %10s %10s %8s\n' step ours sqlite3 ratio
for step in import export; do
  o_var="ours_${step}[@]" p_var="peer_${step}[@]"
  o=$(best "${!o_var}") p=$(best "${!p_var}")
  awk -v s="$step" -v o="$o" -v p="$p" 'BEGIN { printf "%-8s %9.3fs %9.3fs %8.2f\n", s, o, p, o / p }'
done
