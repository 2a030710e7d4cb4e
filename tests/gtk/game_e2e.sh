#!/usr/bin/env bash
# The game window on the real GTK backend, on a player's desktop (openbox, a tint2 panel with a
# tray, xcompmgr), driven with xdotool through tests/support/game_demo.h: maximized on the work
# area, the toolbar at its places and in its pictures, the move loop by the band (left and right
# button, over the label), double-clicks, the edge drag's minimum, keys that must not close it,
# top-up through a recording default browser, the boss key chosen in its dialog and working while
# the exit question is open, and exit -> Yes ending the program.
set -u
build=$1
src=$2
shots=$build/screenshots/game-gtk
rm -rf "$shots"; mkdir -p "$shots"
log=$shots/window.log
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmora-game.XXXXXX")
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data
export LANG=C LC_ALL=C  # the message boxes' buttons read _Yes and _No

source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
# The default browser records each address it is given, one line per call.
opened=$tmp/opened
recording_browser "$opened"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  stop_desktop
  rm -rf "$tmp"
}
trap cleanup EXIT

source "$src/tests/support/places.sh"
source "$src/tests/support/game_probe.sh"

start_desktop || exit 1
# openbox republishes the work area while the panel settles: read it once it counts the panel.
wait_until 100 desktop_workarea_ready
read -r _ _ areaw areah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
echo "work area: 0 0 $areaw $areah"

"$build/tests/velmora_game_probe" --sid 7 --acc bob --url about:blank --hotkey 0x065A >"$log" 2>"$shots/stderr.log" &
pid=$!
check "the game window starts" 'wait_for "^game window ready" 200'
win=$(wait_named "$pid" Velmora 67)
check "the game window is on the screen" '[ -n "$win" ]'
[ -n "$win" ] || exit 1

# --- Maximized exactly on the work area -----------------------------------------------------
check "maximized exactly on the work area" 'wait_geometry "$win" "0 0 $areaw $areah" 34'
check "the window's own size change reports the work area" 'wait_for "^SIZE 2 $areaw $areah" 34'
refresh_origin

# --- The toolbar at its places, in its pictures ---------------------------------------------
xdotool mousemove --sync 700 500
shot toolbar
cp "$shots/toolbar.png" "$build/screenshots/game-window.png"
W=$areaw
# The places and pictures the program's own layout gives (tests/support/places.sh); the logo
# stays where it was made, at the band's corner.
declare -A want_x=([65535]=0) want_y=([65535]=0) picture=([65535]=${toolbar_normal[65535]})
for id in 3006 3005 3004 3007 3009 3008 3003 3002 3001; do
  want_x[$id]=$((W - toolbar_right[$id])); want_y[$id]=${toolbar_top[$id]}; picture[$id]=${toolbar_normal[$id]}
done
for id in 3006 3005 3004 3007 3009 3008 3003 3002 3001 65535; do
  read -r bx by bw bh <<<"$(place $id)"
  check "button $id at (${want_x[$id]}, ${want_y[$id]})" '[ "$bx" = "${want_x[$id]}" ] && [ "$by" = "${want_y[$id]}" ]'
  size=$(identify -format %w "$src/res/png/${picture[$id]}.png")
  top=$(( (bh - size) / 2 ))
  crop "b$id" toolbar "$bx" $((by + top)) "$size" "$size"
  expect "exp$id" black "${picture[$id]}" "$size" "$size"
  check "button $id shows picture ${picture[$id]} on screen" '[ "$(differ "b$id" "exp$id")" -le $((size * size / 20)) ]'
done
read -r lx ly lw lh <<<"$(place 1005)"
convert "$shots/toolbar.png" -crop "${lw}x${lh}+$((wx + lx))+$((wy + ly))" +repage "$shots/label.png"
check "the label shows white text on black" '[ "$(convert "$shots/label.png" -colorspace gray -threshold 60% -format "%[fx:round(mean*w*h)]" info:)" -ge 20 ]'
read -r px py pw ph <<<"$(place 1000)"
check "the page at (2, 40, W - 4, H - 42)" '[ "$px $py $pw $ph" = "2 40 $((areaw - 4)) $((areah - 42))" ]'

