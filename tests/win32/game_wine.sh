#!/usr/bin/env bash
# The game window on the real Win32 backend under Wine, on a player's desktop (openbox, a tint2
# panel, xcompmgr), through tests/support/game_demo.h: on the work area, the toolbar at its places
# and in its pictures, the exit question (No keeps it, Yes ends the program), the cache message,
# and the boss key hiding the window. Wine hands a hotkey press to the program only while one of
# its windows has the X focus, so the boss key is pressed once, on the focused game window, in a
# second run.
set -u
build=$1
src=$2
shots=$build/screenshots/game-wine
rm -rf "$shots"; mkdir -p "$shots"
log=$shots/window.log
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/places.sh"
pid= runner=
stop_probe() {
  [ -n "$runner" ] && kill -- "-$runner" 2>/dev/null
  runner= pid=
}
trap 'stop_probe; timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null; stop_desktop' EXIT

# The Windows program's shown window titled exactly $1, by its pid (xdotool's own name patterns
# match loosely; wait_named waits for one).
window_named() { named_window "$pid" "$1"; }
# A screenshot once the window has handled everything sent to it before (it answers pings).
shot() { python3 "$src/tests/support/xping.py" "$win" 10 20 >/dev/null; import -window root "$shots/$1.png"; }
# Settled: the window's place and size read the same ten times in a row.
settle() {
  local window=$1 last="" now same=0
  wait_until 100 'now=$(where "$window"); [ "$now" = "$last" ] && same=$((same + 1)) || same=0; last=$now; [ $same -ge 10 ]'
}
# Presses keys on a message box until its window has gone: the box made active first
# (wine_box_keys, in checks.sh, names Wine's fault), and the keys given again when it stays
# open, as the same fault at times leaves the keys nowhere after the click as well.
answer_box() {  # name keys...
  local name=$1 w attempt; shift
  w=$(window_named "$name") || return 1
  for attempt in 1 2 3; do
    [ "$attempt" -gt 1 ] && retried "keys to the box '$name' again (Wine did not make it the active window)"
    wine_box_keys "$w" "$@" && wait_until 17 '! shown $w' && return 0
  done
  return 1
}
# Clicks at x y until a window titled $1 shows. Right after a message box closes, Wine under a
# window manager sometimes takes the next click for the activation of the owner it hands the
# focus back to; a click that opened nothing within seconds is not a double-click either.
click_for_window() {  # name x y
  local attempt w
  for attempt in 1 2 3; do
    [ "$attempt" -gt 1 ] && retried "the click for '$1' again (Wine took the last one for an activation)"
    python3 "$src/tests/support/xping.py" "$win" 3 10 >/dev/null
    xdotool mousemove --sync "$2" "$3" click 1
    w=$(wait_named "$pid" "$1" 27) && { echo "$w"; return 0; }
  done
  return 1
}
start_probe() {
  : >"$log"
  WINE_RUN_TIMEOUT=300 setsid bash "$src/tools/wine-run.sh" "$build/tests/velmora_game_probe.exe" --sid 7 --acc bob \
    --hotkey 0x065A >>"$log" 2>>"$shots/stderr.log" &
  runner=$!
  wait_until 400 'logged "^game window ready"' || return 1
  pid=$(wine_pid $runner velmora_game_probe.exe) || return 1
  win=$(wait_named "$pid" Velmora 67) || return 1
  settle "$win"  # the window system's own changes after the first show are part of what is checked
  read -r wx wy ww wh <<<"$(where "$win")"
}

start_desktop || exit 1
# Wine takes the desktop's work area when the first program of a prefix starts; a prefix booted
# before this desktop's panel existed (the test command boots one for all tests) would keep the
# whole screen. Its server is restarted here, and ended again at the end, so that no program of
# this test stays behind for the next one.
timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
timeout 60 /usr/lib/wine/wineserver64 -w 2>/dev/null
# openbox republishes the work area while the panel settles: read it once it counts the panel.
wait_until 100 desktop_workarea_ready
read -r _ _ areaw areah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')

