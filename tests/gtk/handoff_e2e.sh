#!/usr/bin/env bash
# The hand-off of the real Linux program on a player's desktop (openbox, a tint2 panel with a
# tray, xcompmgr), against a portal whose landing page asks for the game again and again: both
# pages start at their final size, the login page keeps running out of sight with nothing of it
# on screen or under the mouse, and a game start address that comes while the game window is
# hidden leaves it hidden, for one press of the boss key to show it.
set -u
build=$1
src=$2
shots=$build/screenshots; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
program_check_home handoff
mkdir -p "$XDG_CONFIG_HOME/velmora"
# The boss key Ctrl+Alt+Z, stored as the boss-key dialog stores it.
printf 'velmora-settings 1\nkey Software\\TovraMicroClient\nvalue 4 5a060000 hotkey\n' >"$XDG_CONFIG_HOME/velmora/settings"

start_desktop || exit 1

start_repeat_portal || exit 1
log=$portal_log

shot=$work/shot.png
snap() { import -window root "$shot"; }
ticks() { grep -c '^/tick' "$log"; }
first() { grep -m1 "^/view?page=$1&" "$log"; }
# Pixels of the login page's own colour in a part of the last snapshot.
page_pixels() { convert "$shot" -crop "$1" +repage -fill white +opaque '#203040' -format '%[fx:int(w*h*(1-mean))]' info:; }

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
login=
wait_until 200 'login=$(sized $pid 660 440); [ -n "$login" ]'
check "the login dialog appears" '[ -n "$login" ]'
game=
wait_until 300 'game=$(sized $pid 1920 1040); [ -n "$game" ]'
check "the landing page hands the game over to one maximized game window" '[ -n "$game" ]'
[ -n "$login" ] && [ -n "$game" ] || { cat "$work/velmora.log"; exit 1; }

# The first script of each page saw the size it keeps: the login dialog's 660 x 440, the game
# window's page area on a 1920 x 1040 work area (2-pixel frame, 40-pixel toolbar band).
wait_until 100 '[ -n "$(first game)" ]'
check "the landing page's first script sees 660 x 440" '[ "$(first landing)" = "/view?page=landing&w=660&h=440" ]'
check "the game page's first script sees 1916 x 998" '[ "$(first game)" = "/view?page=game&w=1916&h=998" ]'
echo "  first sizes: $(first landing) $(first game)"

# Out of sight, the login page keeps running: its timer goes on asking for the game.
n=$(ticks)
wait_until 100 '[ $(ticks) -ge $((n + 3)) ]'
check "the login page's timer keeps ticking after the hand-off" '[ $(ticks) -ge $((n + 3)) ]'

# The hide button (3007, 22 x 22 at (W - 120, 2)) hides the game window.
xdotool mousemove $((1920 - 120 + 11)) 13 click 1
wait_until 50 '! visible $pid $game'
check "the hide button hides the game window" '! visible $pid $game'

# Nothing of the login page shows where the window manager keeps its window, now that the
# game window no longer covers that place, and a click there does not reach it.
snap; cp "$shot" "$shots/handoff_hidden.png"
check "no pixel of the login page is on screen" '[ "$(page_pixels 1920x1040+0+0)" = 0 ]'
echo "  the login dialog: $(xwininfo -id $login 2>/dev/null | grep -E 'Absolute upper-left|Map State' | tr -s ' ' | tr '\n' ' ')"
xdotool mousemove 20 500 click 1 mousemove 1900 500 click 1
n=$(ticks)
wait_until 50 '[ $(ticks) -ge $((n + 1)) ]'
check "no click at the screen's edges reaches the login page" '! grep -q "^/click" "$log"'

# Game start addresses keep coming while the game window is hidden: it stays hidden.
n=$(ticks)
wait_until 100 '[ $(ticks) -ge $((n + 3)) ]'
check "three more game start addresses came" '[ $(ticks) -ge $((n + 3)) ]'
check "the hidden game window stays hidden" '! visible $pid $game'

# One press of the boss key shows it, a second hides it again.
xdotool key ctrl+alt+z
wait_until 50 'visible $pid $game'
check "one boss-key press shows the game window" 'visible $pid $game'
xdotool key ctrl+alt+z
wait_until 50 '! visible $pid $game'
check "the next press hides it" '! visible $pid $game'
exit $fail