# --- Keys that must not close it ------------------------------------------------------------
# The game window leaves every key to its page, as on Windows: Esc and Enter are never its
# Cancel and OK, whatever the page does with them; the window manager's close request (Alt+F4)
# is its Cancel. The probe logs what the window hears; the close request comes last, and its
# CANCEL is the sign that the keys before it have been dealt with.
check "the game window has the focus" 'focus_on "$win"'
pong "$win"
oks=$(count "^OK$") cancels=$(count "^CANCEL$")
xdotool key --clearmodifiers Escape
xdotool key --clearmodifiers Return
xdotool key --clearmodifiers alt+F4
check "alt+F4 reaches the window as CANCEL" 'wait_more "^CANCEL$" "$cancels" 17'
check "Esc and Enter are not the window's Cancel and OK" \
  '[ "$(count "^OK$")" = "$oks" ] && [ "$(count "^CANCEL$")" = $((cancels + 1)) ]'
check "Esc, Enter and Alt+F4 leave it open" 'kill -0 "$pid" 2>/dev/null && visible $pid $win'

# --- Top-up and official site through the default browser -----------------------------------
xdotool mousemove --sync $(centre "$(place 3002)") click 1
check "top-up: the command runs" 'wait_for "^COMMAND 3002" 17'
wait_until 17 '[ -s "$opened" ]'
portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
check "top-up opens the pay page with the login values" 'grep -qx "$portal/url/pay.php?server=7&account=bob" "$opened"'
# A double-click on a toolbar button is one click.
xdotool mousemove --sync $(centre "$(place 3003)") click --repeat 2 --delay 80 1; pong
check "a double-click on the official-site button opens one page" '[ "$(grep -c "guanwang.php?gn=qzlt" "$opened")" = 1 ]'

# --- The stored boss key works from the start -----------------------------------------------
n=$(count "^HOTKEY 1001")
xdotool mousemove 700 500
xdotool key ctrl+alt+z
check "the stored boss key hides the window" 'wait_more "^HOTKEY 1001 SHOWN 0" 0 17 && wait_visible 0'
xdotool key ctrl+alt+z
check "pressed again it shows the window" 'wait_more "^HOTKEY 1001 SHOWN 1" 0 17 && wait_visible 1'

# --- Boss key chosen in its dialog by typing it ---------------------------------------------
choose_boss_key ctrl+shift+F12 boss-key
check "the boss-key dialog opens" '[ -n "$dlg" ]'
if [ -n "$dlg" ]; then
  # Ctrl+Shift+F12: F12 is 0x7B, control 0x02 and shift 0x01: 0x037B.
  check "OK stores Ctrl+Shift+F12 and registers it" 'wait_for "^BOSSKEY 891 REGISTERED 1" 17'
  check "the dialog closes" '! window_named 设置老板键 >/dev/null'
fi
n=$(count "^HOTKEY 1001")
xdotool mousemove 700 500
xdotool key ctrl+alt+z; pong
check "the old combination is released" '[ "$(count "^HOTKEY 1001")" = "$n" ] && visible $pid $win'
xdotool key ctrl+shift+F12
check "the new combination hides the window" 'wait_more "^HOTKEY 1001" "$n" 17 && wait_visible 0'
xdotool key ctrl+shift+F12
check "and shows it again" 'wait_more "^HOTKEY 1001" $((n + 1)) 17 && wait_visible 1'

# Esc in the dialog keeps the stored combination, whatever was typed.
settle
xdotool mousemove --sync $(centre "$(place 3008)") click 1
dlg=$(wait_named "$pid" 设置老板键 34)
n=$(count "^BOSSKEY 891 REGISTERED 1")
if [ -n "$dlg" ]; then
  read -r dx dy _ <<<"$(where "$dlg")"
  xdotool mousemove --sync $((dx + fx + fw / 2)) $((dy + fy + fh / 2)) click 1; pong "${dlg:-$win}"
  xdotool key ctrl+alt+z; pong
  check "the window $dlg has the focus" 'focus_on $dlg'; pong "$dlg"
  xdotool key Escape
fi
check "Esc cancels the dialog and keeps Ctrl+Shift+F12" 'wait_more "^BOSSKEY 891 REGISTERED 1" "$n" 17'

# --- The hide button and the boss key share one flag ----------------------------------------
settle
xdotool mousemove --sync $(centre "$(place 3007)") click 1
check "the hide button hides the window" 'wait_for "^COMMAND 3007" 17 && wait_visible 0'
xdotool mousemove 700 500
xdotool key ctrl+shift+F12
check "the boss key brings it back" 'wait_visible 1'

