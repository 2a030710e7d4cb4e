#!/usr/bin/env bash
# What the web views of the real Linux program keep and show, on a player's desktop (openbox, a
# tint2 panel with a tray, xcompmgr), in three starts in one home against a portal that sets
# cookies, reports sound and holds its pages back (tests/support/webdata_portal.py):
# - no white: while the landing page is held back, the login dialog shows the launcher's dark
#   picture colour; while the game page is held back, the game window shows its black, from the
#   moment it appears until the page's own green;
# - sound: on both pages an <audio> element's play() resolves and an AudioContext runs, with no
#   click (a build machine has no sound card or server: GStreamer's autoaudiosink finds no output
#   there and plays into its fake sink in real time; what this judges is the engine's autoplay
#   rule, which without the program's policy answers NotAllowedError and leaves the context
#   suspended);
# - cookies: the landing page's Max-Age cookie is sent on the landing request of the next start,
#   its session cookie is not; after 清缓存 the running pages send neither, nor does the next start.
set -u
build=$1
src=$2
shots=$build/screenshots/webdata; rm -rf "$shots"; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
source "$src/tests/support/places.sh"
program_check_home webdata
start_desktop || exit 1
start_webdata_portal || exit 1
log=$portal_log
read -r _ _ aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')

hold() { : >"$log.hold-$1"; }
release() { rm -f "$log.hold-$1"; }
# The Cookie header of the portal's last request of kind $1 (landing, game, seen, beat).
sent() { grep "^$1 cookie=" "$log" | tail -1 | sed 's/^[a-z]* cookie=//'; }
requests() { grep -c "^$1 cookie=" "$log"; }
sound() { grep "^sound page=$1&" "$log" | tail -1 | sed 's/^sound //'; }
# The game window at whatever size it has yet: the program's shown window that is neither the
# launcher nor the login dialog nor its tray icon.
game_window() {
  local w
  for w in $(windows_of_pid "$pid"); do
    [ "$w" = "$login" ] || [ "$w" = "$launcher" ] && continue
    [ "$(where "$w" | cut -d' ' -f3)" -gt 100 ] && { echo "$w"; return 0; }
  done
  return 1
}
# Near-white pixels of the last snapshot in the game window's page area (below its 40-pixel
# toolbar band, inside its 2-pixel frame), or in the login dialog.
white_in_game() { local x y w h; read -r x y w h <<<"$(where "$game")"; white_pixels "$((x + 2)) $((y + 40)) $((w - 4)) $((h - 42))"; }
white_in_login() { white_pixels "$(where "$login")"; }
# The game page's own green at the middle of the page area.
green_shows() { local x y w h; read -r x y w h <<<"$(where "$game")"; [ "$(pixel $((x + w / 2)) $((y + h / 2)))" = "#3A7A3A" ]; }
most_white=0
note_white() { local n; n=$($1); [ "$n" -gt "$most_white" ] && { most_white=$n; cp "$shot" "$shots/white-$2.png"; }; [ "$n" = 0 ]; }

start() {
  "$build/velmora" >"$work/velmora$1.log" 2>&1 &
  pid=$!; pids+=($pid)
}
# Presses toolbar button $1 of the game window once its toolbar is laid out for the work area.
press() {
  local gx gy gw x y
  wait_until 50 'read -r gx gy gw _ <<<"$(where "$game")"; toolbar_laid_out $gx $gy $gw'
  read -r x y < <(toolbar_point "$1" "$gw")
  xdotool mousemove --sync $((gx + x)) $((gy + y)) click 1
}
# Enter on message box $1 (OK, or a question's Yes) once the window manager has taken it in and
# it has the focus, as a player answers it.
answer() {
  local box=$1
  [ -n "$box" ] && wait_until 50 'xprop -id "$box" _NET_WM_DESKTOP 2>/dev/null | grep -q =' && focus_on "$box" &&
    python3 "$src/tests/support/xping.py" "$box" 3 10 >/dev/null && xdotool key Return
}
# The game window's exit, its question answered Yes; waits for the program's end.
quit_game() {
  press 3006
  answer "$(wait_named "$pid" 提示 100)"
  wait_until 300 'ended $pid'
}

