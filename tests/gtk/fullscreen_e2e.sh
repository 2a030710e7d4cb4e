#!/usr/bin/env bash
# A page's fullscreen in the real Linux program on a player's desktop (openbox, a tint2 panel with
# a tray, xcompmgr), against a portal whose pages are a game's stage with a fullscreen button
# (tests/support/fullscreen_portal.py): the login page's requests are refused, through its own
# functions and through the engine's as a new frame has them, and the login dialog stays as it
# was; the game page's first request makes its view cover the whole monitor, with nothing of the
# toolbar, the frame or the panel on screen; Esc and the page's own exit bring back the window's
# place, size, state and toolbar as they were, maximized or not; the boss key hides the window
# out of fullscreen, its page out of fullscreen too, and shows it again as it was (maximized
# with its toolbar, as the game window normally is); and neither page is ever loaded again (their
# engine process lives on).
set -u
build=$1
src=$2
shots=$build/screenshots/fullscreen-gtk
rm -rf "$shots"; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
source "$src/tests/support/places.sh"
program_check_home fullscreen
mkdir -p "$XDG_CONFIG_HOME/velmora"
# The boss key Ctrl+Alt+Z, stored as the boss-key dialog stores it.
printf 'velmora-settings 1\nkey Software\\TovraMicroClient\nvalue 4 5a060000 hotkey\n' >"$XDG_CONFIG_HOME/velmora/settings"
start_desktop || exit 1
start_test_portal fullscreen_portal || exit 1
log=$portal_log
read -r _ _ aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
read -r sw sh < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

# What page $1 (landing or game) last told: the element that fills the screen and the view's size.
page_now() {
  lines | grep -a "^/[a-z]*?page=$1&" | tail -1 | sed -n 's/.*&fs=\([^&]*\)&view=\([^&]*\)&.*/\1 \2/p'
}
answers() { count "^/asked?page=$1&.*&answer=$2&via=$3$"; }
loads() { count "^/load?page=$1&"; }
has_state() { wm_states "$1" | grep -qw "$2"; }
maximized() { has_state "$1" MAXIMIZED_VERT && has_state "$1" MAXIMIZED_HORZ; }
# The game window's toolbar band, 40 pixels high across its client area, from a new snapshot.
band() { snap; convert "$shot" -crop "${gw}x40+$gx+$gy" +repage "$shots/$1.png"; }
# The stage's colours on the page and while it fills the screen.
stage_colour='#3A7A3A'
filled_colour='#7A3A3A'

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
login=$(wait_sized $pid 660 440 200)
[ -n "$login" ] || { echo "FAILED: no login dialog"; cat "$work/velmora.log"; exit 1; }
wait_for '^/load?page=landing&' 100
login_at=$(where "$login")
read -r lx ly _ <<<"$login_at"

# The login page: its fullscreen button and the engine's function from a new frame. Each request
# is answered as refused, nothing of the page fills anything, and the dialog stays as it was.
for way in "page 110 70" "frame 320 70"; do
  read -r via x y <<<"$way"
  n=$(answers landing refused "$via")
  xdotool mousemove --sync $((lx + x)) $((ly + y)) click 1
  check "the login page's request through its $via is refused" \
    'wait_until 100 "[ \$(answers landing refused $via) -gt $n ]"'
done
check "no element of the login page ever filled anything" '! logged "^/[a-z]*?page=landing&fs=stage"'
check "the login dialog keeps its place and size" '[ "$(where "$login")" = "$login_at" ] && ! has_state $login FULLSCREEN'

# The hand-off: "g" on the landing page asks for the game start address.
focus_on "$login" && xdotool key g
game=$(wait_sized $pid $aw $ah 300)
check "the game window opens maximized on the work area" '[ -n "$game" ]'
[ -n "$game" ] || { cat "$work/velmora.log"; finish; }
check "the game page loads at the page area's size" 'wait_for "^/load?page=game&fs=none&view=$((aw - 4))x$((ah - 42))&" 100'

