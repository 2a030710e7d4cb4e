#!/usr/bin/env bash
# Runs the Linux program against the demo portal on this machine. Installs what is missing,
# builds, starts the portal on loopback and the program.
#
# Without a display it plays the whole flow on a virtual one: Xvfb with the openbox window
# manager, a tint2 panel with a tray and the xcompmgr compositing manager; it logs in on the demo
# portal, picks a server and saves screenshots of the launcher and of the game window into
# build/screenshots/, then stops everything it started.
# VELMORA_DEMO_NO_BUILD=1 skips installing and building (for a second run).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -z "${VELMORA_DEMO_NO_BUILD:-}" ]; then
  bash tools/install-deps.sh || exit 1
  cmake --preset linux >/dev/null && cmake --build --preset linux || exit 1
fi

pids=()
work=$(mktemp -d /tmp/velmora-demo.XXXXXX)
source tests/support/desktop.sh
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  stop_desktop
  rm -rf "$work"
}
trap cleanup EXIT

portal=$(cmake -L -N build/linux 2>/dev/null | sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p')
port=${portal##*:}
if [[ "$portal" == http://127.0.0.1:* ]] && ! (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
  python3 tools/portal/portal.py --port "$port" &
  pids+=($!)
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  ./build/linux/velmora "$@"
  exit $?
fi

# --- No display: the flow on a virtual desktop, recorded in screenshots. ---
n=${VELMORA_DEMO_DISPLAY:-80}
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$n
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
start_desktop || echo "demo: the desktop is incomplete; going on with what runs"

shots=$root/build/screenshots
mkdir -p "$shots"
# The program installs itself for the user: here into a home of its own, which goes at the end.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
mkdir -p "$HOME/Desktop"

wait_until() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
shot=$work/shot.png
snap() { import -window root "$shot"; }
gold() {
  local c
  c=$(convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1)
  [ -n "$c" ] && [ $((16#${c:1:2})) -gt 170 ] && [ $((16#${c:3:2})) -gt 110 ] && [ $((16#${c:5:2})) -lt 110 ]
}
# The visible window of the program with a given size.
sized() {
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [[ "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | tr '\n' ' ')" == *"WIDTH=$2 HEIGHT=$3 "* ]] && { echo "$w"; return; }
  done
}
give_up() { echo "demo: $1; the screenshots so far are in build/screenshots/"; exit 1; }

./build/linux/velmora "$@" >"$work/velmora.log" 2>&1 &
pid=$!
pids+=($pid)
wait_until 300 '[ -n "$(sized $pid 660 440)" ]' || give_up "the launcher did not appear"
login=$(sized $pid 660 440)
eval "$(xdotool getwindowgeometry --shell "$login")"
lx=$X ly=$Y
# The landing page is there when its gold login button shows.
wait_until 300 'snap; gold $((lx + 497)) $((ly + 294))' || give_up "the landing page did not show"
cp "$shot" "$shots/demo-launcher.png"
echo "launcher: build/screenshots/demo-launcher.png"

# Log in with a demo account and pick the recommended server.
xdotool mousemove $((lx + 497)) $((ly + 131)) click 1
xdotool type --delay 20 player1
xdotool key Tab
xdotool type --delay 20 demo
xdotool key Return
wait_until 100 'snap; ! gold $((lx + 497)) $((ly + 294))' || give_up "the login did not go through"
xdotool mousemove $((lx + 497)) $((ly + 156)) click 1
wait_until 300 '[ -n "$(sized $pid 1920 1040)" ] || [ -n "$(sized $pid 1920 1080)" ]' || give_up "no game window opened"
game=$(sized $pid 1920 1040); [ -n "$game" ] || game=$(sized $pid 1920 1080)
# The game page is drawn when its moon shines over the scene (or after half a minute anyway): the
# moon's own warm white (#fbefd2), whose blue stays well below its red, never the plain white or
# black a view shows before its page has painted.
moonlit() {
  local c
  c=$(convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1)
  [ -n "$c" ] && [ $((16#${c:1:2})) -gt 200 ] && [ $((16#${c:3:2})) -gt 200 ] && [ $((16#${c:5:2})) -gt 170 ] &&
    [ $((16#${c:1:2} - 16#${c:5:2})) -ge 25 ]
}
wait_until 300 'snap; moonlit 1110 190' || snap
cp "$shot" "$shots/demo-game.png"
import -window "$game" "$shots/demo-game-window.png" 2>/dev/null
echo "game window: build/screenshots/demo-game.png"
echo "No display here: the program ran under Xvfb with openbox, tint2 and xcompmgr; screenshots in build/screenshots/"
