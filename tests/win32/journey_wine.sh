#!/usr/bin/env bash
# A player's whole journey (tests/support/journey.sh) through the real Win32 program classes
# under Wine, on a player's desktop (openbox, a tint2 panel with a tray, xcompmgr), through
# tests/win32/launcher_probe.cpp: Wine renders no page, so the login page's navigation to a game
# start address is raised by the probe, as a pick of a server would raise it; everything after
# it is the real program driven with X input. A second start ends through the launcher's exit
# question while its game window is open; a third through the game window's exit while the
# launcher's question is open.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
shots=$build/screenshots/journey-wine
rm -rf "$shots"; mkdir -p "$shots"
work=$(mktemp -d /tmp/velmora-journey-wine.XXXXXX)
request=$work/request
probe=
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
source "$src/tests/support/journey.sh"
# A prefix of this script's own unless the test command gives one; its wineserver is ended with
# it, which ends only what ran in it.
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$work/wine/prefix HOME=$work/wine/home
  mkdir -p "$HOME"
fi
cleanup() {
  [ -n "$probe" ] && kill -- "-$probe" 2>/dev/null
  timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
  stop_desktop
  [ -n "${VELMORA_KEEP:-}" ] && echo "kept: $work" || rm -rf "$work"
}
trap cleanup EXIT

# Wine hands an http address to winebrowser, which hands it to xdg-open: the recording browser.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
opened=$work/opened
recording_browser "$opened"
mkdir -p "$work/bin" && ln -s "$work/recording-browser" "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
journey_sid=12 journey_acc=bob
address="$portal/url/weiduan.php?gn=qzlt&uid=1&token=t&sid=$journey_sid&acc=$journey_acc&isclient=1"
classname=velmora_launcher_probe.exe

start_desktop || exit 1
# Wine takes the desktop's work area when the first program of a prefix starts; a prefix booted
# before this desktop's panel existed would keep the whole screen. Its server is restarted here.
timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
timeout 60 /usr/lib/wine/wineserver64 -w 2>/dev/null
desktop_wait 100 desktop_workarea_ready
read -r _ _ aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
# Each run starts as a new player's, with no boss key chosen. The prefix keeps the one an earlier
# journey chose (the combination typed below); started with it, the game registers it, and typing
# it again in the dialog is a press of the boss key itself, which the system takes before any
# window (on Windows as under Wine; the boss key works while a dialog is open): the game hides
# under the dialog, the field is left with the modifiers alone and shows None, and OK stores no
# boss key, so every second run on one prefix failed.
# A prefix this script makes has none (and is booted by the probe's start, as tools/wine-run.sh does).
[ -f "$WINEPREFIX/system.reg" ] &&
  timeout 60 /usr/lib/wine/wine64 reg delete 'HKCU\Software\TovraMicroClient' /v hotkey /f >/dev/null 2>&1

