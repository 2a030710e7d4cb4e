#!/usr/bin/env bash
# The uninstall of the real Linux program leaves nothing of its own in the player's home: after a
# first start (which installs), a login on the demo portal that opens the game and writes the web
# views' data, and /uninst from the program copy, the home holds exactly what it held before the
# first start (a menu entry of the player's under the program's name included), the install
# folder excepted (it stays by design).
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
program_check_home uninstall
# A session's runtime folder lies outside the home, as on a player's desktop; without one the
# desktop's libraries keep their runtime files in the home's cache.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XDG_CACHE_HOME
# The folders every desktop session has in a home: the base folders and the menu's entries. No
# default browser: the program meets a desktop where nothing opens web addresses.
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$home/.cache"
install=$XDG_DATA_HOME/TovraGame
# A download the player renamed: the windows' class and the entries' names must not follow it.
name="Tovra game.x86"
mkdir -p "$work/dl" && cp "$build/velmora" "$work/dl/$name"
# Every file and folder under the home, the install folder excepted, with the target of each link.
tree() { find "$home" -mindepth 1 ! -path "$install" ! -path "$install/*" -printf '%y %P %l\n' | sort; }

# A menu entry of the player's own under the program's name, for another program: installation
# leaves the folder that holds it alone, and so must the uninstall.
mkdir -p "$XDG_DATA_HOME/applications/Tovra game"
printf '[Desktop Entry]\nType=Application\nName=Tovra game\nExec=/usr/bin/xterm\n' \
  >"$XDG_DATA_HOME/applications/Tovra game/Tovra game.desktop"

start_desktop || exit 1
start_demo_portal || exit 1
tree >"$work/before"

"$work/dl/$name" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
login=
wait_until 200 'login=$(sized $pid 660 440); [ -n "$login" ] && [ -d "$XDG_DATA_HOME/velmora" ]'
check "the program starts with its login dialog" '[ -n "$login" ]'
[ -n "$login" ] || { cat "$work/velmora.log"; exit 1; }
# The landing page has loaded when the login card's gold button shows in the dialog.
eval "$(xdotool getwindowgeometry --shell "$login")"
wait_until 200 'snap; gold $((X + 497)) $((Y + 294))'
# With no handler for http, a click on the official-site button (2001, on the launcher at
# (308, 104)) is noted on standard error, and the program answers right after.
if [ "$(/usr/bin/python3 -c 'from gi.repository import Gio; print(Gio.AppInfo.get_default_for_uri_scheme("http") is None)' 2>/dev/null)" = True ]; then
  xdotool mousemove 866 283 click 1
  wait_until 50 'grep -q "^velmora: no program opened the http address" "$work/velmora.log"'
  check "a link with no program for it is noted on standard error" 'grep -q "^velmora: no program opened the http address" "$work/velmora.log"'
  check "and the program goes on answering" 'python3 "$src/tests/support/xping.py" "$login" 1 10 && kill -0 $pid'
else
  echo "ok: skipped the missing-handler check (this machine has a default web browser)"
fi
demo_login "$X" "$Y"
# The server list takes the form's place: the gold login button goes.
wait_until 100 'snap; ! gold $((X + 497)) $((Y + 294))'
xdotool mousemove $((X + 497)) $((Y + 156)) click 1
game=
wait_until 200 'game=$(sized $pid 1920 1040); [ -n "$game" ]'
check "the login opens the game window" '[ -n "$game" ]'
check "the program installed its icons, settings and shortcuts" '[ -f "$XDG_DATA_HOME/icons/hicolor/48x48/apps/velmora.png" ] && [ -f "$XDG_DATA_HOME/icons/hicolor/256x256/apps/velmora.png" ] && [ -f "$XDG_CONFIG_HOME/velmora/settings" ] && [ -f "$home/Desktop/Tovra game.desktop" ]'
check "the windows' class is the entries' StartupWMClass, whatever the file is called" '[ "$(xprop -id "$game" WM_CLASS)" = "WM_CLASS(STRING) = \"velmora\", \"Velmora\"" ] && grep -qx StartupWMClass=Velmora "$home/Desktop/Tovra game.desktop"'
check "its web views keep data in the home (what the uninstall must take)" '[ -d "$XDG_DATA_HOME/velmora" ] && [ -d "$home/.cache/velmora" ]'
check "their cookies among it, in the web data folder" 'wait_until 50 "[ -s \"\$XDG_DATA_HOME/velmora/cookies.sqlite\" ]"'
# The engine's processes end with the program, having written what they keep.
engine=$(pgrep -P "$pid" | tr '\n' ' ')
kill "$pid"
wait "$pid" 2>/dev/null
engine_gone() { local p; for p in $engine; do kill -0 "$p" 2>/dev/null && return 1; done; return 0; }
wait_until 100 engine_gone

"$install/$name" /uninst >"$work/uninstall.log" 2>&1 & upid=$!; pids+=($upid)
box=
wait_until 200 'box=$(named_window $upid 卸载程序)'
check "the uninstall shows its message" '[ -n "$box" ]'
check "the message has the focus" 'focus_on $box'
xdotool key Return
wait_until 100 '! kill -0 $upid 2>/dev/null'
check "OK ends the uninstall" '! kill -0 $upid 2>/dev/null'
wait_until 100 '[ ! -e "$install/$name" ]'
check "the program copy is deleted after the program ended" '[ ! -e "$install/$name" ]'

tree >"$work/after"
check "nothing of the program's is left in the home, the install folder excepted" 'diff "$work/before" "$work/after"'
check "the install folder stays" '[ -d "$install" ]'
exit $fail
