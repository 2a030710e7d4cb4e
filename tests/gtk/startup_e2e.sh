#!/usr/bin/env bash
# A normal start of the real Linux program: the launcher window appears at the size of its
# template, centred on the work area, and neither Esc nor Enter closes it; a second start gives a
# second, independent launcher.
set -u
build=$1
src=$2
shots=$build/screenshots; mkdir -p "$shots"
home=$(mktemp -d /tmp/velmora-startup.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill $p 2>/dev/null; done; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

"$build/velmora" & pids+=($!)
win=$(timeout 20 xdotool search --sync --onlyvisible --pid "${pids[0]}" | head -1)
check "the launcher window appears" '[ -n "$win" ]'
[ -n "$win" ] || exit 1
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r sw sh < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
check "template size (444 x 289 dialog units at the desktop's font)" '[ "$WIDTH" -gt 600 ] && [ "$WIDTH" -lt 1000 ] && [ "$HEIGHT" -gt 400 ] && [ "$HEIGHT" -lt 700 ]'
check "centred on the work area" '[ $(( (sw - WIDTH) / 2 - X )) -ge -1 ] && [ $(( (sw - WIDTH) / 2 - X )) -le 1 ] && [ $(( (sh - HEIGHT) / 2 - Y )) -ge -1 ] && [ $(( (sh - HEIGHT) / 2 - Y )) -le 1 ]'

xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --window "$win" Escape Return KP_Enter
# Its answer comes after it has handled the keys, which reached it first.
check "the launcher answers after the keys" 'python3 "$src/tests/support/xping.py" "$win" 1 10'
check "Esc and Enter leave the launcher open" 'kill -0 ${pids[0]} 2>/dev/null && xdotool search --onlyvisible --pid ${pids[0]} >/dev/null'

"$build/velmora" & pids+=($!)
win2=$(timeout 20 xdotool search --sync --onlyvisible --pid "${pids[1]}" | head -1)
check "a second start gives a second launcher" '[ -n "$win2" ] && [ "$win2" != "$win" ] && kill -0 ${pids[0]}'
import -window root "$shots/startup.png"
exit $fail
