#!/usr/bin/env bash
# A portal that takes the connection and never answers: the real Linux program on a player's
# desktop still shows its launcher with its picture while the landing page waits, its buttons
# still react (the hover look, minimise and restore), and the exit question's Yes still ends the
# program, which lets go of the portal's connection.
#
# The program's portal address is fixed at build time. The silent portal takes that address's
# port on a loopback of its own (a private network namespace, so that no portal or test of
# anyone else on this machine is in the way); without the right to make one it uses the
# machine's loopback, when the port is free there.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
shots=$build/screenshots; mkdir -p "$shots"
work=$(mktemp -d /tmp/velmora-silent.XXXXXX)
home=$work/home
pids=()
server_pid=
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
source "$src/tests/support/launcher_checks.sh"
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  stop_desktop
  [ -n "${VELMORA_KEEP:-}" ] && echo "kept: $work" || rm -rf "$work"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
mkdir -p "$home/Desktop"

portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
port=${portal##*:}
if [[ ! "$portal" =~ ^http://(127\.0\.0\.1|localhost):[0-9]+$ ]]; then
  skip "a portal that does not answer (the portal $portal is not on this machine's loopback)"
  finish
fi

# Nothing the program opens reaches a real browser.
opened=$work/opened
recording_browser "$opened"

log=$work/silent.log
: >"$log"

start_desktop || exit 1

# The silent portal and then the program in the same network; the program keeps the starter's
# pid, the portal's pid goes to $work/server.pid.
start=$src/tests/support/after_silent_portal.sh
if unshare -n true 2>/dev/null; then
  network="a loopback of its own"
  unshare -n bash "$start" "$port" "$log" "$work/server.pid" own "$build/velmora" >"$work/velmora.log" 2>&1 &
elif ! (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
  network="this machine's loopback"
  bash "$start" "$port" "$log" "$work/server.pid" shared "$build/velmora" >"$work/velmora.log" 2>&1 &
else
  echo "FAILED: something answers on port $port and no network of our own can be made: the program cannot be pointed at a silent portal"
  exit 1
fi
pid=$!; pids+=($pid)
wait_until 300 'grep -q LISTENING "$log" || ended $pid'
server_pid=$(cat "$work/server.pid" 2>/dev/null)
check "the silent portal listens on port $port ($network)" 'grep -q LISTENING "$log"'

shot=$work/shot.png
crop() { convert "$shot" -crop "$1" +repage "$2"; }
same() { [ "$(compare -fuzz 3% -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }
# The connection that asked for the landing page, by its number, while the portal holds it
# unanswered.
landing() { sed -n 's|^REQUEST \([0-9]*\) GET /url/weiduan.php.*|\1|p' "$log" | head -1; }
waiting() { local n; n=$(landing); [ -n "$n" ] && ! grep -qx "CLOSED $n" "$log"; }

launcher_appears 300 || { cat "$work/velmora.log" "$log.err"; exit 1; }
wait_until 300 'waiting'
check "the login page asked the portal for the landing page, which does not answer" 'waiting'
check_launcher_placement

# The picture, byte for byte where it is opaque and no button or page lies over it; the corner
# stays transparent.
convert "$src/res/png/153.png" -crop 200x100+150+650 +repage -alpha off "$work/picture.png"
wait_until 100 'snap; crop 200x100+458+754 $work/shown.png; same $work/picture.png $work/shown.png'
cp "$shot" "$shots/silent_portal_launcher.png"
check "the launcher shows its picture while the page waits" 'same $work/picture.png $work/shown.png'
check "the transparent border shows what lies below" '[ "$(pixel 310 106)" = "$(pixel 100 100)" ]'

# The official-site button takes its hover look while the page waits, and gives it back.
check_launcher_button_looks
check_launcher_minimise
check "the portal still has not answered" 'waiting'

# Exit asks; Yes (Enter) ends the program, which closes the waiting connection.
launcher_exit_yes
# Bounded: 15 s on a busy machine, for a program that ends its windows and its web engine.
wait_until 150 'ended $pid'
check "Yes ends the program while the page still waits" 'ended $pid'
if ended "$pid"; then
  wait "$pid"; rc=$?
  check "the program ends with code 0" '[ $rc = 0 ]'
fi
n=$(landing)
wait_until 100 '[ -n "$n" ] && grep -qx "CLOSED $n" "$log"'
check "the waiting connection is let go" '[ -n "$n" ] && grep -qx "CLOSED $n" "$log"'
[ $fail = 0 ] || { echo "--- program"; cat "$work/velmora.log"; echo "--- portal"; cat "$log"; }
finish
