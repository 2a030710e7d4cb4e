#!/usr/bin/env bash
# The boss key of the game window (tests/support/game_demo.h on the real GTK backend) in a
# Wayland session, where the program runs through XWayland: on a private session bus
# (dbus-run-session) with a desktop portal of the tests' own (tests/support/shortcuts_portal.py)
# on a player's desktop (openbox, tint2).
# - With the portal's GlobalShortcuts (a portal without the host registry, older than 1.19.3):
#   a session and BindShortcuts with the stored combination as the preferred trigger, no X key
#   grab besides, Activated hides and shows the window; the combination chosen in the dialog ends
#   that session and binds the new one.
# - Without the portal, with a portal that lacks the interface or refuses the shortcut, or one
#   that wants a registered app id whose desktop entry is not installed: the X key grab, pressed
#   with xdotool, hides and shows the window.
# - A portal of xdg-desktop-portal 1.21 and later, with the program's menu entry installed, on a
#   desktop that answers BindShortcuts only after 8 s (as the player confirms it): the app id is
#   registered before any other call, the game window answers pings and its toolbar shows a hover
#   meanwhile, Activated works afterwards; a combination chosen while a binding is pending closes
#   its request and its session first. A desktop that gives no answer within 25 s: the request and
#   its session are closed, and the X key grab takes the combination.
# - In an X11 session the portal is not asked; the X key grab works.
set -u
build=$1
src=$2
if [ -z "${VELMORA_PRIVATE_BUS:-}" ]; then
  exec env VELMORA_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
shots=$build/screenshots/bosskey-portal
rm -rf "$shots"; mkdir -p "$shots"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bosskey-portal.XXXXXX")
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data
export LANG=C LC_ALL=C

source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/places.sh"
source "$src/tests/support/game_probe.sh"
pid=
portal=
stop_case() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$portal" ] && kill "$portal" 2>/dev/null && wait "$portal" 2>/dev/null
  pid= portal=
}
cleanup() {
  stop_case
  stop_desktop
  rm -rf "$tmp"
}
trap cleanup EXIT

calls=$tmp/portal.log
portal_lines() { cat "$calls" 2>/dev/null; }
# Presses the portal's shortcut $1 as the desktop would; prints the session it was bound in.
activate() {
  gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.velmora.test.ShortcutsPortal.Activate "$1" | sed -n "s/^('\(.*\)',)$/\1/p"
}
# The session of the newest BindShortcuts for shortcut $1 with trigger $2, or nothing.
bound_session() { portal_lines | grep -a " $1 trigger=$2 " | tail -1 | cut -d' ' -f2; }

# Starts one case: a portal in mode $2 ("none" for no portal at all) with the portal options
# $3..., then the probe in a session of type $1 with the stored boss key Ctrl+Alt+Z; false when
# the game window never showed.
start_case() {
  local type=$1 mode=$2
  shift 2
  : >"$calls"
  log=$shots/$type-$mode.log
  if [ "$mode" != none ]; then
    /usr/bin/python3 "$src/tests/support/shortcuts_portal.py" "$calls" --mode "$mode" "$@" >"$tmp/portal.out" 2>&1 &
    portal=$!
    wait_until 100 'grep -q READY "$tmp/portal.out"' || { echo "the portal did not start: $(cat "$tmp/portal.out")"; return 1; }
  fi
  if [ "$type" = wayland ]; then
    XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-velmora-test \
      "$build/tests/velmora_game_probe" --url about:blank --hotkey 0x065A >"$log" 2>"$log.stderr" &
  else
    XDG_SESSION_TYPE=x11 WAYLAND_DISPLAY= \
      "$build/tests/velmora_game_probe" --url about:blank --hotkey 0x065A >"$log" 2>"$log.stderr" &
  fi
  pid=$!
  wait_for "^game window ready" 200 || return 1
  win=$(wait_named "$pid" Velmora 67)
  [ -n "$win" ] || return 1
  settle
}

# The X key grab's presses toggle the window: hidden, then shown.
check_x_grab() {
  local n
  check "$1: the X key grab holds Ctrl+Alt+Z" 'wait_until 100 "key_grabbed ctrl+alt+z"'
  n=$(count "^HOTKEY 1001")
  xdotool mousemove 700 500
  xdotool key ctrl+alt+z
  check "$1: Ctrl+Alt+Z pressed on X hides the window" 'wait_more "^HOTKEY 1001 SHOWN 0" 0 17 && wait_visible 0'
  xdotool key ctrl+alt+z
  check "$1: pressed again it shows the window" 'wait_more "^HOTKEY 1001" $((n + 1)) 17 && wait_visible 1'
}

