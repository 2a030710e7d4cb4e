#!/usr/bin/env bash
# A normal start of the real Windows program under Wine: the launcher window from template 102
# appears, and Esc and Enter do not close it.
set -u
build=$1
source_dir=$2
shots=$build/screenshots; mkdir -p "$shots"
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

# The runner ends the program when it is ended itself (tools/wine-run.sh).
WINE_RUN_TIMEOUT=60 "$source_dir/tools/wine-run.sh" "$build/Velmora.exe" &
runner=$!
trap 'kill $runner 2>/dev/null' EXIT
win=$(timeout 30 xdotool search --sync --onlyvisible --classname 'velmora.exe' 2>/dev/null | tail -1)
check "the launcher window appears" '[ -n "$win" ]'
[ -n "$win" ] || exit 1
# The window may come at a first size and be resized from its template: the size is judged
# once it holds, or as it is after ten seconds.
sized() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$WIDTH" -gt 600 ] && [ "$WIDTH" -lt 1000 ] && [ "$HEIGHT" -gt 400 ] && [ "$HEIGHT" -lt 700 ]
}
wait_sized() { for _ in $(seq 100); do sized && return 0; sleep 0.1; done; sized; }
check "template size in dialog units of its font" 'wait_sized'
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --window "$win" Escape Return
# Wine answers a ping each time the program's thread looks for input, so answers to ten pings in
# a row mean that its loop has gone round at least ten times since the keys came: enough to have
# handled each of their messages.
check "the launcher answers after the keys" 'python3 "$source_dir/tests/support/xping.py" "$win" 10 20'
check "Esc and Enter leave the launcher open" 'kill -0 $runner 2>/dev/null && xdotool search --onlyvisible --classname velmora.exe >/dev/null'
import -window root "$shots/startup-wine.png"
exit $fail
