#!/usr/bin/env bash
# The whole window contract table on a player's desktop (openbox, a tint2 panel, xcompmgr),
# where maximizing and minimizing are the window manager's.
set -u
build=$1
src=$2
source "$src/tests/support/desktop.sh"
trap stop_desktop EXIT
start_desktop || exit 1
timeout 300 "$build/tests/velmora_window_contract_probe"
