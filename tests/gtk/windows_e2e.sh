#!/usr/bin/env bash
# The GTK backend's windows on a player's desktop (openbox, a tint2 panel, xcompmgr), driven
# with the real mouse and keyboard: maximizing onto the work area, a size the window manager
# keeps while the panel goes and comes, the desktop's move loop,
# the caption bar's close, push buttons, a modal run's owner, a layered look with and without
# a compositing manager, and a double-click on an image button that is one click.
set -u
build=$1
src=$2
shots=$build/screenshots/windows-gtk
rm -rf "$shots"; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"

probe=
# Waits until the number of lines matching $1 is $2 ($3 for another test than =).
count_is() { local pattern=$1 n=$2 op=${3:-=}; wait_until 34 '[ "$(count "$pattern")" $op "$n" ]'; }
start() {  # scene
  log=$shots/$1.log
  : >"$log"
  "$build/tests/velmora_windows_probe" "$1" >"$log" 2>"$shots/$1.err" &
  probe=$!
  wait_for READY 67
}
# The same with a pipe to the scene's standard input, which ask writes to: one request a line.
start_asking() {  # scene
  rm -f "$shots/$1.in" && mkfifo "$shots/$1.in"
  log=$shots/$1.log
  : >"$log"
  "$build/tests/velmora_windows_probe" "$1" <"$shots/$1.in" >"$log" 2>"$shots/$1.err" &
  probe=$!
  exec 7>"$shots/$1.in"
  wait_for READY 67
}
ask() { echo "$*" >&7 && wait_for "ASK $*"; }
end_probe() {
  [ -n "$probe" ] && kill "$probe" 2>/dev/null; wait "$probe" 2>/dev/null; probe=
  exec 7>&-
}
# "X Y W H" of the probe's window named $1.
window_place() {
  local win= name=$1
  wait_until 67 'win=$(named_window $probe "$name")'
  eval "$(xdotool getwindowgeometry --shell "$win")"
  echo "$X $Y $WIDTH $HEIGHT"
}
# "X Y W H" of the probe's window named $1, as xwininfo has it (no frame counted twice).
xwininfo_place() {
  local win= name=$1
  wait_until 67 'win=$(named_window $probe "$name")'
  xwininfo -id "$win" | sed -n 's/.*\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' ' | sed 's/ $//'
}
rgb() {  # shot x y -> "r,g,b"
  convert "$shots/$1.png" -crop "1x1+$2+$3" -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}
cleanup() { end_probe; stop_desktop; }
trap cleanup EXIT

start_desktop || exit 1

# Maximized: exactly the work area beside the panel, reported as such.
check "maximize: the probe starts" 'start maximize'
check "maximize: kMaximized with the work area's size" 'wait_for "main SIZE 2 1920 1040 RECT 0 0 1920 1040"'
check "maximize: moved onto the work area's corner" '[ "$(count "main MOVE 0 0")" = 1 ]'
check "maximize: the window lies on the work area" '[ "$(window_place "Velmora maximize")" = "0 0 1920 1040" ]'
end_probe

# A size the window manager keeps is a size: openbox resizes a maximized window when the panel
# goes and comes, and keeps it maximized when the program asks for another size (as the game
# window does when the work area it read is no longer the one openbox maximizes onto). The
# window hears the size it really has each time, and its rectangle says so.
check "kept: the probe starts" 'start_asking kept'
check "kept: maximized on the work area beside the panel" 'wait_for "main SIZE 2 1920 1040 RECT 0 0 1920 1040"'
check "kept: the panel goes" 'desktop_stop_panel'
check "kept: openbox gives it the whole screen, and it hears so" 'wait_for "main SIZE 0 1920 1080 RECT 0 0 1920 1080"'
check "kept: a move to the old work area is asked for" 'ask 0 0 1920 1040'
check "kept: openbox keeps the whole screen, and the window hears that size" \
  'count_is "main SIZE 0 1920 1080 RECT 0 0 1920 1080" 2'
check "kept: the panel comes back" 'desktop_start_panel'
check "kept: openbox gives it the work area beside the panel, and it hears so" \
  'wait_for "main SIZE 0 1920 1040 RECT 0 0 1920 1040"'
check "kept: a move to the whole screen is asked for" 'ask 0 0 1920 1080'
check "kept: openbox keeps the work area, and the window hears that size" \
  'count_is "main SIZE 0 1920 1040 RECT 0 0 1920 1040" 2'
check "kept: a move to a smaller size is asked for" 'ask 100 100 800 600'
check "kept: openbox keeps it maximized, and the window hears that size" \
  'count_is "main SIZE 0 1920 1040 RECT 0 0 1920 1040" 3'
check "kept: the window lies where it says" '[ "$(xwininfo_place "Velmora kept")" = "0 0 1920 1040" ]'
check "kept: nothing else was heard ($(grep -a "main SIZE" "$log" | tr "\n" " "))" '[ "$(count "main SIZE")" = 6 ]'
end_probe

# The move loop: a press handed to the desktop moves the window with the pointer.
check "drag: the probe starts" 'start drag'
xdotool mousemove 400 250 mousedown 1
check "drag: the press starts the move loop" 'wait_for "main DRAG"'
wait_until 17 'xdotool mousemove 450 300 mousemove 501 351 mousemove 500 350; logged "main MOVE 400 300"'
xdotool mouseup 1
check "drag: OnMove tells the new place" 'wait_for "main MOVE 400 300"'
check "drag: the window is where the pointer took it" '[ "$(window_place "Velmora drag" | cut -d" " -f1-2)" = "400 300" ]'
end_probe

