#!/usr/bin/env bash
# One copy at a time, on a player's desktop (openbox, a tint2 panel with a tray, xcompmgr) against
# the demo portal. While the program runs, a second start ends by itself with exit code 0, shows
# no window and adds no tray icon, and the running copy's window comes to the front of another
# program's window that had the focus: the launcher (also when minimised), and after the login the
# game window (also when hidden through the tray, which then hides it again with one click, and
# when minimised). The uninstall switch still runs while a copy runs. A copy that was killed
# leaves no claim behind: the next start opens its launcher.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
shots=$build/screenshots/one-copy
rm -rf "$shots"; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
program_check_home one-copy
opened=$work/opened
recording_browser "$opened"
start_desktop || exit 1
start_demo_portal || exit 1

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
launcher= login=
wait_until 200 'launcher=$(sized $pid 1304 832); login=$(sized $pid 660 440); [ -n "$launcher" ] && [ -n "$login" ]'
check "the first copy's launcher appears" '[ -n "$launcher" ] && [ -n "$login" ]'
[ -n "$launcher" ] || { cat "$work/velmora.log"; exit 1; }
read -r lx ly _ < <(where "$launcher")
tray=
wait_until 100 'tray=$(xembed_icon)'
check "its tray icon shows" '[ -n "$tray" ]'

# Another program's window, which the player was using.
xmessage -title velmora-other -geometry 500x200+600+400 "another program" >/dev/null 2>&1 & pids+=($!)
other=
wait_until 100 'other=$(xdotool search --name "^velmora-other$" 2>/dev/null | head -1); [ -n "$other" ]'
check "another program's window is there" '[ -n "$other" ]'

# How many launchers there are, of any copy, shown or not.
launchers_shown() {
  local w n=0
  for w in $(xdotool search --class velmora 2>/dev/null); do
    [[ "$(geometry "$w")" == *"WIDTH=1304 HEIGHT=832 "* ]] && n=$((n + 1))
  done
  echo $n
}

# A second start with the other program's window in front: it must end by itself with code 0,
# and the running copy's window $1 come in front of the other window. $2 names that window.
second_start() {
  local want=$1 name=$2 second start_ms end_ms code launchers
  xdotool windowactivate "$other" 2>/dev/null
  wait_until 50 '[ "$(desktop_active_window)" = $other ]'
  check "$name: the other program's window is active first" '[ "$(desktop_active_window)" = $other ]'
  launchers=$(launchers_shown)
  start_ms=$(date +%s%3N)
  "$build/velmora" >"$work/second.log" 2>&1 & second=$!; pids+=($second)
  wait_until 100 'ended $second'
  end_ms=$(date +%s%3N)
  if ended "$second"; then
    wait "$second"; code=$?
    echo "  (the second start ended after $((end_ms - start_ms)) ms)"
    check "$name: a second start ends by itself with exit code 0" '[ $code = 0 ]'
  else
    check "$name: a second start ends by itself" false
  fi
  wait_until 50 'desktop_in_front $want $other'
  check "$name: comes to the front" 'desktop_in_front $want $other && shown $want'
  # Counted while a second start that did not end is still there, its windows long up.
  check "$name: no other launcher, one tray icon" '[ "$(launchers_shown)" = "$launchers" ] && [ "$(xembed_icon_count)" = 1 ]'
  ended "$second" || { kill "$second" 2>/dev/null; wait "$second" 2>/dev/null; }
  snap; cp "$shot" "$shots/$(tr ' ' - <<<"$name").png"
}

second_start "$launcher" "the launcher"

# The launcher's minimise button (2005) at (1060, 120), 18 pixels square.
xdotool mousemove $((lx + 1069)) $((ly + 129)) click 1
wait_until 50 'iconic $launcher'
check "the launcher is minimised" 'iconic $launcher'
second_start "$launcher" "the minimised launcher"
check "the minimised launcher: restored" '! iconic $launcher && shown $login'

# The login on the demo portal opens the game window over the work area.
read -r _ _ aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
wait_until 200 'snap; gold $((lx + 967)) $((ly + 508))'
demo_login $((lx + 470)) $((ly + 214))
wait_until 100 'snap; ! gold $((lx + 967)) $((ly + 508))'
xdotool mousemove $((lx + 470 + 497)) $((ly + 214 + 156)) click 1
game=
wait_until 200 'game=$(sized $pid $aw $ah); [ -n "$game" ]'
check "the game window opens" '[ -n "$game" ]'
[ -n "$game" ] || { tail -c 2000 "$work/velmora.log"; exit 1; }
second_start "$game" "the game window"
check "the game window: the launcher stays hidden" '! shown $launcher'

# Hidden through the tray, the game comes back through the shown flag: the next press on the
# tray icon hides it again.
tray_press() { sleep 0.6; xdotool mousemove --window "$tray" 12 12 click 1; }  # no double-click
tray_press
wait_until 50 '! shown $game'
check "a press on the tray icon hides the game window" '! shown $game'
second_start "$game" "the game hidden through the tray"
tray_press
wait_until 50 '! shown $game'
check "the next press on the tray icon hides it again" '! shown $game'
tray_press
wait_until 50 'shown $game'
check "and the one after shows it" 'shown $game'

xdotool windowminimize "$game"
wait_until 50 'iconic $game'
check "the game window is minimised" 'iconic $game'
second_start "$game" "the minimised game window"
wait_until 50 'at $game 0 0 $aw $ah'
check "the minimised game window: back over the work area" '! iconic $game && at $game 0 0 $aw $ah'

# The uninstall switch is no second start: it runs its uninstall, message and all. A copy of the
# program, as the uninstall deletes its own file.
cp "$build/velmora" "$work/velmora-copy"
"$work/velmora-copy" /uninst >"$work/uninst.log" 2>&1 & uninst=$!; pids+=($uninst)
box=
wait_until 100 'box=$(named_window $uninst 卸载程序)'
check "/uninst runs while a copy runs: its message shows" '[ -n "$box" ]'
[ -n "$box" ] && focus_on "$box" && xdotool key Return
wait_until 100 'ended $uninst'
check "and it ends" 'ended $uninst'

# A copy that is killed holds nothing: the next start is a first start.
kill -9 "$pid"; wait "$pid" 2>/dev/null
wait_until 50 'no_windows_of_pid $pid'
"$build/velmora" >"$work/velmora-after.log" 2>&1 & pid=$!; pids+=($pid)
launcher=
wait_until 200 'launcher=$(sized $pid 1304 832); [ -n "$launcher" ]'
check "after a copy was killed, a start opens its launcher" '[ -n "$launcher" ]'
finish
