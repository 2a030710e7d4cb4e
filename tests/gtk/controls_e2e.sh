#!/usr/bin/env bash
# The skinned controls on the real GTK backend, driven with the real mouse: looks on screen
# against the program's pictures, the pressed offset, the caption, render requests and clicks.
set -u
build=$1
src=$2
shots=$build/screenshots/controls-gtk
rm -rf "$shots"; mkdir -p "$shots"
log=$shots/window.log
"$build/tests/velmora_controls_probe" >"$log" 2>"$shots/stderr.log" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
source "$src/tests/support/controls_check.sh"
run_checks
exit $fail
