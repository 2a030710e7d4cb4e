#!/usr/bin/env bash
# A normal start of the real Windows program under Wine: the launcher window from template 102
# appears, and Esc and Enter do not close it.
set -u
build=$1
source_dir=$2
shots=$build/screenshots; mkdir -p "$shots"
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

WINE_RUN_TIMEOUT=60 "$source_dir/tools/wine-run.sh" "$build/Velmora.exe" &
runner=$!
trap 'kill $runner 2>/dev/null; pkill -f "Velmora.exe" 2>/dev/null' EXIT
win=""
for _ in $(seq 150); do
  for w in $(xdotool search --onlyvisible --classname 'velmora.exe' 2>/dev/null); do win=$w; done
  [ -n "$win" ] && break
  sleep 0.2
done
check "the launcher window appears" '[ -n "$win" ]'
[ -n "$win" ] || exit 1
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
check "template size in dialog units of its font" '[ "$WIDTH" -gt 600 ] && [ "$WIDTH" -lt 1000 ] && [ "$HEIGHT" -gt 400 ] && [ "$HEIGHT" -lt 700 ]'
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --window "$win" Escape Return
sleep 1
check "Esc and Enter leave the launcher open" 'xdotool search --onlyvisible --classname velmora.exe >/dev/null'
import -window root "$shots/startup-wine.png"
exit $fail