# --- The boss key while the exit question is open -------------------------------------------
settle
xdotool mousemove --sync $(centre "$(place 3006)") click 1
ask=$(wait_named "$pid" 提示 34)
check "exit asks its question" '[ -n "$ask" ]'
shot exit-question
n=$(count "^HOTKEY 1001")
xdotool key ctrl+shift+F12
check "the boss key hides the window while the question is open" 'wait_more "^HOTKEY 1001" "$n" 17 && wait_visible 0'
xdotool key ctrl+shift+F12
check "and shows it again" 'wait_more "^HOTKEY 1001" $((n + 1)) 17 && wait_visible 1'
if [ -n "$ask" ]; then
  check "the window $ask has the focus" 'focus_on $ask'; pong "$ask"
  # A Yes/No question has no answer for Esc, as on Windows: it stays until No.
  xdotool key Escape; pong "$ask"
  check "Esc leaves the question open" 'window_named 提示 >/dev/null'
  # A button's mnemonic or Enter shows the button pressed for a moment before it answers: the
  # answer is seen when the question is gone, and only then is the game window free for a click.
  xdotool key alt+n
  check "No closes the question" 'wait_until 17 "! window_named 提示 >/dev/null"'
fi
check "No keeps the game" 'kill -0 "$pid" 2>/dev/null && visible $pid $win'

# --- Clear cache: its message, with the boss key working while it is open ---------------------
settle
xdotool mousemove --sync $(centre "$(place 3009)") click 1
stem=$(basename "$build/tests/velmora_game_probe"); stem=${stem%%.*}
box=$(wait_named "$pid" "$stem" 34)
check "clear cache shows its message with the program's stem ($stem) as caption" '[ -n "$box" ]'
shot cache-message
n=$(count "^HOTKEY 1001")
xdotool key ctrl+shift+F12
check "the boss key hides the window while the message is open" 'wait_more "^HOTKEY 1001" "$n" 17 && wait_visible 0'
xdotool key ctrl+shift+F12
check "and shows it again" 'wait_more "^HOTKEY 1001" $((n + 1)) 17 && wait_visible 1'
if [ -n "$box" ]; then
  check "the window $box has the focus" 'focus_on $box'; pong "$box"
  xdotool key Return
fi
check "OK closes the message and the game stays" 'wait_until 17 "! window_named \"\$stem\" >/dev/null" && kill -0 "$pid" && visible $pid $win'

# --- Double-click restores and maximizes ----------------------------------------------------
settle
first=$(lines | grep -a "^game window ready" | head -1 | cut -d' ' -f6-7)  # the template's size
read -r tw th <<<"$first"
xdotool mousemove --sync 600 20 click --repeat 2 --delay 80 1
check "a double-click restores the window to its size before maximizing ($tw x $th)" 'wait_geometry "$win" "* * $tw $th" 17'
refresh_origin
xdotool mousemove --sync $((wx + 600)) $((wy + 20)) click --repeat 2 --delay 80 1
check "a double-click maximizes it onto the work area again" 'wait_geometry "$win" "0 0 $areaw $areah" 17'
n=$(count "^SIZE 0 $tw $th$")
xdotool mousemove --sync 600 20 click --repeat 2 --delay 80 1
wait_geometry "$win" "* * $tw $th" 17 >/dev/null
# The window manager gives the window its size before the program lays itself out in it: until
# then a press is judged on the maximized layout, where the corner is on the page.
wait_more "^SIZE 0 $tw $th$" "$n" 17
refresh_origin
echo "restored at $wx,$wy ${ww}x$wh"

