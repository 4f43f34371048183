#!/bin/sh
# install_test.sh <build folder>: installs the build into a fresh prefix and runs both programs from
# there; then builds the Debian package of the same build, checks it with lintian (no error, no
# warning, no misspelling in the programs), installs it into a throwaway root and runs both
# programs from there as a user would: --help and --version make nothing, a run in each data
# folder the launcher chooses, --demo in a fresh private folder that removes nothing else, and a
# company of one's own made with --new-company, with a journal entry and a printed invoice.
set -eu
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

# Runs a command with a clean environment of a user whose home is $home; its standard output and
# error in $tmp/out and $tmp/err.
as_user() {
  env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$tmpdir" ORVENDAL_HOST=headless "$@" \
    >"$tmp/out" 2>"$tmp/err"
}
started() { echo "/RUN:'ExpEval X=WRITE(\"started.txt\";-3;\"yes\")'"; }
# Everything under a folder, one path a line, to see that nothing was made there.
listing() { (cd "$1" && find . | sort); }

check_launcher() {
  root=$1
  program=$2
  launcher="$root/bin/orvendal-$program"
  variable=$(echo "ORVENDAL_${program}_DATA" | tr '[:lower:]' '[:upper:]')
  home=$(mktemp -d "$tmp/home.XXXXXX")
  tmpdir=$(mktemp -d "$tmp/tmpdir.XXXXXX")
  empty=$(mktemp -d "$tmp/cwd.XXXXXX")

  # --help and --version, through the launcher and directly, make no folder and no file.
  for option in --help /? --version; do
    (cd "$empty" && as_user "$launcher" "$option" /RUN:x) ||
      fail "orvendal-$program $option failed: $(cat "$tmp/err")"
    (cd "$empty" && as_user "$root/lib/orvendal/$program/$program" "$option") ||
      fail "$program $option failed: $(cat "$tmp/err")"
  done
  for folder in "$home" "$tmpdir" "$empty"; do
    [ -z "$(ls -A "$folder")" ] || fail "$program: --help or --version made $(listing "$folder")"
  done
  as_user "$launcher" --help
  head -1 "$tmp/out" | grep -q "^Usage: orvendal-$program " ||
    fail "orvendal-$program --help does not name the command: $(head -1 "$tmp/out")"
  for word in --demo --new-company "--data DIR" "$variable" XDG_CONFIG_HOME; do
    grep -q -e "$word" "$tmp/out" || fail "orvendal-$program --help says nothing of $word"
  done
  as_user "$launcher" --version
  grep -q "^orvendal-$program (Orvendal) [0-9]" "$tmp/out" ||
    fail "orvendal-$program --version: $(cat "$tmp/out")"

  # The default data folder, made on the way; then XDG_DATA_HOME moves it.
  as_user "$launcher" "$(started)" || fail "$program did not start: $(cat "$tmp/err")"
  [ -f "$home/.local/share/orvendal/$program/started.txt" ] || fail "$program: no data folder"
  as_user env XDG_DATA_HOME="$home/data" "$launcher" "$(started)" || fail "$program: XDG_DATA_HOME"
  [ -f "$home/data/orvendal/$program/started.txt" ] || fail "$program ignores XDG_DATA_HOME"

  # The company opened by default, named in the company file; a missing one is said and not made.
  mkdir -p "$home/.config/orvendal" "$home/company"
  echo "$home/company" >"$home/.config/orvendal/company"
  as_user "$launcher" "$(started)" || fail "$program in the company folder: $(cat "$tmp/err")"
  [ -f "$home/company/started.txt" ] || fail "$program ignores the company file"
  echo "$home/gone" >"$home/.config/orvendal/company"
  if as_user "$launcher" "$(started)"; then fail "$program ran in a missing company folder"; fi
  grep -q "the company folder $home/gone named in $home/.config/orvendal/company is missing" \
    "$tmp/err" || fail "$program: a missing company folder is not said: $(cat "$tmp/err")"
  [ ! -e "$home/gone" ] || fail "$program made the missing company folder"

  # The variable wins over the company file, and --data over both; --data is not passed on.
  as_user env "$variable=$home/by-variable" "$launcher" "$(started)" ||
    fail "$program with $variable: $(cat "$tmp/err")"
  [ -f "$home/by-variable/started.txt" ] || fail "$program ignores $variable"
  as_user env "$variable=$home/by-variable" "$launcher" --data "$home/by option" "$(started)" ||
    fail "$program --data: $(cat "$tmp/err")"
  [ -f "$home/by option/started.txt" ] || fail "$program ignores --data"
  (cd "$home" && as_user "$launcher" "$(started)" --data=relative) || fail "$program --data=: $(cat "$tmp/err")"
  [ -f "$home/relative/started.txt" ] || fail "$program ignores --data=DIR"
  if as_user "$launcher" --data; then fail "$program accepted --data without a folder"; fi
  grep -q -- "--data needs a folder" "$tmp/err" || fail "$program --data: $(cat "$tmp/err")"
  rm "$home/.config/orvendal/company"

  # --demo: a fresh private folder each time, named on standard error; what another user planted
  # where an older launcher made its demo folder is left as it is.
  mkdir "$tmpdir/planted"
  echo keep >"$tmpdir/planted/file"
  ln -s "$tmpdir/planted" "$tmpdir/orvendal-$program-demo-$(id -u)"
  before=$(listing "$tmpdir")
  first_demo=
  for run in 1 2; do
    as_user "$launcher" --demo "$(started)" || fail "$program --demo failed: $(cat "$tmp/err")"
    demo=$(sed -n 's/^The demo company is in //p' "$tmp/err")
    [ -n "$demo" ] || fail "$program --demo does not say where: $(cat "$tmp/err")"
    case $demo in "$tmpdir"/*) ;; *) fail "$program --demo ran in $demo, not under TMPDIR" ;; esac
    [ "$(stat -c %a "$demo")" = 700 ] || fail "$program --demo: $demo is not private"
    [ -s "$demo/$demo_file" ] || fail "$program --demo: no demo data in $demo"
    [ -f "$demo/started.txt" ] || fail "$program --demo did not run in $demo"
    [ "$run" = 2 ] || first_demo=$demo
  done
  [ "$first_demo" != "$demo" ] || fail "$program --demo used $demo twice"
  [ -f "$first_demo/$demo_file" ] || fail "$program --demo removed the first demo folder"
  [ "$(cat "$tmpdir/planted/file")" = keep ] || fail "$program --demo touched a planted folder"
  after=$(listing "$tmpdir" | grep -v "^\./orvendal-$program-demo\.")
  [ "$before" = "$after" ] || fail "$program --demo changed $tmpdir: $after"
}

check_tree() {
  root=$1
  for program in ledger billing; do
    case $program in
      ledger) prefix=CO demo_file=cojournal.FD ;;
      billing) prefix=GA demo_file=gadnote.FD ;;
    esac
    [ -x "$root/bin/orvendal-$program" ] || fail "$root/bin/orvendal-$program missing"
    [ -x "$root/lib/orvendal/$program/$program" ] || fail "$program missing in lib/orvendal"
    [ -f "$root/lib/orvendal/$program/${prefix}DICC.DAT" ] || fail "$program's dictionary missing"
    page="$root/share/man/man1/orvendal-$program.1.gz"
    gzip -dc "$page" | grep -q "^orvendal-$program \\\\-" || fail "$page does not name the command"
    # Nothing lands where another program of the same name would be.
    [ ! -e "$root/bin/$program" ] || fail "$root/bin/$program would meet another $program"
    [ -z "$(find "$root/share/man" -name "$program.*")" ] || fail "a manual page named $program"
    check_launcher "$root" "$program"
  done
}

# A company of one's own from the installed programs: --new-company makes it and the launchers open
# it from then on; a journal entry typed in the ledger reaches its hledger export; billing makes its
# own files there at its first start, and the invoice it prints names the company, never the demo.
check_company() {
  root=$1
  home=$(mktemp -d "$tmp/home.XXXXXX")
  tmpdir=$(mktemp -d "$tmp/tmpdir.XXXXXX")
  as_user "$root/bin/orvendal-ledger" --new-company --name "Huerta Nueva S.L." \
    --tax-id B12345674 --address "Camino del Palmar 3" --postcode 46015 --city Valencia \
    --year 2027 </dev/null || fail "--new-company failed: $(cat "$tmp/err")"
  folder="$home/.local/share/orvendal/huerta-nueva-s-l"
  grep -q "ready in $folder" "$tmp/out" || fail "--new-company said: $(cat "$tmp/out")"
  grep -q "Start orvendal-ledger" "$tmp/out" || fail "--new-company names no command: $(cat "$tmp/out")"
  [ "$(cat "$home/.config/orvendal/company")" = "$folder" ] || fail "the company is not chosen"
  # One entry of two lines, typed; dates whose day and month agree read alike in any order.
  printf '%s\n' "text:05-05-27" Enter "text:1" Enter "text:5720000000" Enter "text:" Enter \
    "text:1500" Enter "text:Capital paid in" Enter "text:Y" "text:" Enter "text:1000000000" Enter \
    "text:1500" Enter "text:Capital paid in" Enter "text:Y" Ctrl+End >"$tmp/entry.keys"
  as_user env ORVENDAL_KEYS="$tmp/entry.keys" "$root/bin/orvendal-ledger" \
    "/RUN:'LnNavMain CODOCS;1,1,-1,-1,9'" || fail "the journal entry failed: $(cat "$tmp/err")"
  as_user "$root/bin/orvendal-ledger" "/RUN:'PrcExec COHLEDGER.PRC'" ||
    fail "the hledger export failed: $(cat "$tmp/err")"
  hledger -f "$folder/books.journal" balance 5720000000 --flat -N >"$tmp/balance" 2>&1 ||
    fail "hledger cannot read the export: $(cat "$tmp/balance")"
  grep -q '1500' "$tmp/balance" || fail "the entry is not in the books: $(cat "$tmp/balance")"
  # Billing: a customer and an item, a delivery note typed, the invoicing run, the invoice printed.
  printf '%s\r\n' "FILESELECT 'gacustomer;4'" "X=FILELOCATE('NEW';3)" "CODE{3}='C00001'" \
    "NAME{3}='Viveros del Turia S.L.'" "TAXID{3}='B46000139'" "COUNTRY{3}='ES'" \
    "PAYMETH{3}='CO'" "VATCODE{3}='G'" "RC_INSERT 'gacustomer'" "FILESELECT 'gaitem;4'" \
    "X=FILELOCATE('NEW';4)" "CODE{4}='PLANT'" "DESCRIPTION{4}='Olive tree'" "PRICE{4}=12.5" \
    "RC_INSERT 'gaitem'" >"$folder/SALES.PRC"
  as_user "$root/bin/orvendal-billing" "/RUN:'PrcExec SALES.PRC'" ||
    fail "billing could not start in the company: $(cat "$tmp/err")"
  [ -s "$folder/gavat.FD" ] || fail "billing made no files of its own in the company"
  printf '%s\n' "text:1" Enter "text:05-05-27" Enter "text:C00001" Enter "text:PLANT" Enter \
    "text:Olive tree" Enter "text:4" Enter "text:12.50" Enter Ctrl+End >"$tmp/note.keys"
  as_user env ORVENDAL_KEYS="$tmp/note.keys" "$root/bin/orvendal-billing" \
    "/RUN:'LnManMain GADOCS;1,1,-1,-1,7'" || fail "the delivery note failed: $(cat "$tmp/err")"
  printf 'AcceptRun GAINVRUN;1,1,-1,-1\r\n1,A,06-06-27,01-01-27,12-12-27,0,\r\n' >"$folder/run.inp"
  as_user "$root/bin/orvendal-billing" /INPUT:run.inp || fail "the invoicing run failed"
  # The report's device, from a definition file of the data folder, found before the installed one.
  { cat "$root/lib/orvendal/billing/GAREPORTS.PPN"
    printf " 5 DEVICE\$='invoice.pdf /LP:66'\r\n 5 PROG_MODE\$='NONE'\r\n"; } >"$folder/GAREPORTS.PPN"
  printf '%s\n' "text:1" Enter "text:A" Enter >"$tmp/print.keys"
  as_user env ORVENDAL_KEYS="$tmp/print.keys" "$root/bin/orvendal-billing" \
    "/RUN:'PrcExec GAPRINTINV.PRC'" || fail "the invoice was not printed: $(cat "$tmp/err")"
  pdftotext -layout "$folder/invoice.pdf" "$tmp/invoice.txt" || fail "no invoice PDF"
  grep -q 'Huerta Nueva S.L.' "$tmp/invoice.txt" || fail "the invoice does not name the company"
  grep -q 'Viveros del Turia' "$tmp/invoice.txt" || fail "the invoice has not its customer"
  ! grep -qi 'almendra' "$tmp/invoice.txt" || fail "the invoice names the demo company"
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
check_tree "$tmp/prefix"

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >/dev/null)
deb=$(ls "$tmp"/package/orvendal_*.deb)
dbgsym=$(ls "$tmp"/package/orvendal-dbgsym_*.ddeb "$tmp"/package/orvendal-dbgsym_*.deb 2>/dev/null ||
  true)
dpkg-deb -I "$deb" | grep -q 'Package: orvendal' || fail "the package is not named orvendal"
dpkg-deb -I "$deb" | grep -q '^ Recommends: .*cups-client' || fail "cups-client is not recommended"
[ -n "$dbgsym" ] || fail "no package of debugging symbols beside $deb"
dpkg-deb -c "$dbgsym" | grep -q '/usr/lib/debug/.build-id/.*\.debug$' ||
  fail "$dbgsym holds no debugging symbols"

# lintian: no error and no warning (informational tags shown), and no misspelling in the programs.
lintian --info --display-info --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1 ||
  fail "lintian finds errors or warnings in the package:
$(grep -v '^N:' "$tmp/lintian")"
lintian --fail-on error,warning "$dbgsym" >"$tmp/lintian-dbgsym" 2>&1 ||
  fail "lintian finds errors or warnings in the package of debugging symbols:
$(grep -v '^N:' "$tmp/lintian-dbgsym")"
# lintian also reads the pieces an optimiser cuts out of longer texts (" nam" of " names") as
# words; a misspelling counts when it stands in a text of the program as a whole word.
unpacked="$tmp/unpacked"
dpkg-deb -x "$deb" "$unpacked"
grep '^I: orvendal: spelling-error-in-binary ' "$tmp/lintian" |
  sed 's/^.*spelling-error-in-binary \([^ ]*\) .*\[\(.*\)\]$/\1 \2/' |
  while read -r word file; do
    if strings -n 8 "$unpacked/$file" | grep -qw -- "$word"; then
      fail "lintian finds the misspelling $word in $file"
    fi
  done

# Installed by dpkg into a throwaway root (the dependencies are the machine's, outside that root).
root="$tmp/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --log="$tmp/dpkg.log" --force-depends --force-not-root -i "$deb" \
  >"$tmp/dpkg.out" 2>&1 || fail "dpkg could not install the package: $(cat "$tmp/dpkg.out")"
dpkg --root="$root" -L orvendal | grep -q '^/usr/bin/orvendal-ledger$' ||
  fail "dpkg does not list orvendal-ledger as installed"
[ -f "$root/usr/share/doc/orvendal/copyright" ] || fail "the package has no copyright file"
gzip -dc "$root/usr/share/doc/orvendal/changelog.gz" | head -1 | grep -q '^orvendal (' ||
  fail "the package has no changelog"
check_tree "$root/usr"
check_company "$tmp/root/usr"
echo "install_test: installed, packaged, checked with lintian, installed with dpkg and started" \
  "both programs"
