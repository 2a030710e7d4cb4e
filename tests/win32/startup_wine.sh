#!/usr/bin/env bash
# A normal start of the real Windows program under Wine: the launcher window appears at its
# picture's size, placed by the work area's size, and Esc and Enter do not close it.
set -u
build=$1
source_dir=$2
shots=$build/screenshots; mkdir -p "$shots"
source "$source_dir/tests/support/checks.sh"

# A prefix of this script's own unless the test command gives one, so that ending the program
# ends only what runs in it.
own=""
if [ -z "${WINEPREFIX:-}" ]; then
  own=$(mktemp -d /tmp/velmora-startup-wine.XXXXXX)
  export WINEPREFIX=$own/prefix HOME=$own/home
  mkdir -p "$HOME"
fi
WINE_RUN_TIMEOUT=60 "$source_dir/tools/wine-run.sh" "$build/Velmora.exe" &
runner=$!
trap 'kill $runner 2>/dev/null; WINEPREFIX=$WINEPREFIX timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null; [ -n "$own" ] && rm -rf "$own"' EXIT
# The launcher is the program's window of the picture's size (its login dialog is another),
# found by the Windows program's pid below the runner.
pid= win=
wait_until 200 'pid=$(wine_pid $runner Velmora.exe)'
check "the program runs under Wine" '[ -n "$pid" ]'
wait_until 200 'win=$(sized $pid 1304 832 | head -1); [ -n "$win" ]'
check "the launcher window appears" '[ -n "$win" ]'
[ -n "$win" ] || { for w in $(windows_of_pid "$pid"); do xdotool getwindowgeometry "$w"; done; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r aw ah < <(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *[0-9-]*, *[0-9-]*, *\([0-9]*\), *\([0-9]*\).*/\1 \2/p')
[ -n "${aw:-}" ] || read -r aw ah < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
check "the picture's size" '[ "$WIDTH" = 1304 ] && [ "$HEIGHT" = 832 ]'
check "placed at half of what the work area leaves beside the picture" '[ "$X" = $(( (aw - 1304) / 2 )) ] && [ "$Y" = $(( (ah - 832) / 2 )) ]'
check "the launcher has the focus" 'focus_on $win'
xdotool key Escape Return
# Wine answers a ping each time the program's thread looks for input, so answers to ten pings in
# a row mean that its loop has gone round at least ten times since the keys came: enough to have
# handled each of their messages.
check "the launcher answers after the keys" 'python3 "$source_dir/tests/support/xping.py" "$win" 10 20'
check "Esc and Enter leave the launcher open" 'kill -0 $runner 2>/dev/null && visible $pid $win'
import -window root "$shots/startup-wine.png"
finish