# --- First start, a new home: the pages held back, the views' colours before they paint --------
hold landing
start 1
login= launcher=
wait_until 200 'login=$(sized $pid 660 440); launcher=$(sized $pid 1304 832); [ -n "$login" ] && [ -n "$launcher" ]'
check "the launcher and the login dialog appear" '[ -n "$login" ] && [ -n "$launcher" ]'
wait_until 100 '[ $(requests landing) = 1 ]'
check "the first landing request carries no cookie" '[ "$(sent landing)" = - ]'
# Two snapshots while the landing page is held, the second after the program has answered a ping.
snap; cp "$shot" "$shots/login-held.png"
check "no white in the login dialog while its page loads" 'note_white white_in_login login'
python3 "$src/tests/support/xping.py" "$login" 3 10 >/dev/null
snap
check "nor a moment later" 'note_white white_in_login login'
read -r lx ly lw lh <<<"$(where "$login")"
echo "  the login dialog while its page loads: $(pixel $((lx + lw / 2)) $((ly + lh / 2)))"

hold game
release landing
wait_until 100 '[ "$(sent seen)" = "kept=1; session=1" ]'
check "the landing page got both cookies" '[ "$(sent seen)" = "kept=1; session=1" ]'
game=
# From the moment the game window shows until its page's request has come and gone by twice
# more snapshots, every snapshot is black where the page goes.
white_free=1 after=0
wait_until 200 'game=$(game_window)' || true
check "the game window opens" '[ -n "$game" ]'
[ -n "$game" ] || { tail -c 2000 "$work/velmora1.log"; finish; }
while [ $after -lt 3 ]; do
  snap
  note_white white_in_game game || white_free=0
  [ "$(requests game)" -ge 1 ] && after=$((after + 1))
  [ $SECONDS -gt 120 ] && break
done
cp "$shot" "$shots/game-held.png"
check "the game page is requested at the window's final size" '[ "$(requests game)" = 1 ] && [ "$(where "$game")" = "0 0 $aw $ah" ]'
check "no white in the game window while its page is held back" '[ $white_free = 1 ]'
release game
until green_shows || [ $SECONDS -gt 150 ]; do
  snap
  note_white white_in_game game || white_free=0
done
cp "$shot" "$shots/game-painted.png"
check "the game page paints its own green" 'green_shows'
check "and no white showed in the game window until it did" '[ $white_free = 1 ]'
echo "  most white pixels in one snapshot: $most_white"

check "the landing page's sound starts with no click" '[ "$(sound landing)" = "page=landing&play=resolved&context=running" ]'
wait_until 100 '[ -n "$(sound game)" ]'
check "so does the game page's" '[ "$(sound game)" = "page=game&play=resolved&context=running" ]'
echo "  sound: $(sound landing) $(sound game)"
quit_game
check "the first start ends by the game window's exit" 'ended $pid'

# --- Second start: the kept cookie comes back, the session cookie does not; 清缓存 -------------
start 2
wait_until 200 '[ $(requests landing) = 2 ]'
check "the next start's landing request carries the Max-Age cookie alone" '[ "$(sent landing)" = kept=1 ]'
game=
wait_until 200 'game=$(sized $pid $aw $ah); [ -n "$game" ]'
check "the game window opens again" '[ -n "$game" ]'
wait_until 100 '[ "$(sent beat)" = "kept=1; session=1" ]'
check "the game page sends the cookies the landing page set again" '[ "$(sent beat)" = "kept=1; session=1" ]'
press 3009
# Captioned with the program's name, as its tray icon's window is.
box=
wait_until 100 'box=$(for w in $(windows_of_pid $pid); do [ "$(xdotool getwindowname $w)" = velmora ] && [ $w != "$(xembed_icon)" ] && echo $w; done); [ -n "$box" ]'
check "清缓存 shows its message" '[ -n "$box" ]'
answer "$box"
check "OK closes it" 'wait_until 50 "! shown $box"'
wait_until 100 '[ "$(sent beat)" = - ]'
check "after 清缓存 the game page sends no cookie" '[ "$(sent beat)" = - ]'
quit_game
check "the second start ends by the game window's exit" 'ended $pid'

# --- Third start: nothing is left to send ------------------------------------------------------
start 3
wait_until 200 '[ $(requests landing) = 3 ]'
check "after 清缓存 the next start's landing request carries no cookie" '[ "$(sent landing)" = - ]'
[ $fail = 0 ] || { cat "$log" | grep -v '^beat' | tail -20; tail -c 1500 "$work"/velmora*.log; }
finish
