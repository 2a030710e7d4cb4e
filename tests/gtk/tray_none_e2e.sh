#!/usr/bin/env bash
# Hiding never strands the game, on a desktop with no tray at all (openbox alone, no session bus)
# and no boss key: the real program's hide button minimises the game window, which stays in the
# taskbar's list, and the flag stays "shown" (after the player restores it, the button
# minimises again rather than showing it). A panel with an XEmbed tray that starts later takes
# the icon; from then on the button hides the window and a click on the icon brings it back.
set -u
build=$1
src=$2
shots=$build/screenshots; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
program_check_home notray
unset DBUS_SESSION_BUS_ADDRESS

start_desktop --no-compositor --no-panel || exit 1

start_repeat_portal || exit 1

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
game=
wait_until 300 'game=$(sized $pid 1920 1080); [ -n "$game" ]'
check "the landing page hands the game over to the game window (the whole screen: no panel)" '[ -n "$game" ]'
[ -n "$game" ] || { cat "$work/velmora.log"; exit 1; }
check "no tray: no icon of the program anywhere" '! xembed_icon'

# The program has handled everything before the click (its window's coming back included).
hide() { python3 "$src/tests/support/xping.py" "$game" 3 10 >/dev/null; click_at $((1920 - 120 + 11)) 13; }
for round in 1 2; do
  hide
  check "round $round: the hide button minimises the game window" 'wait_until 50 "iconic $game"'
  check "round $round: it stays in the taskbar's list (not withdrawn)" 'in_taskbar $game && ! visible $pid $game'
  [ $round = 1 ] && import -window root "$shots/tray_none_minimised.png"
  # The player brings it back from the taskbar.
  check "round $round: the taskbar activates it" 'xdotool windowactivate $game'
  check "round $round: restored from the taskbar" 'wait_until 50 "visible $pid $game && ! iconic $game"'
done

# A panel starts: its tray takes the icon, which is now a way back.
desktop_start_panel || exit 1
icon=
wait_until 100 'icon=$(xembed_icon)'
check "a tray that starts later gets the icon" '[ -n "$icon" ]'
hide
check "with the icon in the tray the hide button hides the game window" 'wait_until 50 "! visible $pid $game"'
check "hidden, not minimised: it left the taskbar's list" '! in_taskbar $game && ! iconic $game'
[ -n "$icon" ] && click_window "$icon"
check "a click on the icon shows it again" 'wait_until 50 "visible $pid $game"'
[ $fail = 0 ] || tail -20 "$work/velmora.log"
exit $fail
