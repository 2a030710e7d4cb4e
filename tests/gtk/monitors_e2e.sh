#!/usr/bin/env bash
# The window's own monitor, on a desktop with two monitors side by side (an X server of the
# test's own: 1920 x 1080, the primary with the panel, and 1280 x 1024 on its right), against the
# demo portal. GDK sees two monitors; the launcher is centred on the primary's work area as on one
# monitor; the game window maximizes onto the primary's work area, and once the player has moved
# it (restored) to the second monitor, its maximize button lays it out over the second monitor's
# work area, and a restore puts it back where it was on the second monitor.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
shots=$build/screenshots/monitors
rm -rf "$shots"; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/places.sh"
source "$src/tests/support/program_windows.sh"
program_check_home monitors
opened=$work/opened
recording_browser "$opened"
if ! desktop_two_monitors; then
  skip "no X server with two monitors can run here"
  finish
fi
start_desktop || exit 1
start_demo_portal || exit 1

probe=$("$build/tests/velmora_monitors_probe" 100,100 2000,100 1500,100 1300,100)
echo "$probe" | sed 's/^/  /'
check "GDK sees two monitors: the primary and one on its right" \
  'grep -qx "MONITORS 2" <<<"$probe" && grep -q "^MONITOR 0 0 1920 1080 WORK 0 0 1920 1040 primary$" <<<"$probe" && grep -qx "MONITOR 1920 0 1280 1024 WORK 1920 0 1280 1024" <<<"$probe"'
check "a window's work area is its monitor's: where most of it is" \
  'grep -qx "AT 100,100 WORK 0 0 1920 1040" <<<"$probe" && grep -qx "AT 2000,100 WORK 1920 0 1280 1024" <<<"$probe" && grep -qx "AT 1500,100 WORK 1920 0 1280 1024" <<<"$probe" && grep -qx "AT 1300,100 WORK 0 0 1920 1040" <<<"$probe"'

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
launcher= login=
wait_until 200 'launcher=$(sized $pid 1304 832); login=$(sized $pid 660 440); [ -n "$launcher" ] && [ -n "$login" ]'
check "the launcher appears" '[ -n "$launcher" ]'
[ -n "$launcher" ] || { cat "$work/velmora.log"; exit 1; }
read -r lx ly _ < <(where "$launcher")
check "centred on the primary monitor's work area, as on one monitor" '[ "$lx $ly" = "308 104" ]'

wait_until 200 'snap; gold $((lx + 967)) $((ly + 508))'
demo_login $((lx + 470)) $((ly + 214))
wait_until 100 'snap; ! gold $((lx + 967)) $((ly + 508))'
xdotool mousemove $((lx + 470 + 497)) $((ly + 214 + 156)) click 1
game=
wait_until 200 'game=$(sized $pid 1920 1040); [ -n "$game" ]'
check "the game window maximizes onto the primary monitor's work area" '[ -n "$game" ] && [ "$(where $game)" = "0 0 1920 1040" ]'
[ -n "$game" ] || { tail -c 2000 "$work/velmora.log"; exit 1; }

laid_out() { local x y w h; read -r x y w h < <(where "$game"); toolbar_laid_out "$x" "$y" "$w"; }
press() {  # toolbar button $1 of the game window where it is now
  local x y w h bx by
  wait_until 50 laid_out
  read -r x y w h < <(where "$game")
  read -r bx by < <(toolbar_point "$1" "$w")
  xdotool mousemove --sync $((x + bx)) $((y + by)) click 1
}
press 3005
wait_until 50 '[ "$(where $game)" != "0 0 1920 1040" ]'
check "the maximize button restores it" '[ "$(where $game)" != "0 0 1920 1040" ]'
# The player gives it a size the second monitor holds and moves it there, as drags of its edge
# and its surface would.
xdotool windowsize "$game" 1100 760
wait_until 50 'read -r _ _ gw gh < <(where $game); [ "$gw $gh" = "1100 760" ]'
xdotool windowmove "$game" 2000 100
wait_until 50 '[ "$(where $game)" = "2000 100 1100 760" ] && laid_out'
restored=$(where "$game")
check "moved onto the second monitor" '[ "$restored" = "2000 100 1100 760" ]'
press 3005
wait_until 50 '[ "$(where $game)" = "1920 0 1280 1024" ] && laid_out'
snap; cp "$shot" "$shots/maximized-on-second.png"
check "maximized there, it fills the second monitor's work area, the toolbar laid out for it" \
  '[ "$(where $game)" = "1920 0 1280 1024" ] && laid_out'
press 3005
wait_until 50 '[ "$(where $game)" = "$restored" ]'
check "restored, it goes back to its place on the second monitor" '[ "$(where $game)" = "$restored" ]'
finish
