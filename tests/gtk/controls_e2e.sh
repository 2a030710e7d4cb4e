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
window_owner() { echo "$pid"; }
run_checks

# The contact sheet of the art and the controls' looks, for people to review with the shots.
sheet=$build/screenshots/contact-sheet.png
rm -f "$sheet"
"$build/velmora_contact_sheet" "$sheet" >/dev/null
check "the contact sheet is drawn" '[ "$(identify -format %w "$sheet" 2>/dev/null)" = 1400 ]'
finish