lines() { tr -d '\r' <"$log" 2>/dev/null; }  # Windows programs end their lines with CR LF
request() { echo "$1" >"$request.tmp" && mv "$request.tmp" "$request"; }
# The probe's answer to the request $1: its last line that starts with $2.
ask() {
  local asked word=$2
  asked=$(lines | grep -c "^$word")
  request "$1"
  wait_until 30 '[ "$(lines | grep -c "^$word")" -gt "$asked" ]' && lines | grep "^$word" | tail -1
}
# The program's shown windows (Wine names the X windows' class after the program file).
windows() { xdotool search --onlyvisible --classname "$classname" 2>/dev/null; }
sized() { local w; for w in $(windows); do [[ "$(geometry "$w")" == *"WIDTH=$1 HEIGHT=$2 "* ]] && echo "$w"; done; }
area() { xwininfo -id "$1" 2>/dev/null | sed -n 's/.*\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' '; }
# The game window's place as the program has it (the probe's last STATE line): "X Y W H SHOWN
# MAXIMIZED". Under openbox Wine's X window is not maximized where the program's is (see
# tests/win32/launcher_wine.sh), so the program's own view is what counts.
game_state() { lines | grep '^STATE ' | tail -1 | sed 's/.* game //'; }

be_start() {
  # A run that failed half-way leaves its program running; its windows and icon are not this run's.
  [ -n "$probe" ] && kill -- "-$probe" 2>/dev/null
  log=$shots/probe$run.log
  WINE_RUN_TIMEOUT=300 setsid bash "$src/tools/wine-run.sh" "$build/tests/velmora_launcher_probe.exe" \
    "Z:${request//\//\\}" >"$log" 2>"$shots/stderr$run.log" &
  probe=$!
  wait_until 1000 'launcher=$(sized 1304 832 | head -1); login=$(sized 660 440 | head -1); [ -n "$launcher" ] && [ -n "$login" ]'
}
be_at() { at "$@"; }
be_shown() { shown "$1"; }
be_login() { :; }  # nothing renders the landing page under Wine: the probe raises its navigation
be_enter_game() { request "$address"; }
be_game_window() {
  local found=
  wait_until 600 'found=$(windows | grep -vx "$launcher" | grep -vx "$login" | grep -vx "${launcher_question:-none}")'
  echo "$found"
}
# Maximized in the program's own view, at the work area's corner and across its width. Under
# openbox Wine takes the window manager's refusal to maximize it for a restore to the screen's
# height within a moment (see tests/win32/launcher_wine.sh), which the probe's view may see first.
be_maximized() { [[ "$(game_state)" =~ ^0\ 0\ $aw\ ($ah|$((ah + 40)))\ 1\ [01]$ ]]; }
be_label_shows() { [ "$(ask label LABEL)" = "LABEL 双线$1区" ]; }
be_press() {
  local gx gy gw x y
  wait_until 50 'read -r gx gy gw _ < <(area $game); toolbar_laid_out $gx $gy $gw' ||
    echo "  the toolbar is not laid out for the window's width $gw ($(area $game))"
  read -r x y < <(toolbar_point "$1" "$gw")
  python3 "$src/tests/support/xping.py" "$game" 10 20 >/dev/null
  xdotool mousemove --sync $((gx + x)) $((gy + y)) click 1
}
be_press_launcher() {
  declare -A left=([2005]=1060 [2006]=1080)
  xdotool mousemove --sync $((lx + left[$1] + 9)) $((ly + 129)) click 1
}
be_question() {
  local found= name=$1 w
  wait_until 100 'for w in $(windows); do [ "$(xdotool getwindowname $w)" = "$name" ] && found=$w && break; done; [ -n "$found" ]'
  echo "$found"
}
# The field and OK stand where the template puts them in the dialog's client area (217 x 68 units).
be_type_boss_key() {
  local dlg=$1 dx dy dw dh
  read -r dx dy dw dh < <(area "$dlg")
  xdotool mousemove --sync $((dx + dw * (23 + 48) / 217)) $((dy + dh * (26 + 8) / 68)) click 1
  check "the boss-key dialog has the focus for the keys" 'focus_on $dlg'
  xdotool key "$2"
  python3 "$src/tests/support/xping.py" "$dlg" 10 20 >/dev/null
  import -window root "$shots/boss-key-typed.png"
}
be_click_ok() {
  local dx dy dw dh
  read -r dx dy dw dh < <(area "$1")
  xdotool mousemove --sync $((dx + dw * (131 + 27) / 217)) $((dy + dh * (26 + 8) / 68)) click 1
}
# Wine hands a hotkey press to a program only while one of its windows has the X focus: the
# game window's, once the dialog has closed.
be_boss_key() {
  focus_on "$game" || return 1
  xdotool key "$1"
}
be_tray_click() {
  local icon before ix iy
  icon=$(tray_icon) || return 1
  before=$(lines | grep -c '^TRAY 513')
  # Wine confines the pointer to a foreground window that covers the whole screen, as the game
  # window does under openbox (see tests/win32/launcher_wine.sh): the panel takes the focus
  # first, as a player's click on the taskbar would, and Wine lets the pointer go.
  local panel
  panel=$(xdotool search --class tint2 2>/dev/null | head -1)
  [ -n "$panel" ] && xdotool windowfocus --sync "$panel" 2>/dev/null
  wait_until 100 'python3 "$src/tests/support/xgrab.py"'
  # A press within the double-click time and distance of the one before is a double-click.
  sleep 0.6
  read -r ix iy _ < <(area "$icon")
  xdotool mousemove --sync $((ix + 12)) $((iy + 12)) click 1
  # The probe logs each notification of the icon that reaches the program: a press never seen
  # there went somewhere else.
  wait_until 50 '[ "$(lines | grep -c "^TRAY 513")" -gt "$before" ]'
}
be_opened() { tail -1 "$opened" 2>/dev/null; }
be_minimised() { ! shown "$1" && iconic "$1"; }
be_restore() { xdotool windowactivate "$1" 2>/dev/null; }
be_enter() { wine_box_keys "$1" Return; }
be_end_code() {
  end_code=
  wait_until "${1:-300}" '! kill -0 $probe 2>/dev/null' || return 0
  wait "$probe"
  end_code=$?
  probe=
  check "the program's run ends (END 0)" 'lines | grep -qx "END 0"'
}
be_tray_gone() { ! tray_icon >/dev/null; }
be_windows_gone() { wait_until 50 '[ -z "$(xdotool search --classname "$classname" 2>/dev/null)" ]'; }

run=1
# Not the boss key's second press: hidden, the game leaves the program no window that could take
# the X focus (the login dialog is unmapped out of sight, the launcher hidden), and Wine hands a
# hotkey to no program whose window lacks it, not even while another Wine program has it; the
# tray icon brings the game back instead. Not the maximise step: openbox refuses to maximize a
# Wine window without WS_THICKFRAME, and Wine then takes the window manager's answer for the
# player restoring it (launcher_wine.sh), so 3005 cannot be seen to do what it says here; the GTK
# journey shows both. Not the refresh: Wine's page control fetches what it is sent to (the portal
# logs the game start address) but, with no engine to render it, holds no document that its
# Refresh could load again.
run_journey $(printf '%s\n' "${journey_first[@]}" | sed 's/^boss_key_again$/tray_shows/' | grep -vxE 'maximise|refresh')
run=2
# Not the press on the launcher while its question waits: openbox offers the focus to the
# disabled launcher, and Wine, which gives no focus to a disabled window, hands it back to the
# window that had it (the login dialog) where Windows activates the launcher's last active popup,
# the question.
run_journey $(printf '%s\n' "${journey_second[@]}" | grep -vx owner_press)
run=3
run_journey "${journey_third[@]}"
[ $fail = 0 ] || { import -window root "$shots/end.png"; tail -n 20 "$shots"/probe*.log; }
finish