# The caption bar: the window manager frames the dialog, and its close is OnCancel.
check "frame: the probe starts" 'start frame'
win=
wait_until 67 'win=$(named_window $probe "Velmora frame")'
extents=$(xprop -id "$win" _NET_FRAME_EXTENTS)
check "frame: the window manager gave it a caption bar ($extents)" \
  '[ "$(echo "$extents" | sed "s/.*= //" | cut -d, -f3 | tr -d " ")" -gt 0 ]'
xdotool windowactivate --sync "$win" key alt+F4
check "frame: closing it from the desktop is OnCancel" 'wait_for "main CANCEL"'
end_probe

# Push buttons: a click is the parent's OnCommand, Enter presses the default one.
check "buttons: the probe starts" 'start buttons'
read -r bx by _ _ <<<"$(window_place "Velmora buttons")"
xdotool mousemove $((bx + 80)) $((by + 40)) click 1
check "buttons: a click is OnCommand(7)" 'wait_for "main COMMAND 7"'
xdotool key Return
check "buttons: Enter presses the default button" 'wait_for "main COMMAND 8"'
check "buttons: Enter is not OnOK while a default button exists" '[ "$(count "main OK")" = 0 ]'
end_probe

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
end_probe

# Mouse buttons: the second press of a double-click is a double; the dialog sees every button
# event first, its children's too, and here makes right buttons left ones.
check "clicks: the probe starts" 'start clicks'
read -r cx cy _ _ <<<"$(window_place "Velmora clicks")"
xdotool mousemove $((cx + 100)) $((cy + 150)) click --repeat 2 --delay 60 1
xdotool mousemove $((cx + 300)) $((cy + 150)) click --repeat 2 --delay 60 3
xdotool mousemove $((cx + 100)) $((cy + 150)) click 1
check "clicks: the last click arrives" 'count_is "main TRANSLATE left-down" 2'
mine=$(grep -a "MOUSE" "$log" | tr '\n' ' ')
seen=$(grep -a "TRANSLATE" "$log" | tr '\n' ' ')
check "clicks: a double-click on the dialog is down, up, double, up ($mine)" \
  '[ "$(grep -a "main MOUSE" "$log" | head -4 | tr "\n" " ")" = "main MOUSE left-down main MOUSE left-up main MOUSE left-double main MOUSE left-up " ]'
check "clicks: the dialog saw the child's right buttons first ($seen)" \
  '[ "$(grep -a TRANSLATE "$log" | sed -n 5,8p | tr "\n" " ")" = "main TRANSLATE right-down main TRANSLATE right-up main TRANSLATE right-double main TRANSLATE right-up " ]'
check "clicks: the child got them as left buttons" \
  '[ "$(grep -a "child MOUSE" "$log" | tr "\n" " ")" = "child MOUSE left-down child MOUSE left-up child MOUSE left-double child MOUSE left-up " ]'
# Labels: the one that reports clicks hears its own; the other's go to the dialog.
xdotool mousemove $((cx + 50)) $((cy + 80)) click 1
check "clicks: a label that reports clicks hears them" 'wait_for "loud MOUSE left-up"'
before=$(count "main MOUSE left-up")
xdotool mousemove $((cx + 50)) $((cy + 20)) click 1
check "clicks: a label that does not, lets the dialog hear them" \
  'count_is "main MOUSE left-up" "$before" -gt'
check "clicks: and hears nothing itself" '! grep -aq "quiet MOUSE" "$log"'
check "clicks: the reporting label kept its click from the dialog" '[ "$(count "main MOUSE")" = 8 ]'
end_probe

# A layered look: the transparent border shows the red dialog below, with a compositing manager
# (per-pixel alpha) and without one (the window's shape).
layered_check() {  # name composited(0|1)
  scene=$1
  check "$scene: the probe starts" 'start layered'
  check "$scene: the surface was shown" 'wait_for "LAYERED 1"'
  check "$scene: GTK sees a compositing manager: $2" "wait_for 'COMPOSITED $2'"
  xdotool mousemove 1000 800
  wait_until 34 'import -window root "$shots/$scene.png" && [ "$(rgb "$scene" 400 400)" = "0,0,255" ] && [ "$(rgb "$scene" 250 250)" = "255,0,0" ]'
  check "$scene: the border shows the red dialog below ($(rgb "$scene" 310 310))" \
    '[ "$(rgb "$scene" 310 310)" = "255,0,0" ]'
  check "$scene: the middle is the surface's blue" '[ "$(rgb "$scene" 400 400)" = "0,0,255" ]'
  check "$scene: outside both, the ground" '[ "$(rgb "$scene" 250 250)" = "255,0,0" ]'
  end_probe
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
check "double-click: the controls window starts" 'wait_for READY 200'
win=
wait_until 67 'win=$(named_window $probe "Velmora controls")'
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r px py pw ph <<<"$(place 3001)"
read -r qx qy qw qh <<<"$(place 3006)"
xdotool mousemove $((X + px + pw / 2)) $((Y + py + ph / 2)) click --repeat 2 --delay 60 1
# A click on another button afterwards: once it is heard, everything before it was.
xdotool mousemove $((X + qx + qw / 2)) $((Y + qy + qh / 2)) click 1
check "double-click: the other button's click arrives" 'wait_for "COMMAND 3006"'
check "double-click: one command for the double-click" '[ "$(count "COMMAND 3001")" = 1 ]'
xdotool mousemove $((X + px + pw / 2)) $((Y + py + ph / 2)) click --repeat 2 --delay 900 1
xdotool mousemove $((X + qx + qw / 2)) $((Y + qy + qh / 2)) click 1
check "double-click: the second sentinel arrives" 'count_is "COMMAND 3006" 2'
check "double-click: two slow clicks are two commands" '[ "$(count "COMMAND 3001")" = 3 ]'
end_probe
finish
