#!/usr/bin/env bash
# One copy at a time for the real Windows program under Wine, on a player's desktop (openbox, a
# tint2 panel with a tray, xcompmgr). While it runs, a second start ends by itself with exit code
# 0 and adds no launcher and no tray icon, and the running copy's launcher comes to the front of
# another program's window that had the focus, also when it was minimised. A copy that was
# killed holds nothing: the next start opens its launcher. (The game window's side is the same
# bringing forward, driven by the same message; Wine renders no login page to reach it.)
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
shots=$build/screenshots/one-copy-wine
rm -rf "$shots"; mkdir -p "$shots"
work=$(mktemp -d /tmp/velmora-one-copy-wine.XXXXXX)
runners=()
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
# A prefix of this script's own unless the test command gives one; its wineserver is ended with
# it, which ends only what ran in it.
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$work/wine/prefix HOME=$work/wine/home
  mkdir -p "$HOME"
fi
cleanup() {
  local r
  for r in "${runners[@]}"; do kill -- "-$r" 2>/dev/null; done
  timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
  stop_desktop
  [ -n "${VELMORA_KEEP:-}" ] && echo "kept: $work" || rm -rf "$work"
}
trap cleanup EXIT
shot=$work/shot.png

start_desktop || exit 1
# Wine takes the desktop's work area when the first program of a prefix starts.
timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
timeout 60 /usr/lib/wine/wineserver64 -w 2>/dev/null

# Starts the program; $runner is its tools/wine-run.sh (in a group of its own), $pid the program.
start() {
  WINE_RUN_TIMEOUT=300 setsid bash "$src/tools/wine-run.sh" "$build/Velmora.exe" >"$work/velmora$1.log" 2>&1 &
  runner=$!; runners+=($runner)
  pid=
  wait_until 300 'pid=$(wine_pid $runner Velmora.exe)'
}
# How many notification icons Wine's explorer shows in the tray.
tray_icons() {
  local w n=0
  for w in $(xdotool search --onlyvisible --class explorer.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    [ "${WIDTH:-0}" -ge 16 ] && [ "$WIDTH" -le 40 ] && [ "$HEIGHT" -ge 16 ] && [ "$HEIGHT" -le 40 ] && n=$((n + 1))
  done
  echo $n
}
# How many launchers there are, of any copy, shown or not.
launchers() {
  local w n=0
  for w in $(xdotool search --class velmora.exe 2>/dev/null); do
    [[ "$(geometry "$w")" == *"WIDTH=1304 HEIGHT=832 "* ]] && n=$((n + 1))
  done
  echo $n
}

start 1
check "the first copy runs" '[ -n "$pid" ]'
launcher=
wait_until 300 'launcher=$(sized $pid 1304 832 | head -1); [ -n "$launcher" ]'
check "its launcher appears" '[ -n "$launcher" ]'
[ -n "$launcher" ] || exit 1
wait_until 100 '[ "$(tray_icons)" = 1 ]'
check "its notification icon shows" '[ "$(tray_icons)" = 1 ]'

xmessage -title velmora-other -geometry 500x200+600+400 "another program" >/dev/null 2>&1 & other_pid=$!
runners+=($other_pid)
other=
wait_until 100 'other=$(xdotool search --name "^velmora-other$" 2>/dev/null | head -1); [ -n "$other" ]'
check "another program's window is there" '[ -n "$other" ]'

# The window Windows has in the foreground, as the program's system sees it: Wine's X11 driver
# does not ask the window manager to activate a window the program brings forward (the X side
# keeps the other program's window active), so the front is read from the system itself.
foreground() { bash "$src/tools/wine-run.sh" "$build/tests/velmora_desktop_probe.exe" foreground 2>/dev/null | tr -d '\r' | sed -n 's/^FOREGROUND //p'; }

# A second start with the other program's window active: it must end by itself with code 0, and
# the running copy's launcher come to the front. $1 names the case.
second_start() {
  local name=$1 second code before start_ms end_ms
  xdotool windowactivate "$other" 2>/dev/null
  wait_until 50 '[ "$(desktop_active_window)" = $other ]'
  # A launcher minimised by its own button stays the system's foreground window under Wine.
  check "$name: the other program's window is active first, the launcher not in front" \
    '[ "$(desktop_active_window)" = $other ] && { ! shown $launcher || [ "$(foreground)" != "1304x832 Velmora" ]; }'
  before=$(launchers)
  start_ms=$(date +%s%3N)
  WINE_RUN_TIMEOUT=60 bash "$src/tools/wine-run.sh" "$build/Velmora.exe" >>"$work/second.log" 2>&1 & second=$!
  wait_until 100 'ended $second'
  end_ms=$(date +%s%3N)
  if ended "$second"; then
    wait "$second"; code=$?
    echo "  (the second start ended after $((end_ms - start_ms)) ms, Wine's start included)"
    check "$name: a second start ends by itself with exit code 0" '[ $code = 0 ]'
  else
    check "$name: a second start ends by itself" false
  fi
  wait_until 50 '[ "$(foreground)" = "1304x832 Velmora" ] && shown $launcher'
  check "$name: the launcher comes to the front, shown" '[ "$(foreground)" = "1304x832 Velmora" ] && shown $launcher'
  # Counted while a second start that did not end is still there, its windows long up.
  check "$name: no other launcher, one notification icon" '[ "$(launchers)" = "$before" ] && [ "$(tray_icons)" = 1 ]'
  ended "$second" || kill "$second" 2>/dev/null
  import -window root "$shots/$(tr ' ' - <<<"$name").png"
}

second_start "the launcher"
# The launcher's own minimise button (2005) at (1060, 120), 18 pixels square.
read -r lx ly _ < <(where "$launcher")
xdotool mousemove --sync $((lx + 1069)) $((ly + 129)) click 1
wait_until 50 '! shown $launcher'
check "the launcher is minimised" '! shown $launcher'
second_start "the minimised launcher"

# A copy that is killed holds nothing: the next start is a first start.
kill -9 "$pid"
wait_until 100 'ended $pid'
kill -- "-$runner" 2>/dev/null
start 2
launcher=
wait_until 300 'launcher=$(sized $pid 1304 832 | head -1); [ -n "$launcher" ]'
check "after a copy was killed, a start opens its launcher" '[ -n "$launcher" ]'
finish