start_desktop --no-compositor || exit 1
wait_until 100 desktop_workarea_ready
read -r _ _ areaw areah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')

# --- A Wayland session whose portal offers GlobalShortcuts ----------------------------------
check "wayland, portal: the game window starts" 'start_case wayland shortcuts'
check "a portal session is created" 'portal_lines | grep -aq "^CreateSession /org/freedesktop/portal/desktop/session/"'
session=$(bound_session hotkey-1001 CTRL+ALT+z)
check "BindShortcuts binds hotkey-1001 with the stored combination as CTRL+ALT+z ($session)" '[ -n "$session" ]'
check "in the session just created" 'portal_lines | grep -aqx "CreateSession $session"'
check "the desktop's questions about it belong to the game window" \
  'portal_lines | grep -aq "^BindShortcuts $session hotkey-1001 .* parent=x11:$(printf %x "$win")$"'
portal_lines | sed 's/^/  portal: /'
n=$(count "^HOTKEY 1001")
xdotool mousemove 700 500
xdotool key ctrl+alt+z; pong
check "the key is not grabbed on X besides: Ctrl+Alt+Z pressed on X changes nothing" \
  '! key_grabbed ctrl+alt+z && [ "$(count "^HOTKEY 1001")" = "$n" ] && visible $pid $win'
check "Activated hides the window" '[ -n "$session" ] && [ "$(activate hotkey-1001)" = "$session" ] && wait_for "^HOTKEY 1001 SHOWN 0" 17 && wait_visible 0'
shot portal-hidden
check "Activated again shows it" '[ -n "$session" ] && [ "$(activate hotkey-1001)" = "$session" ] && wait_for "^HOTKEY 1001 SHOWN 1" 17 && wait_visible 1'
shot portal-shown

choose_boss_key ctrl+shift+F12
check "the dialog stores Ctrl+Shift+F12 and its registration holds" 'wait_for "^BOSSKEY 891 REGISTERED 1" 34'
check "the old session is closed" 'wait_until 30 "portal_lines | grep -aqx \"Close $session\""'
new=$(bound_session hotkey-1001 CTRL+SHIFT+F12)
check "the new combination is bound as CTRL+SHIFT+F12 in a new session ($new)" '[ -n "$new" ] && [ "$new" != "$session" ]'
n=$(count "^HOTKEY 1001")
check "Activated of the new binding hides the window" '[ -n "$new" ] && [ "$(activate hotkey-1001)" = "$new" ] && wait_more "^HOTKEY 1001" "$n" 17 && wait_visible 0'
check "and shows it again" '[ -n "$new" ] && [ "$(activate hotkey-1001)" = "$new" ] && wait_more "^HOTKEY 1001" $((n + 1)) 17 && wait_visible 1'
stop_case

# --- Fallbacks to the X key grab ------------------------------------------------------------
entry=$XDG_DATA_HOME/applications/com.zentrova.velmora.desktop
for mode in none no-interface refuse registry; do
  check "wayland, portal $mode: the game window starts" 'start_case wayland $mode'
  check_x_grab "wayland, portal $mode"
  case $mode in
    no-interface) check "nothing is asked of a portal without the interface" '! portal_lines | grep -aq .' ;;
    refuse)
      refused=$(portal_lines | grep -a "^BindShortcuts .* hotkey-1001 trigger=CTRL+ALT+z " | cut -d' ' -f2)
      check "the refused binding's session is closed" '[ -n "$refused" ] && portal_lines | grep -aqx "Close $refused"' ;;
    registry)
      check "without the program's desktop entry ($entry) its app id is refused" \
        '[ ! -e "$entry" ] && portal_lines | grep -aqx "Register com.zentrova.velmora refused: no desktop entry"'
      check "and so is its session" 'portal_lines | grep -aqx "CreateSession refused"' ;;
  esac
  stop_case
done

# --- xdg-desktop-portal 1.21: the app id, and a desktop that asks the player first ----------
set_bind_delay() {
  gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.velmora.test.ShortcutsPortal.SetBindDelay "$1" >/dev/null
}
# The request the portal holds back for session $1, whether it has answered it, and whether it
# still holds it back.
held_request() { [ -n "$1" ] && portal_lines | grep -a "^Pending .* $1$" | tail -1 | cut -d' ' -f2; }
answered() { local request; request=$(held_request "$1"); [ -n "$request" ] && portal_lines | grep -aq "^Response $request "; }
unanswered() { [ -n "$(held_request "$1")" ] && ! answered "$1"; }
check "the installer puts the program's menu entry in place" \
  '[ "$("$build/tests/velmora_install_probe" install 1)" = "installed 1" ] && [ -f "$entry" ]'
