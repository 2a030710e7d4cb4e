#!/usr/bin/env bash
# The whole flow of the real Linux program on a player's desktop (openbox, a tint2 panel with a
# tray, xcompmgr) against the demo portal: the launcher's placement and transparent border, its
# buttons' looks and commands, dragging with the login dialog glued to it, minimise and restore,
# keys that must not close it, the exit question, the self-installation, the login on the demo
# portal that opens one maximized game window, and the tray icon that hides and shows it. A
# second start while it runs ends by itself (one copy at a time); the first goes on in its game
# window (top-up, refresh, minimise, maximise) and ends through the game window's exit with
# Enter. A later start, without a compositing manager, ends through the launcher's exit question.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
shots=$build/screenshots; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
source "$src/tests/support/launcher_checks.sh"
program_check_home launcher

# The default browser records what it is asked to open, one line per call.
opened=$work/opened
recording_browser "$opened"

start_desktop || exit 1

start_demo_portal || exit 1

# Program $1's exit question, once it shows: the window the successful search found (a search
# made while windows come and go, as the question's own do, can miss what is there).
question() {
  local program=$1 found=
  wait_until 100 'found=$(named_window $program 登录器)'
  echo "$found"
}
# The sizes of the frames in a window's icon list (_NET_WM_ICON), in their order.
icon_sizes() { xprop -len 99999999 -id "${1:-0}" _NET_WM_ICON 2>/dev/null | sed -n 's/.*Icon (\([0-9]*\) x [0-9]*):.*/\1/p' | tr '\n' ' ' | sed 's/ $//'; }
# A program's shown windows with their captions, for the log of a failed check.
windows_of() { for w in $(windows_of_pid "$1"); do
  printf '%s "%s" ' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"; done; }

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
launcher_appears 200 || { cat "$work/velmora.log"; exit 1; }
check "the caption is Velmora" '[ "$(xdotool getwindowname $launcher)" = Velmora ]'
check "the launcher carries the program's icon, 16, 32, 48 and 256 pixels" '[ "$(icon_sizes $launcher)" = "16 32 48 256" ]'
check_launcher_placement
check "the work area is the screen beside the panel: the launcher at (308, 104)" '[ $lx = 308 ] && [ $ly = 104 ]'

# The landing page has loaded when the login card's gold button shows in the dialog.
wait_until 200 'snap; gold 1275 612'
check "the landing page shows in the login dialog, above the launcher" 'gold 1275 612'
cp "$shot" "$shots/launcher.png"
# The corner of the picture is transparent: it shows the desktop as it is beside the launcher.
check "the transparent border shows what lies below" '[ "$(pixel 310 106)" = "$(pixel 100 100)" ] && [ "$(pixel 316 112)" = "$(pixel 100 100)" ]'
check "the picture itself is opaque" '[ "$(pixel 508 804)" != "$(pixel 100 100)" ]'

tray=
wait_until 100 'tray=$(xembed_icon)'
check "the notification icon is in the panel's tray" '[ -n "$tray" ]'
check "self-installation ran: program copy and desktop shortcut" '[ -x "$XDG_DATA_HOME/TovraGame/velmora" ] && [ -f "$home/Desktop/velmora.desktop" ]'

# Looks of the official-site button: normal, hover, pressed; its click and the top-up's.
check_launcher_button_looks press
check_launcher_opens 2002 /url/pay.php

# Dragging the picture moves the launcher live; the login dialog follows.
xdotool mousemove 408 804 mousedown 1
# The window manager's move loop starts on the press; the pointer keeps moving until it follows.
wait_until 50 'xdotool mousemove 470 840 mousemove 508 854; at $launcher 408 154 1304 832'
xdotool mouseup 1
wait_until 50 'at $login 878 368 660 440'
check "dragging moves the launcher" 'at $launcher 408 154 1304 832'
check "the login dialog follows at (470, 214)" 'at $login 878 368 660 440'
lx=408 ly=154
snap; cp "$shot" "$shots/launcher_moved.png"
check "the moved launcher still shows its picture and page" 'gold 1375 662'

# Keys that must not close it: Esc, Enter and Alt+F4 on the launcher and on the login dialog,
# each typed once the window has the focus (or the check fails).
for w in $launcher $login; do
  check "window $w has the focus for Esc and Alt+F4" 'focus_on $w'
  xdotool key --clearmodifiers Escape alt+F4
done
check "the launcher has the focus for Enter" 'focus_on $launcher'
xdotool key Return
# The keys did nothing once a click sent after them has done its part: the service button opens
# the service page.
check_launcher_opens 2003 /url/service.php
check "Esc, Enter and Alt+F4 keep the launcher and the login dialog" 'kill -0 $pid && visible $pid $launcher && visible $pid $login'

check_launcher_minimise
# Exit asks; Esc does not answer a Yes/No question, No keeps everything.
check_launcher_exit_no

# Log in on the demo portal and pick the recommended server.
demo_login 878 368
# The server list takes the form's place: the gold login button goes.
wait_until 100 'snap; ! gold $((878 + 497)) $((368 + 294))'
check "the login goes through to the server list" '! gold $((878 + 497)) $((368 + 294))'
xdotool mousemove $((878 + 497)) $((368 + 156)) click 1
game=
wait_until 200 'game=$(sized $pid 1920 1040); [ -n "$game" ]'
check "one game window opens, maximized on the work area" '[ $(echo "$game" | grep -c .) = 1 ] && at $game 0 0 1920 1040 && xprop -id $game _NET_WM_STATE | grep -q MAXIMIZED_HORZ'
check "the game window's caption is Velmora" '[ -n "$game" ] && [ "$(xdotool getwindowname $game)" = Velmora ]'
check "the game window carries the program's icon, 16, 32, 48 and 256 pixels" '[ "$(icon_sizes $game)" = "16 32 48 256" ]'
check "the launcher is hidden" '! visible $pid $launcher'
check "the login dialog is moved off to the left, still shown" 'visible $pid $login && [ $(xdotool getwindowgeometry --shell $login | sed -n "s/^X=//p") -lt 0 ]'
if [ -f "$portal_log" ]; then
  wait_until 100 'grep -q "uid=.*token=.*sid=5.*acc=player1.*isclient=1" $portal_log'
  check "the game page loads the game start address" 'grep -q "uid=.*token=.*sid=5.*acc=player1.*isclient=1" $portal_log'
fi
# The game page draws below the toolbar (never the window's black brush alone).
wait_until 100 'snap; [ "$(pixel 900 600)" != "#000000" ]'
cp "$shot" "$shots/game.png"
check "the game window shows the game page" '[ "$(pixel 900 600)" != "#000000" ]'

# The tray icon hides and shows the game window.
if [ -n "$tray" ] && [ -n "$game" ]; then
  xdotool mousemove --window $tray 12 12 click 1
  wait_until 50 '! visible $pid $game'
  check "a click on the tray icon hides the game window" '! visible $pid $game'
  # A press within the double-click time of the first is a double-click, which does nothing:
  # the second press comes later than that, whatever the hiding took.
  sleep 0.6
  xdotool mousemove --window $tray 12 12 click 1
  wait_until 50 'visible $pid $game'
  check "a second click shows it again" 'visible $pid $game && at $game 0 0 1920 1040'
  wait_until 100 'snap; [ "$(pixel 900 600)" != "#000000" ]'
  check "shown again, the game window shows its page" '[ "$(pixel 900 600)" != "#000000" ]'
  check "the launcher stays hidden" '! visible $pid $launcher'
fi

# A second start while the first runs its game, on a desktop without a compositing manager: one
# copy at a time, so it ends by itself with exit code 0, opening no launcher of its own, and the
# game window stays in front (tests/gtk/one_copy_e2e.sh brings a window forward from behind).
kill "$desktop_compositor_pid" 2>/dev/null
wait_until 100 '! desktop_compositor_ready'
check "the compositing manager is gone" '! desktop_compositor_ready'
wait_until 100 'snap; [ "$(pixel 900 600)" != "#000000" ]'
check "without a compositing manager the game window still shows its page" '[ "$(pixel 900 600)" != "#000000" ]'
"$build/velmora" >"$work/velmora2.log" 2>&1 & pid2=$!; pids+=($pid2)
wait_until 100 'ended $pid2'
code2=
ended "$pid2" && { wait "$pid2"; code2=$?; }
check "a second start ends by itself with exit code 0" '[ "$code2" = 0 ]'
wait_until 50 '[ -n "$game" ] && [ "$(desktop_active_window)" = "$game" ]'
check "the game window stays in front" '[ -n "$game" ] && [ "$(desktop_active_window)" = "$game" ]'
check "the first program is still running its game" 'kill -0 $pid'

# The rest of the first program's game session, as the player goes on in the game window: its
# toolbar's top-up, refresh, minimise and maximise, then its exit, answered with Enter. Buttons
# stand at fixed distances from the window's right edge.
press() {  # toolbar button
  local x y w h
  read -r x y w h <<<"$(where "$game")"
  xdotool mousemove --sync $((x + w - toolbar_right[$1] + 7)) $((toolbar_top[$1] + y + 7)) click 1
}
# Whether the toolbar has been laid out for the window's present width.
game_toolbar_laid_out() {
  local x y w h
  read -r x y w h <<<"$(where "$game")"
  toolbar_laid_out "$x" "$y" "$w"
}
if [ -n "$game" ] && kill -0 $pid 2>/dev/null; then
  check "the game window has the focus" 'focus_on $game'
  n=$(wc -l <"$opened")
  press 3002
  wait_until 50 '[ $(wc -l <"$opened") -gt $n ]'
  check "top-up opens the pay page with this login's server and account" '[ "$(tail -1 "$opened")" = "$portal/url/pay.php?server=5&account=player1" ]'
  if [ -f "$portal_log" ]; then
    n=$(grep -c "uid=.*sid=5.*acc=player1.*isclient=1" "$portal_log")
    press 3001
    wait_until 100 '[ $(grep -c "uid=.*sid=5.*acc=player1.*isclient=1" "$portal_log") -gt $n ]'
    check "refresh loads the game page again" '[ $(grep -c "uid=.*sid=5.*acc=player1.*isclient=1" "$portal_log") -gt $n ]'
  fi
  press 3004
  wait_until 50 '! visible $pid $game'
  check "minimise takes the game window off the screen" '! visible $pid $game && xprop -id $game _NET_WM_STATE | grep -q HIDDEN'
  check "the taskbar activates the game window again" 'xdotool windowactivate $game'
  wait_until 50 'visible $pid $game && at $game 0 0 1920 1040'
  check "the taskbar brings it back, maximized" 'visible $pid $game && at $game 0 0 1920 1040'
  press 3005
  wait_until 50 '! at $game 0 0 1920 1040 && game_toolbar_laid_out'
  check "maximise restores it to its size before" '! at $game 0 0 1920 1040 && visible $pid $game'
  press 3005
  wait_until 50 'at $game 0 0 1920 1040 && game_toolbar_laid_out'
  check "and maximizes it again, the toolbar laid out for the width" 'at $game 0 0 1920 1040 && game_toolbar_laid_out'
  press 3006
  box=
  wait_until 100 'box=$(named_window $pid 提示)'
  check "exit asks its question" '[ -n "$box" ]'
  if [ -n "$box" ]; then
    check "the question has the focus" 'focus_on $box'
    xdotool key Return
  fi
  wait_until 300 '! kill -0 $pid 2>/dev/null'
  check "Enter (Yes) ends the program" '! kill -0 $pid 2>/dev/null'
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid
    code=$?
    check "with exit code 0" '[ $code = 0 ]'
    check "its tray icon is gone" '[ -z "$tray" ] || ! xwininfo -id $tray >/dev/null 2>&1'
    check "and every window of it" 'no_windows_of_pid $pid'
  fi
fi

# A later start, on the desktop still without a compositing manager, ended through the launcher's
# exit question with Yes. Its transparent border is cut out of the window: what lay there before
# it opened (a window of another program's) still shows, never black.
xmessage -title velmora-under -bg '#3366aa' -geometry 800x600+100+50 " " >/dev/null 2>&1 & pids+=($!)
wait_until 100 'snap; [ "$(pixel 310 106)" = "#3366AA" ]'
before=$(pixel 310 106); inside=$(pixel 508 804)
check "another program's window lies where the launcher's border will be" '[ "$before" = "#3366AA" ]'
"$build/velmora" >"$work/velmora3.log" 2>&1 & pid2=$!; pids+=($pid2)
launcher2=
wait_until 200 'launcher2=$(sized $pid2 1304 832); [ -n "$launcher2" ]'
check "a later launcher starts" '[ -n "$launcher2" ]'
wait_until 100 'snap; [ "$(pixel 508 804)" != "$inside" ]'
cp "$shot" "$shots/launcher_no_compositor.png"
check "without a compositing manager the border still shows what lies below" '[ "$(pixel 310 106)" = "$before" ] && [ "$(pixel 310 106)" != "#000000" ]'
if [ -n "$launcher2" ]; then
  # The other program's window has the focus, and the window manager keeps a newly started
  # program's window from taking it (no start-up notification comes from a script): the
  # launcher may open beneath it. It is brought to the front first, as a click on its taskbar
  # button would.
  check "the later launcher has the focus" 'focus_on $launcher2'
  eval "$(xdotool getwindowgeometry --shell $launcher2)"
  # The program answers the window manager first: every event before has been handled. One
  # click, as a player's: a click that brings no question is a fault, and the log says what was
  # on screen.
  python3 "$src/tests/support/xping.py" "$launcher2" 3 10 >/dev/null
  xdotool mousemove --sync $((X + launcher_x[2006] + launcher_w[2006] / 2)) $((Y + launcher_y[2006] + launcher_h[2006] / 2)) click 1
  box=$(question $pid2)
  if [ -z "$box" ]; then
    echo "  under the pointer: $(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p'), active: $(xdotool getactivewindow 2>/dev/null) \"$(xdotool getactivewindow getwindowname 2>/dev/null)\""
    echo "  the later program's windows: $(windows_of $pid2)"
  fi
  check "the later launcher's exit asks its question" '[ -n "$box" ]'
  # Enter answers the question's default button, Yes, as a player leaving would press it; it is
  # typed once the question has the focus.
  if [ -n "$box" ]; then
    check "the later launcher's question has the focus" 'focus_on $box'
    xdotool key Return
  fi
  wait_until 300 '! kill -0 $pid2 2>/dev/null'
  check "Yes ends the program" '! kill -0 $pid2 2>/dev/null'
  if kill -0 "$pid2" 2>/dev/null; then
    echo "  the later program's windows: $(windows_of $pid2)"
    echo "  its output: $(tail -c 600 "$work/velmora3.log" 2>/dev/null)"
    cp "$shot" "$shots/launcher2_not_ended.png" 2>/dev/null
  fi
fi
finish
