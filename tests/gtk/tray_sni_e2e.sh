#!/usr/bin/env bash
# The StatusNotifierItem tray of the real Linux program, on a private session bus with a watcher
# and host of the test's own (tests/support/sni_watcher.py), on a player's desktop whose tint2
# panel also has an XEmbed tray: the program starts before the watcher and shows the XEmbed icon;
# the watcher that comes later gets the item (its properties as a host reads them) and the XEmbed
# icon goes, so the two never show at once; Activate hides and shows the real game window, a
# double activation toggles it once, as a double-click does on Windows, and ContextMenu opens
# nothing; the hide button hides (the item is a way back); the watcher going brings the XEmbed
# icon back, a watcher whose items no host shows leaves it there, a new one with a host gets the
# item again; the program's end takes the item away.
set -u
build=$1
src=$2
if [ -z "${VELMORA_PRIVATE_BUS:-}" ]; then
  VELMORA_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
shots=$build/screenshots; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
program_check_home sni
# No boss key is stored: only a tray icon can bring a hidden game back.
export NO_AT_BRIDGE=1

start_desktop --no-compositor || exit 1

start_repeat_portal || exit 1

watcher_log=$work/watcher.log
: >"$watcher_log"
watcher=
start_watcher() {  # how many times a watcher has started, this one included; --no-host
  local starts=$1; shift
  /usr/bin/python3 "$src/tests/support/sni_watcher.py" "$watcher_log" "$@" 2>>"$work/watcher.err" &
  watcher=$!; pids+=($watcher)
  wait_until 100 '[ "$(grep -c "^READY" "$watcher_log")" -ge $starts ]'
}
registrations() { grep -c "^REGISTERED " "$watcher_log"; }
item() { grep "^ITEM $service $1=" "$watcher_log" | tail -1 | cut -d= -f2-; }

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
game=
wait_until 300 'game=$(sized $pid 1920 1040); [ -n "$game" ]'
check "the landing page hands the game over to the game window" '[ -n "$game" ]'
[ -n "$game" ] || { cat "$work/velmora.log"; exit 1; }
check "with no watcher on the bus the XEmbed icon is in the panel's tray" 'wait_until 100 "xembed_icon >/dev/null"'

# A watcher that starts after the program gets the item then.
start_watcher 1
check "the watcher started" 'grep -q "^READY" "$watcher_log"'
wait_until 100 '[ "$(registrations)" -ge 1 ]'
check "the program registers its item with the watcher that came later" '[ "$(registrations)" -ge 1 ]'
service=$(grep -m1 "^REGISTERED " "$watcher_log" | cut -d' ' -f2)
check "the item is named after the program's process ($service)" '[ "$service" = "org.kde.StatusNotifierItem-$pid-128" ]'
wait_until 100 '[ -n "$(item IconPixmap)" ]'
check "Category ApplicationStatus" '[ "$(item Category)" = ApplicationStatus ]'
check "Id velmora" '[ "$(item Id)" = velmora ]'
check "Status Active" '[ "$(item Status)" = Active ]'
check "Title and ToolTip are the program file's stem" '[ "$(item Title)" = velmora ] && [ "$(item ToolTip)" = velmora ]'
check "ItemIsMenu false, no Menu" '[ "$(item ItemIsMenu)" = False ] && [ "$(item Menu)" = absent ]'
# Each frame's bytes are 4 per pixel, and as ARGB the first byte of each is an alpha: the icon,
# with transparent corners and an opaque middle, has about three in four of them at 0 or 255
# (its red, first in RGBA, a third), and its centre is opaque dark red (118, 32, 39).
check "IconPixmap holds the icon's 16, 32, 48 and 256 pixel frames as ARGB32 ($(item IconPixmap))" \
  '[[ "$(item IconPixmap)" == "16x16:ok,32x32:ok,48x48:ok,256x256:ok alpha-extremes="*" centre=255,118,32,39" ]] &&
   [ "$(item IconPixmap | sed "s/.*extremes=\([0-9]*\)%.*/\1/")" -ge 60 ]'
