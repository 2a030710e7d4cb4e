#!/usr/bin/env bash
# The skinned controls on the real Win32 backend under Wine, driven with the real mouse (Wine's
# windows are X windows): looks on screen against the program's pictures, the pressed offset,
# the caption, render requests and clicks.
set -u
build=$1
src=$2
shots=$build/screenshots/controls-wine
rm -rf "$shots"; mkdir -p "$shots"
log=$shots/window.log
# A session of its own, so that the Wine process under the runner goes too when the checks end.
WINE_RUN_TIMEOUT=240 setsid bash "$src/tools/wine-run.sh" "$build/tests/velmora_controls_probe.exe" >"$log" 2>"$shots/stderr.log" &
pid=$!
trap 'kill -- -$pid 2>/dev/null' EXIT
source "$src/tests/support/controls_check.sh"
window_owner() { wine_pid "$pid" velmora_controls_probe.exe; }
run_checks
finish