# The game page fills the screen from the window's state before, and leaves it one way or the
# other: the window comes back at its place, in its state, with its toolbar and the page's size.
fill_screen() {  # $1: the case's name, $2: the name of its screenshot
  local n
  n=$(answers game granted page)
  xdotool mousemove --sync $((gx + 2 + 110)) $((gy + 40 + 70)) click 1
  check "$1: the page is given fullscreen at its first request" 'wait_until 100 "[ \$(answers game granted page) -gt $n ]"'
  check "$1: the window covers the monitor" 'wait_until 100 "[ \"\$(where \$game)\" = \"0 0 $sw $sh\" ]"'
  check "$1: the window manager has it fullscreen" 'has_state $game FULLSCREEN'
  check "$1: the stage fills the view, which has the screen's size" 'wait_until 100 "[ \"\$(page_now game)\" = \"stage ${sw}x$sh\" ]"'
  check "$1: nothing but the stage is on screen (no toolbar, frame or panel)" \
    'wait_until 50 "snap; [ \"\$(pixels_not \"0 0 $sw $sh\" \"$filled_colour\")\" = 0 ]"'
  cp "$shot" "$shots/$2.png"
}
# The checks' expressions see the callers' locals, never their arguments.
leave_checks() {  # $1: the case's name, $2: the state before (maximized or restored), $3: its tag
  local name=$1 was=$2 tag=$3
  check "$name: the page has left fullscreen and has its size before" \
    'wait_until 100 "[ \"\$(page_now game)\" = \"none $((gw - 4))x$((gh - 42))\" ]"'
  check "$name: the window is back at its place and size" 'wait_until 100 "[ \"\$(where \$game)\" = \"$before\" ]"'
  check "$name: and in its state" '! has_state $game FULLSCREEN && if [ $was = maximized ]; then maximized $game; else ! maximized $game; fi'
  check "$name: the toolbar is laid out as before" 'wait_until 50 "toolbar_laid_out $gx $gy $gw"'
  band "$tag-band-after"
  check "$name: the toolbar band looks as before" '[ "$(differ "$tag-band-before" "$tag-band-after")" = 0 ]'
  check "$name: the page's own colour shows below it" \
    '[ "$(pixels_not "$((gx + 2)) $((gy + 40 + 140)) $((gw - 4)) 100" "$stage_colour")" = 0 ]'
}

# Puts the game window in state $1 (maximized or restored) with the toolbar's maximize button,
# and takes its place: $before, and gx gy gw gh.
put_in_state() {
  local now=restored x y
  maximized "$game" && now=maximized
  if [ "$now" != "$1" ]; then
    read -r gx gy gw gh < <(where "$game")
    read -r x y < <(toolbar_point 3005 "$gw")
    xdotool mousemove --sync $((gx + x)) $((gy + y)) click 1
    if [ "$1" = maximized ]; then
      check "the maximize button maximizes the game window again" \
        'wait_until 100 "maximized \$game && [ \"\$(where \$game)\" = \"0 0 $aw $ah\" ]"'
    else
      check "the maximize button restores the game window" 'wait_until 100 "! maximized \$game"'
    fi
  fi
  wait_until 100 'read -r gx gy gw gh < <(where "$game") && toolbar_laid_out $gx $gy $gw &&
    [ "$(page_now game)" = "none $((gw - 4))x$((gh - 42))" ]'
  before=$(where "$game")
  read -r gx gy gw gh <<<"$before"
  echo "  the window in state $1 at $before ($(wm_states "$game" | tr '\n' ' '))"
}

# Each case: the window's state before, how the page leaves fullscreen: the player's Esc, the
# page's exit (asked by a click on its stage), the boss key pressed twice.
cases=(
  "maximized Esc"
  "maximized exit"
  "maximized boss-key"
  "restored Esc"
  "restored exit"
  "restored boss-key"
)
for c in "${cases[@]}"; do
  read -r state out <<<"$c"
  name="$state, left by $out"
  tag=$state-$out
  put_in_state "$state"
  band "$tag-band-before"
  fill_screen "$name" "$tag-filled"
  case $out in
    Esc) xdotool key Escape ;;
    exit) xdotool mousemove --sync 960 540 click 1 ;;
    boss-key)
      xdotool key ctrl+alt+z
      check "$name: the boss key hides the fullscreen game window" 'wait_until 50 "! shown \$game"'
      check "$name: its page has left fullscreen" 'wait_until 100 "[ \"\$(page_now game | cut -d\" \" -f1)\" = none ]"'
      xdotool key ctrl+alt+z
      check "$name: pressed again, it shows the game window" 'wait_until 50 "shown \$game"'
      ;;
  esac
  leave_checks "$name" "$state" "$tag"
  [ "$out" = exit ] && check "$name: the page's exit was answered" 'wait_for "^/exited?page=game&fs=none&"'
done

check "neither page was ever loaded again (their engine process lived on)" '[ $(loads landing) = 1 ] && [ $(loads game) = 1 ]'
finish