check "never both icons: the XEmbed icon leaves the tray" 'wait_until 100 "! xembed_icon"'

activate() { gdbus call --session --dest "$service" --object-path /StatusNotifierItem \
  --method "org.kde.StatusNotifierItem.$1" "$2" "$3" >/dev/null; }
activate Activate 100 1060
check "Activate hides the game window" 'wait_until 50 "! visible $pid $game"'
import -window root "$shots/sni_hidden.png"
activate Activate 400 1060
check "Activate shows it again" 'wait_until 50 "visible $pid $game"'
# A second activation on the same place within the double-click time is the double-click's
# second press: one toggle, as on Windows.
activate Activate 700 1060; activate Activate 700 1060
check "a double activation hides it once" 'wait_until 50 "! visible $pid $game"'
activate Activate 1000 1060
wait_until 50 "visible $pid $game"
# ContextMenu is a right click: nothing toggles and no menu opens. The Activate after it, taken
# in order, hides the window only if ContextMenu left it shown.
others() { windows_of_pid $pid | grep -vx "$game" | sort | tr '\n' ' '; }
before=$(others)
activate ContextMenu 1200 1060
activate Activate 1500 1060
check "ContextMenu toggles nothing" 'wait_until 50 "! visible $pid $game"'
check "and opens no window" '[ "$(others)" = "$before" ]'
activate Activate 100 1060
wait_until 50 "visible $pid $game"

# The item is a way back: the hide button hides, and does not only minimise.
# The program has handled its window's coming back before the click.
pong() { python3 "$src/tests/support/xping.py" "$game" 3 10 >/dev/null; }
pong
xdotool mousemove $((1920 - 120 + 11)) 13 click 1
check "the hide button hides the game window" 'wait_until 50 "! visible $pid $game"'
check "hidden, not minimised: the window left the taskbar" '! in_taskbar $game && ! iconic $game'
# Elsewhere than the last activation, which may be less than the double-click time ago.
activate Activate 1300 1060
check "Activate brings it back" 'wait_until 50 "visible $pid $game"'

# The watcher goes: the XEmbed tray takes the icon again. A new watcher gets the item.
kill "$watcher"; wait "$watcher" 2>/dev/null
check "without the watcher the XEmbed icon is back in the tray" 'wait_until 100 "xembed_icon >/dev/null"'
# A watcher whose items no host shows: the item registers, and the XEmbed icon stays, as it is
# the only one the player can see. The program has had the watcher's answers once the host has
# read the item and the program has gone round its loop a few times more.
start_watcher 2 --no-host
wait_until 100 '[ "$(registrations)" -ge 2 ] && [ "$(grep -c "^ITEM $service Id=" "$watcher_log")" -ge 2 ]'
check "a watcher with no host gets the item" '[ "$(registrations)" -ge 2 ]'
pong
check "with no host the XEmbed icon stays in the tray" 'xembed_icon >/dev/null'
kill "$watcher"; wait "$watcher" 2>/dev/null
start_watcher 3
wait_until 100 '[ "$(registrations)" -ge 3 ]'
check "a new watcher with a host gets the item again" '[ "$(registrations)" -ge 3 ]'
check "and the XEmbed icon leaves again" 'wait_until 100 "! xembed_icon"'

# Exit -> Enter (Yes) ends the program and takes the item away.
pong
xdotool mousemove $((1920 - 30 + 11)) 13 click 1
ask=
wait_until 100 'ask=$(named_window $pid 提示)'
check "exit asks its question" '[ -n "$ask" ]'
if [ -n "$ask" ]; then
  check "the question has the focus" 'focus_on $ask'
  xdotool key Return
fi
check "the program ends" 'wait_until 100 "! kill -0 $pid 2>/dev/null"'
check "the item is gone from the watcher" 'wait_until 100 "grep -q \"^UNREGISTERED $service\" \"$watcher_log\""'
[ $fail = 0 ] || { echo "--- watcher"; cat "$watcher_log" "$work/watcher.err"; echo "--- program"; tail -20 "$work/velmora.log"; }
exit $fail
