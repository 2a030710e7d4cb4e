#!/usr/bin/env bash
# The launcher and the hand-off of the real Win32 program under Wine, on a player's desktop
# (openbox, a tint2 panel with a tray, xcompmgr), through tests/win32/launcher_probe.cpp: the
# layered launcher with its transparent border, its buttons' looks and commands (the default
# handler of http addresses is a recording program), the exit question's No, the login dialog
# glued at (470, 214) through a drag, the notification icon in the tray, the hand-off driven by a
# navigation of the login page to a game start address (Wine's page control raises the event
# although it renders nothing), the icon toggling the game window, and the icon gone at the end.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
out=$build/screenshots/launcher-wine
rm -rf "$out"; mkdir -p "$out"
work=$(mktemp -d /tmp/velmora-launcher-wine.XXXXXX)
log=$out/probe.log
request=$work/request
probe=
own=
source "$src/tests/support/desktop.sh"
source "$src/tests/support/launcher_checks.sh"
# A prefix of this script's own unless the test command gives one; its wineserver is ended with
# it, which ends only what ran in it.
if [ -z "${WINEPREFIX:-}" ]; then
  own=$work/wine
  export WINEPREFIX=$own/prefix HOME=$own/home
  mkdir -p "$HOME"
fi
cleanup() {
  [ -n "$probe" ] && kill -- "-$probe" 2>/dev/null
  WINEPREFIX=$WINEPREFIX timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
  stop_desktop
  [ -n "${VELMORA_KEEP:-}" ] && echo "kept: $work" || rm -rf "$work"
}
trap cleanup EXIT

opened=$work/opened
recording_xdg_open "$opened"

portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
[ -n "$portal" ] || portal=http://127.0.0.1:8765

shot=$work/shot.png
# A pixel of the snapshot $1 other than the last.
pixel_of() { local shot=$1; shift; pixel "$@"; }
# The program's answer to the request $1: its last line that starts with $2.
ask() {
  local asked_word=$2 asked
  asked=$(lines | grep -c "^$asked_word")
  request "$1"
  wait_until 30 '[ "$(lines | grep -c "^$asked_word")" -gt "$asked" ]' && lines | grep "^$asked_word" | tail -1
}
# The program's answer to which window the system finds at the screen's point (x, y), with the
# places of the other programs' shown windows.
where() { ask "where $1 $2" WHERE; }
wine_finds_icon() { [[ "$(where "$1" "$2") " == "WHERE $1 $2 __winex11_tray_icon "* ]]; }
# What a missed press leaves to look at: the icon window's place and state, the windows under the
# pointer and the buttons held, whether a client holds the pointer, the program's view of the
# point, and the explorer's and the panel's windows in the tree.
tray_diagnosis() {
  echo "  icon $tray: $(xwininfo -id "$tray" 2>&1 | grep -E 'Absolute|Width|Height|Map State' | tr -s ' \n' ' ')"
  echo "  $(python3 "$src/tests/support/xunder.py" 2>&1)"
  python3 "$src/tests/support/xgrab.py"; echo "  pointer free: $?"
  local X Y
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^[XY]=')"
  echo "  the program: $(where "$X" "$Y")"
  xwininfo -root -tree 2>/dev/null | grep -iE 'explorer|tint2|tray' | sed 's/^/  /' | head -20
}
request() {
  echo "$1" >"$request.tmp" && mv "$request.tmp" "$request"
}

start_desktop || exit 1
# Wine takes the desktop's work area when the first program of a prefix starts; a prefix booted
# before this desktop's panel existed (the test command boots one for all tests) would keep the
# whole screen. Its server is restarted here, and ended again at the end, so that no program of
# this test stays behind for the next one.
timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
timeout 60 /usr/lib/wine/wineserver64 -w 2>/dev/null
# The prefix's first program takes the work area from the desktop: the panel must count in it.
launcher_work_area
snap; cp "$shot" "$work/before.png"

WINE_RUN_TIMEOUT=500 setsid bash "$src/tools/wine-run.sh" "$build/tests/velmora_launcher_probe.exe" \
  "Z:${request//\//\\}" >"$log" 2>"$out/stderr.log" &
probe=$!
# The windows are the Windows program's, found by its pid below the runner.
pid=
wait_until 600 'pid=$(wine_pid $probe velmora_launcher_probe.exe)'
check "the probe runs under Wine" '[ -n "$pid" ]'

launcher_appears 1800 || { lines; cat "$out/stderr.log"; exit 1; }
check_launcher_placement
check "the launcher's caption is Velmora" '[ "$(xdotool getwindowname $launcher)" = Velmora ]'

# The picture is on screen once its opaque lower panel shows; the login dialog lies elsewhere.
check_launcher_picture "the picture's opaque panel is on screen" 300 60 40 740
cp "$shot" "$out/launcher.png"
for p in "2 2" "8 8" "1300 828"; do
  read -r bx by <<<"$p"
  below=$(pixel_of "$work/before.png" $((lx + bx)) $((ly + by)))
  check "the transparent border at ($bx, $by) shows what lay below ($below)" \
    '[ -n "$below" ] && [ "$(pixel $((lx + bx)) $((ly + by)))" = "$below" ]'