# --- The edge drag stops at 971 x 701 -------------------------------------------------------
# Each pointer move is judged on the size it would give, and a move that would reach 970 (700)
# or less is refused whole. Like a hand on a mouse, the pointer goes in small steps, and in single
# pixels near the end, to the point of 971 x 701; there the window must have that size before the
# pointer goes on past the minimum, where every step is refused. (Waiting there matters: GTK
# merges motion events that arrive between two frames, and a merged 971 and 970 is a refused
# step, which would leave the window at 972.)
ax=$((wx + ww - 2)) ay=$((wy + wh - 2))
tx=$((ax - (ww - 971))) ty=$((ay - (wh - 701)))  # where the pointer stands at 971 x 701
xdotool mousemove --sync "$ax" "$ay"
# As a player sees the corner's resize pointer before pressing, the press waits until the program
# has judged the pointer to be on the bottom right corner (8) of the restored window.
check "the pointer at the corner is on the corner's resize handle" 'wait_for "^MOUSE 0 $((ax - wx)) $((ay - wy)) MODE 8 RECT $wx $wy $ww $wh$" 17'
# No sign of the press is logged before the first move; the window's answer to a ping comes
# once it has handled the press.
xdotool mousedown 1; pong
x=$ax y=$ay
step_towards() {  # target x, target y
  while [ $x -gt "$1" ] || [ $y -gt "$2" ]; do
    if [ $((x - $1)) -gt 40 ]; then x=$((x - 20)); else x=$((x - 1)); fi
    if [ $((y - $2)) -gt 40 ]; then y=$((y - 20)); else y=$((y - 1)); fi
    [ $x -lt "$1" ] && x=$1
    [ $y -lt "$2" ] && y=$2
    xdotool mousemove --sync "$x" "$y"
  done
}
step_towards "$tx" "$ty"
check "a corner drag reaches 971 x 701" 'wait_geometry "$win" "$wx $wy 971 701" 17'
step_towards $((tx - 30)) $((ty - 30))
pong
xdotool mouseup 1; pong
check "and stops there past the minimum" 'wait_geometry "$win" "$wx $wy 971 701" 17'
check "the toolbar follows the new width" 'wait_for "^PLACE 3006 941 2 " 17'
refresh_origin

# --- Drag by the band: left, right, over the label ------------------------------------------
drag() {  # button x y (client point) dx dy
  local start
  xdotool mousemove --sync $((wx + $2)) $((wy + $3))
  start=$(where "$win")
  xdotool mousedown "$1"; pong
  xdotool mousemove --sync $((wx + $2 + $4 / 2)) $((wy + $3 + $5 / 2))
  # The window follows once the window manager's move loop has the pointer; it moves the window
  # by the pointer's way from the press, so a loop that starts late still ends in the same place.
  wait_until 17 '[ "$(where "$win")" != "$start" ] ||
    { xdotool mousemove_relative --sync 1 0; xdotool mousemove_relative --sync -- -1 0; false; }'
  xdotool mousemove --sync $((wx + $2 + $4)) $((wy + $3 + $5))
  wait_geometry "$win" "$((wx + $4)) $((wy + $5)) * *" 17 >/dev/null
  xdotool mouseup "$1"; pong
}
read -r lx ly lw lh <<<"$(place 1005)"
for how in "left 1 300 20 80 50" "right 3 300 20 -60 40" "label 1 $((lx + lw / 2)) $((ly + lh / 2)) 70 -30"; do
  read -r name button x y ddx ddy <<<"$how"
  # From the same place each time, so that every point of the drag stays on the screen.
  xdotool windowmove --sync "$win" 200 150 2>/dev/null; wait_geometry "$win" "200 150 * *" 17 >/dev/null
  refresh_origin
  drag "$button" "$x" "$y" "$ddx" "$ddy"
  check "drag by the band ($name) moves the window by ($ddx, $ddy)" 'wait_geometry "$win" "$((wx + ddx)) $((wy + ddy)) $ww $wh" 17'
  # The move loop has ended: the pointer alone no longer moves it.
  xdotool mousemove --sync $((wx + 300)) $((wy + 300))
  if ! wait_geometry "$win" "$((wx + ddx)) $((wy + ddy)) $ww $wh" 7 >/dev/null; then
    check "the move loop ended with the $name button's release" false
    xdotool click 1; pong  # a press ends a move loop that still runs, for the next case
  else
    check "the move loop ended with the $name button's release" true
  fi
done
shot dragged

# --- Exit -> Yes ends the program -----------------------------------------------------------
xdotool windowmove --sync "$win" 0 0 2>/dev/null; wait_geometry "$win" "0 0 * *" 17 >/dev/null
refresh_origin
xdotool mousemove --sync $(centre "$(place 3006)") click 1
ask=$(wait_named "$pid" 提示 34)
check "exit asks again" '[ -n "$ask" ]'
if [ -n "$ask" ]; then
  check "the window $ask has the focus" 'focus_on $ask'; pong "$ask"
  xdotool key Return  # Yes, the question's default, as a player answers it
fi
check "Enter (Yes) ends the program's modal run" 'wait_for "^END -1" 34'
check "the program ends" 'wait_until 67 "ended $pid"'
wait "$pid" 2>/dev/null
rc=$?
check "it ends cleanly (exit code $rc)" '[ "$rc" -eq 0 ]'
pid=
exit $fail