check "wayland, portal 1.21 asking the player for 8 s: the game window starts" 'start_case wayland registry --bind-delay 8'
check "the app id com.zentrova.velmora is registered before any other call to the portal" \
  'wait_until 100 "portal_lines | grep -aq ." && [ "$(portal_lines | head -1)" = "Register com.zentrova.velmora ok" ]'
check "the desktop is asked to bind hotkey-1001 as CTRL+ALT+z" 'wait_until 100 "[ -n \"\$(bound_session hotkey-1001 CTRL+ALT+z)\" ]"'
session=$(bound_session hotkey-1001 CTRL+ALT+z)
check "while the desktop asks, the game window answers pings" 'unanswered "$session" && pong && unanswered "$session"'
check "and its toolbar shows the hover look of the button under the pointer" 'hover_look 3006 && unanswered "$session"'
check "the desktop's answer comes" 'wait_until 100 "answered \"$session\""'
xdotool mousemove 700 500
check "then Activated hides the window" '[ "$(activate hotkey-1001)" = "$session" ] && wait_for "^HOTKEY 1001 SHOWN 0" 17 && wait_visible 0'
check "and shows it again" '[ "$(activate hotkey-1001)" = "$session" ] && wait_for "^HOTKEY 1001 SHOWN 1" 17 && wait_visible 1'

# A combination chosen while the desktop still asks about the one before.
set_bind_delay 3600
choose_boss_key ctrl+shift+F12
check "Ctrl+Shift+F12 is stored, its binding underway" 'wait_for "^BOSSKEY 891 REGISTERED 1" 34'
check "the old session is closed" 'wait_until 30 "portal_lines | grep -aqx \"Close $session\""'
check "the desktop is asked about CTRL+SHIFT+F12" 'wait_until 100 "[ -n \"\$(bound_session hotkey-1001 CTRL+SHIFT+F12)\" ]"'
waiting=$(bound_session hotkey-1001 CTRL+SHIFT+F12)
request=$(held_request "$waiting")
set_bind_delay 0
choose_boss_key ctrl+alt+x
check "Ctrl+Alt+X is stored" 'wait_for "^BOSSKEY 1624 REGISTERED 1" 34'
check "the pending request ($request) is closed unanswered" \
  '[ -n "$request" ] && wait_until 30 "portal_lines | grep -aqx \"Close $request\"" && unanswered "$waiting"'
check "and so is its session" 'portal_lines | grep -aqx "Close $waiting"'
check "CTRL+ALT+x is bound" 'wait_until 100 "[ -n \"\$(bound_session hotkey-1001 CTRL+ALT+x)\" ]"'
latest=$(bound_session hotkey-1001 CTRL+ALT+x)
n=$(count "^HOTKEY 1001")
check "Activated of the new binding hides the window" 'wait_until 30 "[ \"\$(activate hotkey-1001)\" = \"$latest\" ]" && wait_more "^HOTKEY 1001" "$n" 17 && wait_visible 0'
check "and shows it again" '[ "$(activate hotkey-1001)" = "$latest" ] && wait_more "^HOTKEY 1001" $((n + 1)) 17 && wait_visible 1'
portal_lines | sed 's/^/  portal: /'
stop_case

# A desktop that never answers within 25 seconds: the request and its session are closed, and the
# X key grab takes the combination.
check "wayland, portal 1.21 that does not answer: the game window starts" 'start_case wayland registry --bind-delay 3600'
check "the desktop is asked to bind hotkey-1001" 'wait_until 100 "[ -n \"\$(bound_session hotkey-1001 CTRL+ALT+z)\" ]"'
session=$(bound_session hotkey-1001 CTRL+ALT+z)
request=$(held_request "$session")
check "no X key grab while the desktop asks" '! key_grabbed ctrl+alt+z'
check "after 25 s without an answer the request is closed ($request)" \
  '[ -n "$request" ] && wait_until 150 "portal_lines | grep -aqx \"Close $request\""'
check "and its session" 'wait_until 30 "portal_lines | grep -aqx \"Close $session\""'
check_x_grab "wayland, portal 1.21 that does not answer"
stop_case

# --- An X11 session: the portal is not asked ------------------------------------------------
check "x11, portal: the game window starts" 'start_case x11 shortcuts'
check_x_grab "x11"
check "the portal is not asked in an X11 session" '! portal_lines | grep -aq .'
stop_case

exit $fail