done

tray=
wait_until 300 'tray=$(tray_icon)'
check "the notification icon is in the panel's tray" '[ -n "$tray" ]'

# The official-site button: its normal look, the hover look, the pressed look, its click and
# the normal look again; then the other buttons' addresses.
check_launcher_button_looks press
cp "$shot" "$out/hover.png"
check_launcher_opens 2002 /url/pay.php
check_launcher_opens 2003 /url/service.php
check_launcher_opens 2004 /url/guanwang.php?gn=qzlt

# 2006 asks before ending; No keeps everything.
check_launcher_exit_no
check "the program's run goes on" '! logged "^END"'

# Full-window dragging is switched on by the press, so that the login dialog follows at every step
# of the drag; the probe switched it off at its start.
check "full-window dragging is off before the first press on the picture" '[ "$(ask dragfull DRAGFULL)" = "DRAGFULL 0" ]'
# A drag on the picture moves the launcher live; the login dialog follows at (470, 214). Right
# after a message box has closed, Wine under a window manager at times loses the first press on
# its owner (the window manager's click-to-focus and Wine's move loop race for the pointer); the
# launcher then stays where it was and the drag is made again, as a player would.
for attempt in 1 2 3; do
  python3 "$src/tests/support/xping.py" "$launcher" 10 20 >/dev/null
  xdotool mousemove --sync $((lx + 100)) $((ly + 700)) mousedown 1
  wait_until 100 'xdotool mousemove $((lx + 150)) $((ly + 730)) mousemove $((lx + 200)) $((ly + 750)); at $launcher $((lx + 100)) $((ly + 50)) 1304 832'
  xdotool mouseup 1
  at $launcher $lx $ly 1304 832 || break
  retried "the drag again (Wine lost its press, try $attempt)"
done
check "dragging the picture moves the launcher" 'at $launcher $((lx + 100)) $((ly + 50)) 1304 832'
check "the press on the picture switched full-window dragging on" '[ "$(ask dragfull DRAGFULL)" = "DRAGFULL 1" ]'
wait_until 100 'at $login $((lx + 570)) $((ly + 264)) 660 440'
check "the login dialog follows at (x + 470, y + 214)" 'at $login $((lx + 570)) $((ly + 264)) 660 440'
lx=$((lx + 100)) ly=$((ly + 50))
check "the program itself sees both moved" \
  'wait_until 100 "logged \"^STATE launcher $lx $ly 1304 832 1 0 login $((lx + 470)) $((ly + 214)) 660 440 1 0 \""'
check_launcher_picture "the moved launcher still shows its picture" 300 60 40 740
cp "$shot" "$out/launcher_moved.png"

