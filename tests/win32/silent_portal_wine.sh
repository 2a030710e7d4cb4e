#!/usr/bin/env bash
# A portal that takes the connection and never answers, for the real Win32 program under Wine
# on a player's desktop (through tests/win32/launcher_probe.cpp): the login page asks the portal
# and waits, while the launcher shows its picture, its buttons take their hover look, the program
# answers the window system, and the exit question's Yes ends the program, which lets go of the
# portal's connection. The silent portal (tests/support/silent_portal.py) takes the portal
# address's port on a loopback of its own, a private network namespace, where the program runs too.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
out=$build/screenshots/silent-portal-wine
rm -rf "$out"; mkdir -p "$out"
work=$(mktemp -d /tmp/velmora-silent-wine.XXXXXX)
log=$out/probe.log
portal_log=$out/portal.log
probe=
own=
source "$src/tests/support/desktop.sh"
source "$src/tests/support/launcher_checks.sh"
launcher_box_keys() { wine_box_keys "$@"; }  # Wine's box made active first (checks.sh)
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

portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
port=${portal##*:}
if [[ ! "$portal" =~ ^http://(127\.0\.0\.1|localhost):[0-9]+$ ]]; then
  skip "a portal that does not answer (the portal $portal is not on this machine's loopback)"
  finish
fi
if ! unshare -n true 2>/dev/null; then
  skip "a portal that does not answer under Wine (no right to make a network of our own here)"
  finish
fi

opened=$work/opened
recording_xdg_open "$opened"
shot=$work/shot.png
landing() { sed -n 's|^REQUEST \([0-9]*\) GET /url/weiduan.php.*|\1|p' "$portal_log" | head -1; }
waiting() { local n; n=$(landing); [ -n "$n" ] && ! grep -qx "CLOSED $n" "$portal_log"; }

start_desktop || exit 1
# A server of this prefix starts anew inside the private network, with the desktop's work area.
timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
timeout 60 /usr/lib/wine/wineserver64 -w 2>/dev/null
: >"$portal_log"
WINE_RUN_TIMEOUT=400 setsid unshare -n bash "$src/tests/support/after_silent_portal.sh" "$port" "$portal_log" "$work/server.pid" own \
  bash "$src/tools/wine-run.sh" "$build/tests/velmora_launcher_probe.exe" "Z:${work//\//\\}\\request" \
  >"$log" 2>"$out/stderr.log" &
probe=$!

wait_until 300 'grep -q LISTENING "$portal_log" || ended $probe'
check "the silent portal listens on port $port" 'grep -q LISTENING "$portal_log"'
# The windows are the Windows program's, found by its pid below the runner.
pid=
wait_until 600 'pid=$(wine_pid $probe velmora_launcher_probe.exe)'
check "the probe runs under Wine" '[ -n "$pid" ]'
launcher_appears 1800 || { lines; cat "$out/stderr.log"; exit 1; }
wait_until 600 'waiting'
check "the login page asked the portal for the landing page, which does not answer" 'waiting'
check_launcher_placement

# The picture where no button or page lies over it.
check_launcher_picture "the launcher shows its picture while the page waits" 300 60 140 740
cp "$shot" "$out/launcher.png"

# The official-site button takes its hover look and gives it back.
check_launcher_button_looks
check "the program answers the window system" 'python3 "$src/tests/support/xping.py" "$launcher" 10 20'
check "the portal still has not answered" 'waiting'

# Exit (2006) asks; Yes ends the program, which lets go of the waiting connection.
launcher_exit_yes
wait_until 300 'logged "^END"'
check "Yes ends the program's run while the page still waits" 'logged "^END"'
wait_until 300 '! kill -0 $probe 2>/dev/null'
check "the program ends" '! kill -0 $probe 2>/dev/null'
n=$(landing)
wait_until 100 '[ -n "$n" ] && grep -qx "CLOSED $n" "$portal_log"'
check "the waiting connection is let go" '[ -n "$n" ] && grep -qx "CLOSED $n" "$portal_log"'
[ $fail = 0 ] || { echo "--- program"; lines; echo "--- portal"; cat "$portal_log"; }
finish
