#!/usr/bin/env bash
# A player's whole journey (tests/support/journey.sh) through the real Linux program on a player's
# desktop (openbox, a tint2 panel with a tray, xcompmgr) against the demo portal: from the start
# to the game window's exit answered with Enter, then a second start that ends through the
# launcher's exit question, and a third whose game window's exit ends it while that question is
# still open. Each process must end with exit code
# 0, its tray icon and every window gone; the test command runs it once more on the build with
# the sanitizers, where a leak or a memory error makes that code.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
shots=$build/screenshots/journey-gtk
rm -rf "$shots"; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
source "$src/tests/support/journey.sh"
program_check_home journey
opened=$work/opened
recording_browser "$opened"
start_desktop || exit 1
start_demo_portal || exit 1
[ -f "$portal_log" ] || { echo "FAILED: port $port answers, but not with this check's portal"; exit 1; }
read -r _ _ aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
# The demo portal's recommended server, and the account demo_login types.
journey_sid=5 journey_acc=player1
shot=$work/shot.png  # the snapshot snap takes

be_start() {
  "$build/$(brand_value id)" >"$work/velmora$run.log" 2>&1 &
  pid=$!; pids+=($pid)
  wait_until 200 'launcher=$(sized $pid 1304 832); login=$(sized $pid 660 440); [ -n "$launcher" ] && [ -n "$login" ]'
}
be_at() { at "$@"; }
be_shown() { shown "$1"; }
be_login() {
  # The landing page has loaded when the login card's gold button shows in the dialog.
  check "the landing page shows in the login dialog" 'wait_until 200 "snap; gold $((lx + 967)) $((ly + 508))"'
  demo_login $((lx + 470)) $((ly + 214))
  # The server list takes the form's place: the gold login button goes.
  check "the login goes through to the server list" 'wait_until 100 "snap; ! gold $((lx + 967)) $((ly + 508))"'
}
be_enter_game() { xdotool mousemove $((lx + 470 + 497)) $((ly + 214 + 156)) click 1; }
be_game_window() {
  local found=
  wait_until 200 'found=$(sized $pid $aw $ah); [ -n "$found" ]'
  echo "$found"
}
be_maximized() { at "$1" 0 0 "$aw" "$ah" && xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED_HORZ; }
# The label's place and picture come from the backend's own drawing of it for that server id.
be_label_shows() {
  local x y w h gx gy
  read -r _ x y w h < <("$build/tests/velmora_label_probe" "$1" "$work/label-want.png")
  read -r gx gy _ < <(area "$game")
  snap
  convert "$shot" -crop "${w}x$h+$((gx + x))+$((gy + y))" +repage "$work/label.png"
  [ "$(compare -metric AE -fuzz 8% "$work/label.png" "$work/label-want.png" null: 2>&1 | cut -d' ' -f1)" -le $((w * h / 100)) ]
}
# "X Y W H" of window $1 on the screen.
area() { xwininfo -id "$1" 2>/dev/null | sed -n 's/.*\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' '; }
be_press() {
  local gx gy gw gh x y
  wait_until 50 'read -r gx gy gw gh < <(area $game); toolbar_laid_out $gx $gy $gw' ||
    echo "  the toolbar is not laid out for the window's width ($(area $game))"
  read -r x y < <(toolbar_point "$1" "$gw")
  xdotool mousemove --sync $((gx + x)) $((gy + y)) click 1
}
be_press_launcher() {
  # The launcher's buttons: (1060, 120) minimise and (1080, 120) exit, 18 pixels square.
  declare -A left=([2005]=1060 [2006]=1080)
  xdotool mousemove $((lx + left[$1] + 9)) $((ly + 129)) click 1
}
be_question() {
  local found= name=$1
  wait_until 100 'found=$(named_window $pid "$name")'
  echo "$found"
}
# The field and OK stand where the template puts them in the dialog's client area (217 x 68 units).
be_type_boss_key() {
  local dlg=$1 dw dh
  read -r dw dh < <(xwininfo -id "$dlg" | sed -n 's/.*\(Width\|Height\): *//p' | tr '\n' ' ')
  xdotool mousemove --window "$dlg" $((dw * (23 + 48) / 217)) $((dh * (26 + 8) / 68)) click 1
  check "the boss-key dialog has the focus for the keys" 'focus_on $dlg'
  xdotool key "$2"
  python3 "$src/tests/support/xping.py" "$dlg" 3 10 >/dev/null
  snap; cp "$shot" "$shots/boss-key-typed.png"
}
be_click_ok() {
  local dw dh
  read -r dw dh < <(xwininfo -id "$1" | sed -n 's/.*\(Width\|Height\): *//p' | tr '\n' ' ')
  xdotool mousemove --window "$1" $((dw * (131 + 27) / 217)) $((dh * (26 + 8) / 68)) click 1
}
# The boss key is grabbed on the whole screen: it reaches the program wherever the focus is.
be_boss_key() { xdotool key "$1"; }
be_tray_click() {
  local icon
  icon=$(xembed_icon) || return 1
  # A press within the double-click time of the one before is a double-click, which does nothing.
  sleep 0.6
  xdotool mousemove --window "$icon" 12 12 click 1
}
be_opened() { tail -1 "$opened" 2>/dev/null; }
be_page_loads() { grep -c "uid=.*sid=$journey_sid.*acc=$journey_acc.*isclient=1" "$portal_log"; }
be_minimised() { ! shown "$1" && iconic "$1"; }
be_restore() { xdotool windowactivate "$1" 2>/dev/null; }
be_enter() { focus_on "$1" && xdotool key Return; }
be_end_code() {
  end_code=
  wait_until "${1:-300}" 'ended $pid' || return 0
  wait "$pid"
  end_code=$?
}
be_tray_gone() { ! xembed_icon >/dev/null; }
be_windows_gone() { no_windows_of_pid "$pid"; }

run=1
run_journey "${journey_first[@]}"
snap; cp "$shot" "$shots/first-end.png"
run=2
run_journey "${journey_second[@]}"
run=3
run_journey "${journey_third[@]}"
[ $fail = 0 ] || { snap; cp "$shot" "$shots/end.png"; tail -c 2000 "$work"/velmora*.log; }
finish
