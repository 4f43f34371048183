#!/bin/sh
# install_test.sh <build folder>: installs the build into a fresh prefix and runs both programs from
# there, on the demo data and in a data folder of their own; then builds the Debian package of the
# same build, unpacks it and runs both programs from the unpacked tree.
set -eu
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

check_tree() {
  root=$1
  for program in ledger billing; do
    case $program in ledger) prefix=CO ;; billing) prefix=GA ;; esac
    [ -x "$root/bin/orvendal-$program" ] || fail "$root/bin/orvendal-$program missing"
    [ -x "$root/lib/orvendal/$program/$program" ] || fail "$program missing in lib/orvendal"
    [ -f "$root/lib/orvendal/$program/${prefix}DICC.DAT" ] || fail "$program's dictionary missing"
    for page in "$root/share/orvendal/man/man1/$program.1.gz" \
                "$root/share/man/man1/orvendal-$program.1.gz"; do
      gzip -dc "$page" | head -1 | grep -q '^\.TH' || fail "$page is no manual page"
    done
    # Nothing lands where another program of the same name would be.
    [ ! -e "$root/bin/$program" ] || fail "$root/bin/$program would meet another $program"

    # A run in the user's own data folder, made on the way.
    home="$tmp/home-$(basename "$root")"
    HOME=$home ORVENDAL_HOST=headless "$root/bin/orvendal-$program" \
      "/RUN:'ExpEval X=WRITE(\"started.txt\";-3;\"yes\")'" >"$tmp/out" 2>&1 ||
      fail "$program did not start: $(cat "$tmp/out")"
    [ -f "$home/.local/share/orvendal/$program/started.txt" ] || fail "$program: no data folder"
    # A run on the demo company.
    HOME=$home ORVENDAL_HOST=headless "$root/bin/orvendal-$program" --demo \
      "/RUN:'ExpEval X=1'" >"$tmp/out" 2>&1 || fail "$program --demo failed: $(cat "$tmp/out")"
  done
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
check_tree "$tmp/prefix"

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >/dev/null)
deb=$(ls "$tmp"/package/orvendal_*.deb)
dpkg-deb -I "$deb" | grep -q 'Package: orvendal' || fail "the package is not named orvendal"
dpkg-deb -x "$deb" "$tmp/unpacked"
check_tree "$tmp/unpacked/usr"
echo "install_test: installed, packaged and started both programs"
