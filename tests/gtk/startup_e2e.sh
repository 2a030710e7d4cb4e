#!/usr/bin/env bash
# A normal start of the real Linux program: the launcher window appears at the size of its
# picture, centred on a span as large as the work area, and neither Esc nor Enter closes it; a
# second start while it runs opens no launcher of its own and ends by itself with exit code 0,
# and the first goes on (tests/gtk/one_copy_e2e.sh brings the first to the front on a desktop).
set -u
build=$1
src=$2
shots=$build/screenshots; mkdir -p "$shots"
home=$(mktemp -d /tmp/velmora-startup.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill $p 2>/dev/null; done; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
source "$src/tests/support/checks.sh"

"$build/velmora" & pids+=($!)
# The launcher is the program's window of the picture's size (its login dialog is another).
launcher_of() { wait_sized "$1" 1304 832 67; }
win=$(launcher_of "${pids[0]}")
check "the launcher window appears" '[ -n "$win" ]'
[ -n "$win" ] || exit 1
eval "$(xdotool getwindowgeometry --shell "$win")"
# The work area's size (the whole screen when no panel takes a part of it).
read -r aw ah < <(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *[0-9-]*, *[0-9-]*, *\([0-9]*\), *\([0-9]*\).*/\1 \2/p')
[ -n "${aw:-}" ] || read -r aw ah < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
check "the picture's size" '[ "$WIDTH" = 1304 ] && [ "$HEIGHT" = 832 ]'
check "placed at half of what the work area leaves beside the picture" '[ "$X" = $(( (aw - 1304) / 2 )) ] && [ "$Y" = $(( (ah - 832) / 2 )) ]'

check "the launcher has the focus" 'focus_on "$win"'

# The engine paints with its processor painters where no GPU render node can be used (the test
# machines have none), with its own choice where one can; its web process inherits that.
painters() {
  local p
  for p in $(descendants "${pids[0]}"); do
    [ "$(cat /proc/$p/comm 2>/dev/null)" = WebKitWebProces ] || continue
    tr '\0' '\n' </proc/$p/environ | grep -q '^WEBKIT_SKIA_ENABLE_CPU_RENDERING=1$' && echo processor || echo engine
    return
  done
}
expected=processor
for node in /dev/dri/renderD*; do [ -r "$node" ] && [ -w "$node" ] && expected=engine; done
if [ -z "${WEBKIT_SKIA_ENABLE_CPU_RENDERING+set}" ]; then
  wait_until 100 '[ -n "$(painters)" ]'
  check "the web process paints with the painters chosen for this machine ($expected)" '[ "$(painters)" = "$expected" ]'
fi
xdotool key Escape Return KP_Enter
# Its answer comes after it has handled the keys, which reached it first.
check "the launcher answers after the keys" 'python3 "$src/tests/support/xping.py" "$win" 1 10'
check "Esc and Enter leave the launcher open" 'kill -0 ${pids[0]} 2>/dev/null && visible ${pids[0]} $win'

"$build/velmora" & pids+=($!)
second=${pids[1]}
wait_until 100 'ended $second'
code=
ended "$second" && { wait "$second"; code=$?; }
check "a second start ends by itself with exit code 0" '[ "$code" = 0 ]'
check "the first copy goes on, its launcher shown" 'kill -0 ${pids[0]} && visible ${pids[0]} $win'
import -window root "$shots/startup.png"
exit $fail
