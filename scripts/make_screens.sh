#!/bin/sh
# Draws the README's pictures of the main screens (doc/screens/*.png): each program runs in tmux
# on a fresh copy of its demo, a menu is opened as a user opens it, the terminal's screen is
# captured as text and drawn as a PNG (scripts/text_to_png.py).
#
#     scripts/make_screens.sh BUILD_FOLDER      (e.g. build/release, after the first command)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
work=$(mktemp -d)
trap 'tmux -L orvendal-screens kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
shot() { # program setup menu-key picture [keys...]
  program=$1 setup=$2 menu=$3 picture=$4
  shift 4
  data="$work/$program"
  rm -rf "$data"
  cp -R "$root/$program/demo" "$data"
  (cd "$data" &&
    ORVENDAL_HOST=headless "$build/$program/$program" "/DPATH:'$root/$program/app'" "$setup" \
      </dev/null >/dev/null 2>&1)
  tmux -L orvendal-screens new-session -d -x 80 -y 24 -c "$data" \
    "ORVENDAL_HOST=terminal LANG=C.UTF-8 '$build/$program/$program' \"/DPATH:'$root/$program/app'\""
  sleep 2
  tmux -L orvendal-screens send-keys F10 "$menu" Enter
  for key in "$@"; do
    sleep 0.5
    tmux -L orvendal-screens send-keys "$key"
  done
  sleep 1
  tmux -L orvendal-screens capture-pane -p >"$work/$picture.txt"
  tmux -L orvendal-screens kill-server
  python3 "$root/scripts/text_to_png.py" "$work/$picture.txt" "$root/doc/screens/$picture.png"
}
mkdir -p "$root/doc/screens"
shot ledger "/RUN:'PrcExec COSETUP.PRC'" J ledger-menu
shot ledger "/RUN:'PrcExec COSETUP.PRC'" J ledger-journal Enter 01-31-26 Enter 6 Enter
shot billing "/INPUT:GASETUP.INP" D billing-menu
shot billing "/INPUT:GASETUP.INP" D billing-invoices Down Enter 2 Enter A Enter
