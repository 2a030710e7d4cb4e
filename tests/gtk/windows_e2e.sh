#!/usr/bin/env bash
# The GTK backend's windows on a player's desktop (openbox, a tint2 panel, xcompmgr), driven
# with the real mouse and keyboard: maximizing onto the work area, the desktop's move loop,
# the caption bar's close, push buttons, a modal run's owner, a layered look with and without
# a compositing manager, and a double-click on an image button that is one click.
set -u
build=$1
src=$2
shots=$build/screenshots/windows-gtk
rm -rf "$shots"; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"

fail=0
probe=
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }
wait_for() {  # pattern [tenths of a second]
  local i
  for ((i = 0; i < ${2:-100}; i++)); do grep -aq -- "$1" "$log" && return 0; sleep 0.1; done
  return 1
}
count() { grep -ac -- "$1" "$log"; }
start() {  # scene
  log=$shots/$1.log
  : >"$log"
  "$build/tests/velmora_windows_probe" "$1" >"$log" 2>"$shots/$1.err" &
  probe=$!
  wait_for READY 200
}
finish() { [ -n "$probe" ] && kill "$probe" 2>/dev/null; wait "$probe" 2>/dev/null; probe=; }
geometry() {  # window name -> "X Y W H"
  local win
  win=$(xdotool search --sync --onlyvisible --name "$1" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  echo "$X $Y $WIDTH $HEIGHT"
}
pixel() {  # shot x y -> "r,g,b"
  convert "$shots/$1.png" -crop "1x1+$2+$3" -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}
cleanup() { finish; stop_desktop; }
trap cleanup EXIT

start_desktop || exit 1

# Maximized: exactly the work area beside the panel, reported as such.
check "maximize: the probe starts" 'start maximize'
check "maximize: kMaximized with the work area's size" 'wait_for "main SIZE 2 1920 1040 RECT 0 0 1920 1040"'
check "maximize: moved onto the work area's corner" '[ "$(count "main MOVE 0 0")" = 1 ]'
check "maximize: the window lies on the work area" '[ "$(geometry "Velmora maximize")" = "0 0 1920 1040" ]'
finish

# The move loop: a press handed to the desktop moves the window with the pointer.
check "drag: the probe starts" 'start drag'
xdotool mousemove 400 250 mousedown 1
check "drag: the press starts the move loop" 'wait_for "main DRAG"'
for ((i = 0; i < 50; i++)); do
  xdotool mousemove 450 300 mousemove 501 351 mousemove 500 350
  grep -aq "main MOVE 400 300" "$log" && break
done
xdotool mouseup 1
check "drag: OnMove tells the new place" 'wait_for "main MOVE 400 300"'
check "drag: the window is where the pointer took it" '[ "$(geometry "Velmora drag" | cut -d" " -f1-2)" = "400 300" ]'
finish

# The caption bar: the window manager frames the dialog, and its close is OnCancel.
check "frame: the probe starts" 'start frame'
win=$(xdotool search --sync --onlyvisible --name "Velmora frame" | head -1)
extents=$(xprop -id "$win" _NET_FRAME_EXTENTS)
check "frame: the window manager gave it a caption bar ($extents)" \
  '[ "$(echo "$extents" | sed "s/.*= //" | cut -d, -f3 | tr -d " ")" -gt 0 ]'
xdotool windowactivate --sync "$win" key alt+F4
check "frame: closing it from the desktop is OnCancel" 'wait_for "main CANCEL"'
finish

# Push buttons: a click is the parent's OnCommand, Enter presses the default one.
check "buttons: the probe starts" 'start buttons'
read -r bx by _ _ <<<"$(geometry "Velmora buttons")"
xdotool mousemove $((bx + 80)) $((by + 40)) click 1
check "buttons: a click is OnCommand(7)" 'wait_for "main COMMAND 7"'
xdotool key Return
check "buttons: Enter presses the default button" 'wait_for "main COMMAND 8"'
check "buttons: Enter is not OnOK while a default button exists" '[ "$(count "main OK")" = 0 ]'
finish

# A modal run: its owner hears nothing until the run ends.
check "modal: the probe starts" 'start modal'
check "modal: the owner was disabled" 'wait_for "main ENABLE 0"'
xdotool mousemove 200 200 click 1
xdotool mousemove 800 150 click 1
check "modal: the modal dialog hears its click and ends" 'wait_for "MODAL 3"'
check "modal: the owner heard nothing meanwhile" '[ "$(count "main MOUSE")" = 0 ]'
check "modal: the owner got its input back" 'wait_for "main ENABLE 1"'
xdotool mousemove 200 200 click 1
check "modal: then the owner hears its clicks" 'wait_for "main MOUSE left-down"'
finish

# Mouse buttons: the second press of a double-click is a double; the dialog sees every button
# event first, its children's too, and here makes right buttons left ones.
check "clicks: the probe starts" 'start clicks'
read -r cx cy _ _ <<<"$(geometry "Velmora clicks")"
xdotool mousemove $((cx + 100)) $((cy + 150)) click --repeat 2 --delay 60 1
xdotool mousemove $((cx + 300)) $((cy + 150)) click --repeat 2 --delay 60 3
xdotool mousemove $((cx + 100)) $((cy + 150)) click 1
check "clicks: the last click arrives" 'wait_for "main TRANSLATE left-down" && for ((i = 0; i < 100; i++)); do [ "$(count "main TRANSLATE left-down")" = 2 ] && break; sleep 0.1; done; true'
mine=$(grep -a "MOUSE" "$log" | tr '\n' ' ')
seen=$(grep -a "TRANSLATE" "$log" | tr '\n' ' ')
check "clicks: a double-click on the dialog is down, up, double, up ($mine)" \
  '[ "$(grep -a "main MOUSE" "$log" | head -4 | tr "\n" " ")" = "main MOUSE left-down main MOUSE left-up main MOUSE left-double main MOUSE left-up " ]'
check "clicks: the dialog saw the child's right buttons first ($seen)" \
  '[ "$(grep -a TRANSLATE "$log" | sed -n 5,8p | tr "\n" " ")" = "main TRANSLATE right-down main TRANSLATE right-up main TRANSLATE right-double main TRANSLATE right-up " ]'
check "clicks: the child got them as left buttons" \
  '[ "$(grep -a "child MOUSE" "$log" | tr "\n" " ")" = "child MOUSE left-down child MOUSE left-up child MOUSE left-double child MOUSE left-up " ]'
finish

# A layered look: the transparent border shows the red dialog below, with a compositing manager
# (per-pixel alpha) and without one (the window's shape).
layered_check() {  # name composited(0|1)
  scene=$1
  check "$scene: the probe starts" 'start layered'
  check "$scene: the surface was shown" 'wait_for "LAYERED 1"'
  check "$scene: GTK sees a compositing manager: $2" "wait_for 'COMPOSITED $2'"
  xdotool mousemove 1000 800
  local i
  for ((i = 0; i < 100; i++)); do
    import -window root "$shots/$scene.png"
    [ "$(pixel "$scene" 400 400)" = "0,0,255" ] && [ "$(pixel "$scene" 250 250)" = "255,0,0" ] && break
  done
  check "$scene: the border shows the red dialog below ($(pixel "$scene" 310 310))" \
    '[ "$(pixel "$scene" 310 310)" = "255,0,0" ]'
  check "$scene: the middle is the surface's blue" '[ "$(pixel "$scene" 400 400)" = "0,0,255" ]'
  check "$scene: outside both, the ground" '[ "$(pixel "$scene" 250 250)" = "255,0,0" ]'
  finish
}
# The screenshot is taken again until both windows are drawn.
layered_check layered-composited 1
stop_desktop
start_desktop --no-compositor || exit 1
layered_check layered-shaped 0

# A double-click on an image button is one click, as on Windows; two slow clicks are two.
log=$shots/controls.log
"$build/tests/velmora_controls_probe" >"$log" 2>"$shots/controls.err" &
probe=$!
check "double-click: the controls window starts" 'wait_for READY 600'
win=$(xdotool search --sync --onlyvisible --name "Velmora controls" | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r px py pw ph <<<"$(grep -a "^PLACE 3001 " "$log" | tail -1 | cut -d' ' -f3-)"
read -r qx qy qw qh <<<"$(grep -a "^PLACE 3006 " "$log" | tail -1 | cut -d' ' -f3-)"
xdotool mousemove $((X + px + pw / 2)) $((Y + py + ph / 2)) click --repeat 2 --delay 60 1
# A click on another button afterwards: once it is heard, everything before it was.
xdotool mousemove $((X + qx + qw / 2)) $((Y + qy + qh / 2)) click 1
check "double-click: the other button's click arrives" 'wait_for "COMMAND 3006"'
check "double-click: one command for the double-click" '[ "$(count "COMMAND 3001")" = 1 ]'
xdotool mousemove $((X + px + pw / 2)) $((Y + py + ph / 2)) click --repeat 2 --delay 900 1
xdotool mousemove $((X + qx + qw / 2)) $((Y + qy + qh / 2)) click 1
check "double-click: the second sentinel arrives" '[ "$(wait_for "COMMAND 3006" && count "COMMAND 3006")" ] && for ((i = 0; i < 100; i++)); do [ "$(count "COMMAND 3006")" = 2 ] && break; sleep 0.1; done; [ "$(count "COMMAND 3006")" = 2 ]'
check "double-click: two slow clicks are two commands" '[ "$(count "COMMAND 3001")" = 3 ]'
finish
exit $fail
