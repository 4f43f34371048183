#!/usr/bin/env bash
# The billing program printing invoices to PDF, as Print an invoice (GAPRINTINV.PRC) prints each
# one: the invoice found by number and series, then the invoice report (GAREPORTS.PPN record 5,
# the GAINVOICE document with its VAT breakdown, total in words and due dates) to a PDF file. A
# procedure prints every invoice of the books in one run of the program; each invoice is a PDF of
# its own, written over the one before (a device has no appending), and the last one is checked
# with pdftotext and qpdf. The books come from the program's own paths: the demo's set-up with a
# customer and a three-line delivery note for each invoice, and the invoicing run of January. No
# peer: prints the median CPU time (user + system) at the small and the large number of
# invoices, run in turns, and the growth from one to the other.
#   bench/bench_invoice_pdf.sh [small invoices] [large invoices] [rounds] [billing program]
# The program comes from the release preset: cmake --preset release && cmake --build --preset release
set -euo pipefail
small=${1:-100}
large=${2:-1000}
rounds=${3:-3}
here="$(cd "$(dirname "$0")" && pwd)"
billing=${4:-"$here/../build/release/billing/billing"}
# shellcheck source=bench/bench_lib.sh
source "$here/bench_lib.sh"
[ -x "$billing" ] || { echo "bench_invoice_pdf: $billing is missing; build the release preset" >&2; exit 2; }
for tool in pdftotext qpdf; do
  command -v "$tool" >/dev/null || { echo "bench_invoice_pdf: $tool is missing (scripts/setup)" >&2; exit 2; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
run_billing=(env ORVENDAL_HOST=headless "$billing")
for size in "$small" "$large"; do
  books="$root/$size"
  mkdir -p "$books/APPS" "$books/work" "$books/data"
  cp -r "$here/../billing/app/." "$books/APPS/"
  printf " 5 DEVICE\$='invoice.pdf /LP:66'\r\n 5 PROG_MODE\$='NONE'\r\n" >>"$books/APPS/GAREPORTS.PPN"
  cp -r "$here/../billing/demo/." "$books/work/"
  python3 "$here/billing_notes.py" "$size" "$books/work"
  printf 'PrcExec GASETUP.PRC\r\nAcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,01-31-26,01-01-26,01-31-26,0,\r\n' \
    >"$books/work/SETUP.INP"
  printf '%s\r\n' "FILESELECT 'gainvoice;1'" "PRINTED#=0" "PRINV#=1" "PRSER\$='A'" \
    "DO_WHILE PRINV#<=$size" \
    "IF FILEFIND(FN\$MASK('########';PRINV#)+PRSER\$;14;1;2)<=1 && FN\$TRIM(NUMBER{14})==FN\$TRIM(PRINV#)" \
    "REPORT 'GAREPORTS.PPN,5'" "IF _STAT==0" "PRINTED#=PRINTED#+1" "ENDIF" "ENDIF" "PRINV#=PRINV#+1" "LOOP" \
    "KILL 'printed.txt'" "X=WRITE('printed.txt';-1;FN\$TRIM(PRINTED#))" >"$books/work/PRINTALL.PRC"
  (cd "$books/work" && cpu_seconds "$books/setup.log" "${run_billing[@]}" /INPUT:SETUP.INP >/dev/null)
  grep -q "Invoicing run: $size invoices made" "$books/setup.log" ||
    { echo "bench_invoice_pdf: the invoicing run did not make $size invoices:" >&2; cat "$books/setup.log" >&2; exit 1; }
done

declare -A ours
for ((round = 1; round <= rounds; ++round)); do
  for size in "$small" "$large"; do
    cd "$root/$size/work"
    rm -f invoice.pdf printed.txt
    ours[$size]+=" $(cpu_seconds "$root/ours.log" "${run_billing[@]}" "/RUN:'PrcExec PRINTALL.PRC'")"
    printed=$(tr -d '\r\n' <printed.txt)
    [ "$printed" = "$size" ] || { echo "bench_invoice_pdf: printed $printed of $size invoices" >&2; exit 1; }
    [[ "$(qpdf --check invoice.pdf)" == *"No syntax or stream encoding errors"* ]] ||
      { echo "bench_invoice_pdf: invoice.pdf is damaged" >&2; exit 1; }
    # The words as drawn (Spanish for the demo's customers, English for one abroad).
    page=$(pdftotext -raw invoice.pdf - 2>/dev/null | tr -s ' ')
    [[ "$page" == *"Factura nº: $size A"* || "$page" == *"Invoice no.: $size A"* ]] ||
      { echo "bench_invoice_pdf: invoice.pdf is not invoice $size A" >&2; exit 1; }
  done
done

echo "invoices to PDF: CPU seconds (user + system), median of $rounds rounds"
# shellcheck disable=SC2086
size_table invoices billing "" "$small" "$large" "$(median ${ours[$small]})" "$(median ${ours[$large]})"