check "the game window starts" 'start_probe'
[ -n "$pid" ] && [ -n "${win:-}" ] || exit 1
# Maximized, the program moves its window onto the work area; that move is checked in the
# program's own view: the window's rectangle once shown, and the first layout's page, which
# fills the window but its frame and the toolbar band. The X side cannot show it under Wine with
# openbox: Wine hands a maximized window that is not full-screen to the window manager as
# _NET_WM_STATE_MAXIMIZED, yet tells it (Motif hints) that a window without WS_THICKFRAME cannot
# be resized, so openbox refuses the maximizing; Wine then takes the manager's configure event
# without the maximized state for the player restoring the window and restores it to the X
# geometry (WINEDEBUG=+event: "is no longer maximized", WM_SYSCOMMAND SC_RESTORE). Windows has
# no such second party and keeps the window maximized where the program put it.
ready=$(lines | grep -a "^game window ready" | head -1 | cut -d' ' -f4-)
check "the program puts the maximized window on the work area (0 0 $areaw $areah; is $ready)" \
  '[ "$ready" = "0 0 $areaw $areah" ]'
page=$(lines | grep -a "^PLACE 1000 " | head -1 | cut -d' ' -f3-)
check "and lays it out for the work area (page 2 40 $((areaw - 4)) $((areah - 42)); is $page)" \
  '[ "$page" = "2 40 $((areaw - 4)) $((areah - 42))" ]'
check "the window starts at the work area's corner (is $wx $wy)" '[ "$wx $wy" = "0 0" ]'
xdotool mousemove --sync $((wx + 700)) $((wy + 500))
shot toolbar
cp "$shots/toolbar.png" "$build/screenshots/game-window.png"
W=$(lines | grep -a "^SIZE" | tail -1 | cut -d' ' -f3)
# The places and pictures the program's own layout gives (tests/support/places.sh); the logo
# stays where it was made, at the band's corner.
declare -A want_x=([65535]=0) picture=([65535]=${toolbar_normal[65535]})
for id in 3006 3005 3004 3007 3009 3008 3003 3002 3001; do
  want_x[$id]=$((W - toolbar_right[$id])); picture[$id]=${toolbar_normal[$id]}
done
for id in 3006 3005 3004 3007 3009 3008 3003 3002 3001 65535; do
  read -r bx by bw bh <<<"$(place $id)"
  check "button $id at x ${want_x[$id]} of a window $W wide" '[ "$bx" = "${want_x[$id]}" ]'
  size=$(identify -format %w "$src/res/png/${picture[$id]}.png")
  top=$(( (bh - size) / 2 ))
  crop "b$id" toolbar "$bx" $((by + top)) "$size" "$size"
  expect "exp$id" black "${picture[$id]}" "$size" "$size"
  check "button $id shows picture ${picture[$id]}" '[ "$(differ "b$id" "exp$id")" -le $((size * size / 20)) ]'
done

# The cache message: the program file's stem as caption, OK closes it.
box=$(click_for_window velmora_game_probe $(centre "$(place 3009)"))
check "clear cache shows its message with the program's stem as caption" '[ -n "$box" ]'
check "OK closes the message" 'answer_box velmora_game_probe Return'

# Exit: No (its mnemonic) keeps everything; Enter, on Yes, the question's default, ends the program.
for answer in No Yes; do
  ask=$(click_for_window 提示 $(centre "$(place 3006)"))
  check "exit asks its question ($answer)" '[ -n "$ask" ]'
  [ -n "$ask" ] || { import -window root "$shots/no-question.png"; break; }
  if [ $answer = No ]; then
    check "No closes the question" 'answer_box 提示 alt+n'
    check "No keeps the game window" 'window_named Velmora >/dev/null && ! lines | grep -q "^END"'
  else
    check "Enter answers the question" 'answer_box 提示 Return'
    check "Yes ends the program's modal run" 'wait_until 67 "logged \"^END -1\""'
    check "and releases everything" 'wait_until 67 "logged ^GONE"'
  fi
done
wait_until 100 '! kill -0 $runner 2>/dev/null'
check "the program ends" '! kill -0 "$runner" 2>/dev/null'
stop_probe  # a program left running would keep its window for the boss-key check below

# The boss key, pressed on the focused game window, hides it (and with it its taskbar button).
check "the game window starts again" 'start_probe'
if [ -n "$pid" ] && [ -n "${win:-}" ]; then
  check "the game window has the focus" 'focus_on $win'
  python3 "$src/tests/support/xping.py" "$win" 3 10 >/dev/null
  xdotool key ctrl+alt+z
  check "Ctrl+Alt+Z, the stored boss key, hides the game window" 'wait_until 34 "logged \"^HOTKEY 1001 SHOWN 0\""'
  wait_until 17 '! window_named Velmora >/dev/null'
  check "the window is off the screen" '! window_named Velmora >/dev/null'
fi
stop_probe
finish
