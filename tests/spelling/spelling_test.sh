#!/bin/sh
# spelling_test.sh <source root>: the message catalogues and help pages are spelled right; and the
# check finds a misspelling put into a copy of them, English or Spanish, naming the word and where.
set -eu
root=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "spelling_test: $*" >&2; exit 1; }

python3 "$here/check_spelling.py" "$root" || fail "the catalogues or help pages hold misspellings"

for file in engine/core/messages.cpp ledger/ledger_catalogue.cpp billing/invoice_hooks.cpp \
            ledger/app/COindex_es.html ledger/app/COHELP.HLP; do
  mkdir -p "$tmp/tree/$(dirname "$file")"
  cp "$root/$file" "$tmp/tree/$file"
done
sed -i 's/Process completed successfully/Process completed succesfully/' \
  "$tmp/tree/engine/core/messages.cpp"
sed -i 's/la contabilidad/la contavilidad/' "$tmp/tree/ledger/app/COindex_es.html"
sed -i 's/Chart of accounts/Chart of acounts/' "$tmp/tree/ledger/app/COHELP.HLP"
if python3 "$here/check_spelling.py" "$tmp/tree" >"$tmp/out" 2>&1; then
  fail "the check passed misspellings: $(cat "$tmp/out")"
fi
for expected in "engine/core/messages.cpp: message 0005: succesfully (en_GB)" \
                "ledger/app/COindex_es.html:[0-9]*: .*contavilidad.* (es_ES)" \
                "ledger/app/COHELP.HLP:[0-9]*: acounts (en_GB)"; do
  grep -q "^$expected" "$tmp/out" || fail "the check did not name $expected: $(cat "$tmp/out")"
done

rm "$tmp/tree/ledger/ledger_catalogue.cpp"
if python3 "$here/check_spelling.py" "$tmp/tree" >"$tmp/out" 2>&1; then
  fail "the check passed without a catalogue"
fi
grep -q "ledger/ledger_catalogue.cpp is missing" "$tmp/out" || fail "$(cat "$tmp/out")"
echo "spelling_test: the catalogues and help pages are spelled right, and misspellings are found"
