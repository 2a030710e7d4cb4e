#!/usr/bin/env bash
# Pages that try to take over the real Linux program, on a player's desktop (openbox, a tint2
# panel with a tray, xcompmgr), against a portal with hostile neighbours of the tests' own
# (tests/support/hostile_portal.py: the publisher on 127.0.0.1, adverts and chat on localhost):
# an advert frame that asks for the game start address with its own values (its own address, a
# 302 from its host, the page's address through the publisher's open redirect), or the landing
# page following an advert's link that its host redirects there, starts nothing;
# the publisher's own page through the open redirect starts the game, but the game window follows
# no hop off the publisher's hosts; a chat frame that sends the game page to its host on the
# player's click leaves the game page where it is and sends the address to the default browser,
# and so does an advert frame's on the landing page; none of these ever sends a request for a
# page of the view's own to the other host (the portal logs what each request is for), while
# the frames themselves load from it, and the engine leaves nothing in the temporary folder;
# the hidden landing page and its advert asking for the game again take no focus from another
# program; a click on an address of a scheme no view shows leaves the landing page where it is.
# Each scene is a fresh start of the program in a home of its own.
set -u
build=$1
src=$2
shots=$build/screenshots; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
program_check_home hostile_pages
start_desktop || exit 1

portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
port=${portal##*:}
other=http://localhost:$port

# Starts scene $1: the portal (its requests in $log) and the program in a home of the scene's own,
# with a recording default browser ($opened); $pid is the program, $login its login dialog and
# $game its game window once the landing page has handed the game over (unless $2 is "login").
scene() {
  echo "-- scene $1"
  export HOME=$work/$1 XDG_CONFIG_HOME=$work/$1/config XDG_DATA_HOME=$work/$1/data TMPDIR=$work/$1/tmp
  mkdir -p "$HOME/Desktop" "$TMPDIR"
  opened=$work/$1/opened.log; : >"$opened"
  recording_browser "$opened"
  log=$work/$1/portal.log; : >"$log"
  if (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then echo "FAILED: port $port is taken"; return 1; fi
  /usr/bin/python3 "$src/tests/support/hostile_portal.py" "$port" "$log" "$1" 2>"$work/$1/portal.err" &
  portal_pid=$!; pids+=($portal_pid)
  wait_until 100 '(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null' ||
    { echo "FAILED: the portal did not start"; cat "$work/$1/portal.err"; return 1; }
  "$build/velmora" >"$work/$1/velmora.log" 2>&1 & pid=$!; pids+=($pid)
  login= game=
  wait_until 200 'login=$(sized $pid 660 440); [ -n "$login" ]' || { echo "FAILED: $1: no login dialog"; return 1; }
  [ "${2:-}" = login ] && return 0
  wait_until 300 'game=$(sized $pid 1920 1040); [ -n "$game" ]' || { echo "FAILED: $1: no game window"; return 1; }
}
end_scene() {
  kill "$pid" "$portal_pid" 2>/dev/null; wait "$pid" "$portal_pid" 2>/dev/null
}
# Requests the portal got on host $1 for a path and query that match $2.
asked() { grep -c "^$1:$port $2" "$log"; }
# The landing page's pings since the program started; a sign that its engine went on running.
ticks() { grep -c " /tick" "$log"; }
# Requests for a page of a view's own that reached the other host: none may, not even one that
# the program would refuse once its answer came (it carries that host's cookies).
other_pages() { grep -c "^localhost:$port .* document$" "$log"; }

# The advert's ways, a start each, and the advert frame the landing page shows for it ("-": none).
for row in "advert-self /advert" "advert-302 /advert" "advert-redir /advert" "advert-link -"; do
  read -r way frame <<<"$row"
  scene $way || exit 1
  wait_for "/advert-done" 100
  check "$way: the advert frame tried" 'logged "/advert-tries" && logged "/advert-done"'
  [ "$frame" = - ] || check "$way: the advert frame loads from its host" 'logged "^localhost:$port $frame iframe$"'
  check "$way: no page request reached the advert's host" '[ "$(other_pages)" = 0 ]'
  check "$way: the landing page's own game start address hands the game over" '[ -n "$game" ]'
  wait_for "/game-shown?.*acc=player1" 100
  check "$way: the game page opens with the player's values" 'logged "/game-shown?.*acc=player1"'
  check "$way: no game page opens with the advert's values" \
    '[ "$(asked 127.0.0.1 "/url/weiduan.php?.*acc=attacker")" = 0 ] && ! logged "/game-shown?.*acc=attacker"'
  check "$way: nothing went on to the advert's host" '[ "$(asked localhost /evil-game)" = 0 ]'
  end_scene
done

scene openredir || exit 1
check "the landing page's own address through the open redirect hands the game over" '[ -n "$game" ]'
wait_for "^127.0.0.1:$port /redir" 100
check "the game window asked the open redirect" 'logged "^127.0.0.1:$port /redir"'
# The hidden landing page goes on ticking in the same engine: three ticks after the redirect's
# answer, the game window's engine has long decided its hop.
n=$(ticks)
wait_until 100 '[ $(ticks) -ge $((n + 3)) ]'
check "the landing page ticked three more times" '[ $(ticks) -ge $((n + 3)) ]'
check "the game window follows no hop off the publisher's hosts" '[ "$(asked localhost /evil-game)" = 0 ]'
check "no page request reached the other host" '[ "$(other_pages)" = 0 ]'
end_scene

# A frame on the other host that fills its page and sends the page to its own host on the
# player's click: the chat in the game window, an advert on the landing page in the login dialog.
for row in "chat game #3030A0" "advert-click login #A03030"; do
  read -r name view colour <<<"$row"
  frame=${name%-click}
  if [ "$view" = game ]; then
    scene $name || exit 1
    check "$name: the landing page hands the game over" '[ -n "$game" ]'
    window=$game
  else
    scene $name login || exit 1
    check "$name: the login dialog shows the landing page" '[ -n "$login" ]'
    window=$login
  fi
  wait_for "/$frame-shown" 100
  check "$name: the page shows its $frame frame, from the other host" 'logged "^localhost:$port /$frame iframe$"'
  read -r wx wy ww wh <<<"$(where "$window")"
  click_at $((wx + ww / 2)) $((wy + wh / 2))
  wait_for "/$frame-click" 100
  wait_until 100 '[ -s "$opened" ]'
  check "$name: the $frame's address goes to the default browser on the player's click" \
    '[ "$(cat "$opened")" = "$other/$frame-home" ]'
  check "$name: the page request never reached the $frame's host" '[ "$(other_pages)" = 0 ]'
  check "$name: the $frame's own page never shows" '! logged "/$frame-home-shown"'
  snap; cp "$shot" "$shots/hostile_$frame.png"
  check "$name: the page stays in its window" '[ "$(pixel $((wx + ww / 2)) $((wy + wh / 2)))" = "$colour" ]'
  # The engine that stopped the page had its hosts compiled; where it compiled them is gone.
  check "$name: nothing is left in the temporary folder" '[ -z "$(ls -A "$TMPDIR")" ]'
  end_scene
done

scene repeat || exit 1
check "the landing page hands the game over" '[ -n "$game" ]'
# Another program's window, which the player uses now (xmessage names no pid: found by its class).
xmessage -name velmora-other -geometry 400x120+200+200 "another program" & other_pid=$!; pids+=($other_pid)
other_window=
wait_until 100 'other_window=$(timeout 5 xdotool search --onlyvisible --classname velmora-other 2>/dev/null | head -1); [ -n "$other_window" ]'
focus_on "$other_window"
active=$(xdotool getactivewindow 2>/dev/null)
echo "  active: $active, the other program: $other_window, the game window: $game"
check "another program is the active one" '[ "$active" = "$((other_window))" ]'
n=$(ticks); m=$(grep -c " /advert-tries" "$log")
wait_until 100 '[ $(ticks) -ge $((n + 3)) ] && [ $(grep -c " /advert-tries" "$log") -ge $((m + 3)) ]'
check "three more game start addresses came from the landing page and its advert" \
  '[ $(ticks) -ge $((n + 3)) ] && [ $(grep -c " /advert-tries" "$log") -ge $((m + 3)) ]'
check "the other program stays the active one" '[ "$(xdotool getactivewindow 2>/dev/null)" = "$active" ]'
kill "$other_pid" 2>/dev/null
end_scene

# One click on an address of a scheme no view shows: cancelled before loading, sent nowhere, and
# the landing page stays, neither the engine's page nor the program's error page in its place.
scene scheme login || exit 1
check "the login dialog shows the landing page" '[ -n "$login" ]'
wait_for "/tick" 100
read -r lx ly lw lh <<<"$(where "$login")"
click_at $((lx + lw / 2)) $((ly + lh / 2))
wait_for "/scheme-click" 100
check "the player clicked the link" 'logged "/scheme-click"'
n=$(ticks)
wait_until 100 '[ $(ticks) -ge $((n + 3)) ]'
check "the landing page goes on ticking" '[ $(ticks) -ge $((n + 3)) ]'
snap; cp "$shot" "$shots/hostile_scheme.png"
check "the landing page stays in the login dialog" '[ "$(pixel $((lx + lw / 2)) $((ly + lh / 2)))" = "#203040" ]'
check "nothing went to the default browser" '[ ! -s "$opened" ]'
end_scene

finish