# Clicks the icon at (x, y) in it until the program reports the press (the probe logs each
# notification of the icon). Wine's icon window takes presses only on its 16-pixel picture in the
# middle of the tray's 24-pixel place. Wine hands a press to the window it finds at the pointer in
# its own window tree, and under load it has been seen to keep the embedded icon at the screen's
# corner although the icon shows in the tray (its holder in the tray is where it belongs), so that
# presses on the icon went to the holder and never reached the program. The check asks the
# program which window the system finds at the point and, when it is not the icon, moves the
# icon window by a pixel in its holder and back. Wine takes the place from the icon's configure
# events: the move back, made once Wine has taken the first or after 3 s, was seen to correct it
# (two moves in one go were not). A press is made once no client holds the pointer (a window
# manager's move loop that began late, Wine's confinement, see below); one that still never
# reached the program is made again, more than the double-click time later.
press_icon() {
  local before attempt ix iy px py
  before=$(lines | grep -c "^TRAY 513")
  for attempt in 1 2 3; do
    read -r ix iy < <(xwininfo -id "$tray" 2>/dev/null | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')
    px=$((${ix:-0} + $1)); py=$((${iy:-0} + $2))
    if ! wine_finds_icon $px $py; then
      echo "(Wine places the icon elsewhere: $(where $px $py); the icon window is moved in its place and back)"
      xdotool windowmove "$tray" 1 0
      wait_until 10 'wine_finds_icon $px $py'
      xdotool windowmove "$tray" 0 0
      wait_until 50 'wine_finds_icon $px $py'
    fi
    wait_until 50 'python3 "$src/tests/support/xgrab.py"'
    xdotool mousemove --sync "$px" "$py" click 1
    wait_until 50 '[ "$(lines | grep -c "^TRAY 513")" -gt "$before" ]' && return 0
    retried "the icon's press again (Wine did not hand it to the program, try $attempt)"
    tray_diagnosis
  done
  return 1
}

# Before any game window, a press on the icon does nothing.
if [ -n "$tray" ]; then
  check "a press on the icon reaches the program" 'press_icon 12 12'
  check "the program answers after it" 'python3 "$src/tests/support/xping.py" "$launcher" 10 20'
  check "before the hand-off the icon changes nothing" 'visible $pid $launcher && visible $pid $login && [ -z "$(sized $pid $aw $ah)" ]'
fi

# The hand-off: the login page heads for a game start address.
address="$portal/url/weiduan.php?gn=qzlt&uid=1&token=t&sid=12&acc=bob&isclient=1"
request "$address"
# The page raises its event on its own time, after Navigate has returned.
wait_until 600 'logged "^STATE .* game [-0-9]* [-0-9]* [0-9]* [0-9]* 1 [01]"'
check "the login page's navigation opens the game window" 'logged "^STATE .* game [-0-9]* [-0-9]* [0-9]* [0-9]* 1 [01]"'
# The game window is the program's one visible window besides the launcher and the login dialog.
others() { windows_of_pid $pid | grep -vx "$launcher" | grep -vx "$login"; }
game=
wait_until 300 'game=$(others); [ -n "$game" ]'
check "one game window" '[ "$(others | grep -c .)" = 1 ]'
game=$(echo "$game" | head -1)
# Maximized, the program moves its window onto the work area; that is checked in the program's
# own view. The X side cannot keep it under Wine with openbox: Wine hands a maximized window
# that is not full-screen to the window manager as _NET_WM_STATE_MAXIMIZED but marks a window
# without WS_THICKFRAME as not resizable, so openbox refuses to maximize it, and Wine takes the
# next configure event without the maximized state for the player restoring it (SC_RESTORE).
# Windows has no such second party and keeps the window where the program put it. How long
# Wine leaves that state depends on the machine (on a fast one its restore comes before the
# first STATE sample), so the check reads the window's whole history (GAME lines): the program
# put it there, and nothing but Wine's restore (SC_RESTORE, f120) moved it afterwards.
maximized="GAME placed 0 0 $aw $ah 1 1"
after_maximized() { lines | grep -a '^GAME ' | awk -v m="$maximized" 'seen { print; exit } $0 == m { seen = 1 }'; }
check "the program puts it maximized on the work area (0 0 $aw $ah)" 'wait_until 100 "logged \"^$maximized\$\""'
check "only Wine's restore moves it from there" '[[ "$(after_maximized)" =~ ^(|"GAME syscommand f120")$ ]]'
check "the window starts at the work area's corner" '[[ "$(geometry "$game")" == *"X=0 Y=0 "* ]]'
check "the game window's caption is Velmora" '[ -n "$game" ] && [ "$(xdotool getwindowname $game)" = Velmora ]'
check "the launcher and the game window carry the program's big and small icon" \
  '[ "$(ask icons ICONS)" = "ICONS launcher 1 1 game 1 1" ]'
wait_until 100 '! visible $pid $launcher'
check "the launcher is hidden" '! visible $pid $launcher'
check "the login dialog stays shown, 2000 pixels to the left" \
  'wait_until 100 "logged \"login $((lx + 470 - 2000)) $((ly + 214)) 660 440 1 0 game\""'
snap; cp "$shot" "$out/game.png"

# A second game start address opens nothing new.
request "$address"
wait_until 600 '[ "$(lines | grep -c "^NAVIGATED")" -ge 2 ]'
# Focusing the game window, its only effect, is seen by the program answering afterwards.
check "the program answers after the second address" 'python3 "$src/tests/support/xping.py" "$game" 10 20'
check "a second game start address opens no other window" \
  '[ "$(lines | grep -c "^NAVIGATED")" -ge 2 ] && [ "$(others | grep -c .)" = 1 ] && ! visible $pid $launcher'

# The icon toggles the game window. The two presses land more than the double-click distance
# apart, so the second is a press of its own whatever time lies between them.
if [ -n "$tray" ] && [ -n "$game" ]; then
  # Wine confines the pointer to a foreground window that covers the whole screen (for full-screen
  # games), and under openbox the game window ends up that size (see above); no click could leave
  # it for the tray. Windows keeps the window maximized on the work area and confines nothing. The
  # check gives the keyboard focus to the panel first, as a player's click on the taskbar would,
  # and waits until Wine has let the pointer go.
  panel=$(xdotool search --class tint2 2>/dev/null | head -1)
  check "the panel has the focus" '[ -n "$panel" ] && focus_on $panel'
  wait_until 100 'python3 "$src/tests/support/xgrab.py"'
  check "a press on the icon reaches the program after the hand-off" 'press_icon 8 8'
  wait_until 100 '! visible $pid $game'
  check "and hides the game window" '! visible $pid $game'
  check "a second press reaches the program" 'press_icon 15 15'
  wait_until 100 'visible $pid $game'
  check "and shows the game window again" 'visible $pid $game'
  check "the launcher stays hidden" '! visible $pid $launcher'
fi

# The program's end takes the icon out of the tray.
request quit
wait_until 300 'logged "^END"'
check "the program ends" 'logged "^END"'
wait_until 300 '! kill -0 $probe 2>/dev/null'
check "the probe's run is over" '! kill -0 $probe 2>/dev/null'
probe=
wait_until 300 '! tray_icon >/dev/null'
check "the icon is gone from the tray" '! tray_icon >/dev/null'
check "no window of the program is left" '[ -z "$(windows_of_pid $pid)" ]'
[ $fail = 0 ] || lines
finish
