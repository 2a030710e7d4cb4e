#!/usr/bin/env bash
# The keys of the real Linux program's web views on a player's desktop (openbox, a tint2 panel
# with a tray, xcompmgr), against a portal whose pages count every keydown and keyup
# (tests/support/keys_portal.py), in the login view and then in the game view: each key pressed
# once reaches the page once, down and up, and the program rests afterwards; F5 and Ctrl+R load the
# page again once and never reach it; Backspace and Alt+Left go back nowhere, and Backspace still
# deletes in the page's text field; no key or Ctrl with the wheel zooms, finds or prints.
set -u
build=$1
src=$2
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
program_check_home keys

start_desktop || exit 1
start_test_portal keys_portal || exit 1
log=$portal_log

# What page $1 (landing or game) told the portal: its loads of the counting page, the times its
# first page was shown, its beats, and the counts and text field value of its last beat.
loads() { count "^/load?page=$1&"; }
firsts() { count "^/first?page=$1$"; }
beats() { count "^/beat?page=$1&"; }
decoded() { printf '%b' "$(sed 's/+/ /g; s/%/\\x/g')"; }
last_beat() { lines | grep -a "^/beat?page=$1&" | tail -1; }
keys_of() { last_beat "$1" | sed -n 's/.*&keys=\([^&]*\).*/\1/p' | decoded; }
field_of() { last_beat "$1" | sed -n 's/.*&v=\([^&]*\).*/\1/p' | decoded; }
width_of() { last_beat "$1" | sed -n 's/.*&w=\([0-9]*\).*/\1/p'; }
# After the keys of a step, the marker key F2 (which the page counts and nothing else heeds):
# once its release has reached the page, four more beats (two seconds of the page's own) show
# what the keys before it still caused. The program's processor time over those beats is
# $rested of the time that passed, in per cent.
rested=
settle() {
  local page=$1 b c t m
  m=$(count "^/key?page=$page&t=up&k=F2&")
  xdotool key F2
  wait_until 100 '[ $(count "^/key?page=$page&t=up&k=F2&") -gt $m ]' || return 1
  b=$(beats "$page") c=$(cpu_ms $pid) t=$(now_ms)
  wait_until 100 '[ $(beats $page) -ge $((b + 4)) ]' || return 1
  rested=$((($(cpu_ms $pid) - c) * 100 / ($(now_ms) - t + 1)))
}

# The keys of one view, whose counting page is $1 and has a point of its own (not its text
# field) at ($2, $3).
view_keys() {
  local page=$1 x=$2 y=$3 n f
  wait_until 100 '[ $(loads $page) -ge 1 ]'
  check "the $page page comes after a page to go back to" 'logged "^/load?page=$page&h=2$"'
  xdotool mousemove --sync "$x" "$y" click 1
  xdotool key shift; xdotool key ctrl; xdotool key alt; xdotool key x; xdotool key Left
  xdotool key F11; xdotool key Return; xdotool key Escape
  settle "$page"
  echo "  $page counts: $(keys_of $page); processor: $rested %"
  check "each key reaches the $page page once, down and up" \
    '[ "$(keys_of $page)" = "Shift:1/1,Control:1/1,Alt:1/1,x:1/1,ArrowLeft:1/1,F11:1/1,Enter:1/1,Escape:1/1,F2:1/1" ]'
  # A key that went round again would keep a core busy: the program with its web engine rests.
  check "the program rests afterwards (under half a core)" '[ -n "$rested" ] && [ "$rested" -lt 50 ]'

  local key name
  for key in F5 ctrl+r; do
    n=$(loads $page)
    xdotool key $key
    wait_until 100 '[ $(loads $page) -gt $n ]'
    settle "$page"
    check "$key loads the $page page again, once" '[ $(loads $page) = $((n + 1)) ]'
  done
  check "the $page page never sees F5 or R" '! logged "^/key?page=$page&t=[a-z]*&k=\(F5\|r\|R\)&"'
  check "the page still sees Ctrl" '[ $(count "^/key?page=$page&t=down&k=Control&") -ge 2 ]'

  n=$(loads $page) f=$(firsts $page)
  xdotool key BackSpace; xdotool key alt+Left
  settle "$page"
  check "Backspace and Alt+Left on the $page page go back nowhere" \
    '[ $(loads $page) = $n ] && [ $(firsts $page) = $f ] && [ "$(keys_of $page | grep -o "Backspace:1/1")" ]'
  xdotool key i
  xdotool type --delay 50 ab
  xdotool key BackSpace
  settle "$page"
  check "Backspace deletes in the $page page's text field" '[ "$(field_of $page)" = a ]'

  # The engine's zoom, find and print keys, and Ctrl with the wheel, do nothing.
  local width windows
  width=$(width_of $page) windows=$(windows_of_pid $pid | sort | tr '\n' ' ')
  xdotool key ctrl+equal; xdotool key ctrl+minus; xdotool key ctrl+f; xdotool key ctrl+p
  xdotool mousemove --sync "$x" "$y" keydown ctrl click 4 click 5 click 5 keyup ctrl
  settle "$page"
  check "no key or wheel zooms the $page page" '[ -n "$width" ] && [ "$(width_of $page)" = "$width" ]'
  check "no key opens a find or print window" '[ "$(windows_of_pid $pid | sort | tr "\n" " ")" = "$windows" ]'
}

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
login=
wait_until 200 'login=$(sized $pid 660 440); [ -n "$login" ]'
check "the login dialog appears" '[ -n "$login" ]'
[ -n "$login" ] || { cat "$work/velmora.log"; exit 1; }
read -r lx ly _ <<<"$(where "$login")"
view_keys landing $((lx + 400)) $((ly + 300))

# "g" in the landing page asks for the game.
xdotool key g
game=
wait_until 300 'game=$(sized $pid 1920 1040); [ -n "$game" ]'
check "the landing page hands the game over to the game window" '[ -n "$game" ]'
[ -n "$game" ] || { cat "$work/velmora.log"; exit 1; }
view_keys game 960 600
finish
