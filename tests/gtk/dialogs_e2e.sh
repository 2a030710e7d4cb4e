#!/usr/bin/env bash
# Page dialogs of the real Linux program on a player's desktop (openbox, a tint2 panel with a
# tray, xcompmgr), against a portal whose pages ask every question a page can ask
# (tests/support/dialog_portal.py): alert, confirm, prompt and leaving the page are the program's
# own boxes, modal to the login dialog, captioned with the product name and never with the
# page's address, answered with Enter, Esc and clicks, and the page gets each answer; an advert
# frame of another host gets its default answers with no box, also for a password; the login
# page's fullscreen is refused; after the hand-off the landing page's prompt shows nothing and
# the game page keeps its clicks.
set -u
build=$1
src=$2
shots=$build/screenshots/dialogs-gtk
rm -rf "$shots"; mkdir -p "$shots"
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
program_check_home dialogs
start_desktop || exit 1
start_test_portal dialog_portal || exit 1
log=$portal_log
read -r _ _ aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')

"$build/velmora" >"$work/velmora.log" 2>&1 & pid=$!; pids+=($pid)
login=
wait_until 200 'login=$(sized $pid 660 440); [ -n "$login" ]'
[ -n "$login" ] || { echo "FAILED: no login dialog"; cat "$work/velmora.log"; exit 1; }
wait_for '^/got?kind=landing' 100
read -r lx ly _ < <(where "$login")
known=" $(windows_of_pid $pid | tr '\n' ' ') "

# A window of the program that was not there before: a box.
boxes() { local w; for w in $(windows_of_pid $pid); do [[ "$known" == *" $w "* ]] || echo "$w"; done; }
box=
wait_box() { box=; wait_until 100 'box=$(boxes | head -1); [ -n "$box" ] && shown "$box"'; }
no_box() { [ -z "$(boxes)" ]; }
# Presses a key on the box, which has the focus as a box a player sees has.
box_key() { focus_on "$box"; xdotool key "$1"; }
answered() { wait_for "^/got?kind=$1&v=$2\$"; }
button() { xdotool mousemove $((lx + $1)) $((ly + $2)) click 1; }
# The whole caption, both as the window manager and as the panel read it.
caption() { xprop -len 4096 -id "$1" WM_NAME _NET_WM_NAME 2>/dev/null; }

# The advert frames of another host asked as they loaded: each got its default answer, and no
# box came for them (nor for the password the second one's address asked for).
check "the advert frame's prompt got null at once" 'answered adprompt null'
check "the advert frame's confirm got false at once" 'answered adconfirm false'
check "the advert frame's password request was cancelled at once" 'answered loaded %2Furl%2Fweiduan.php'
check "the advert frame's password request was never answered with a password" '! logged "^/auth auth"'
check "no box came for the advert frames" 'no_box'

# alert: an OK box, captioned with the product name alone, owned by the login dialog.
button 110 70
wait_box
check "alert opens a box of the program" '[ -n "$box" ]'
[ -n "$box" ] || { cat "$work/velmora.log"; finish; }
import -window root "$shots/alert.png"
echo "  caption: $(caption "$box" | tr '\n' ' ')"
check "the box's caption is the product name" '[ "$(caption "$box")" = "WM_NAME(STRING) = \"Velmora\"
_NET_WM_NAME(UTF8_STRING) = \"Velmora\"" ]'
check "the caption holds no part of the page's address" '! caption "$box" | grep -qE "127\.0\.0\.1|localhost|weiduan|token|http"'
check "the box stays above the login dialog" 'xprop -id "$box" WM_TRANSIENT_FOR | grep -q "$(printf "0x%x" "$login")"'
check "the page's script waits for the answer" '! logged "^/got?kind=alert"'
box_key Return
check "Enter answers the alert" 'answered alert undefined'
check "the box is gone" 'wait_until 50 no_box'

# The box's two buttons fill its bottom row, 确定 first: a click on the middle of either half.
click_box() {
  local x y w h; read -r x y w h < <(where "$box")
  if [ "$1" = ok ]; then xdotool mousemove $((x + w / 4)) $((y + h - 16)) click 1
  else xdotool mousemove $((x + w * 3 / 4)) $((y + h - 16)) click 1; fi
}

# confirm: OK/Cancel; Esc and a click on 取消 answer false, Enter and a click on 确定 true.
for way in "key Escape false" "key Return true" "click cancel false" "click ok true"; do
  read -r how what want <<<"$way"
  n=$(count "^/got?kind=confirm&v=$want\$")
  button 320 70
  wait_box
  [ "$how$what" = keyReturn ] && import -window root "$shots/confirm.png"
  if [ "$how" = key ]; then box_key "$what"; else click_box "$what"; fi
  check "confirm: $how $what answers $want" 'wait_until 50 "[ \$(count \"^/got?kind=confirm&v=$want\\\$\") -gt $n ]"'
  check "confirm: the box is gone after $how $what" 'wait_until 50 no_box'
done

# prompt: a box with a line that starts with the page's default text; Enter answers with what
# the player typed, a click on 确定 with the default as it stood, Esc and 取消 with null.
for way in "type alice" "click ok bob" "key Escape null" "click cancel null"; do
  read -r how what want <<<"$way"
  [ "$how" = type ] && want=alice
  n=$(count "^/got?kind=prompt&v=$want\$")
  button 530 70
  wait_box
  check "prompt: its box comes captioned with the product name" '[ "$(caption "$box" | head -1)" = "WM_NAME(STRING) = \"Velmora\"" ]'
  case $how in
    type) focus_on "$box"; xdotool key ctrl+a; xdotool type --delay 30 alice; import -window root "$shots/prompt.png"; xdotool key Return ;;
    key) box_key "$what" ;;
    click) click_box "$what" ;;
  esac
  check "prompt: $how $what answers $want" 'wait_until 50 "[ \$(count \"^/got?kind=prompt&v=$want\\\$\") -gt $n ]"'
  check "prompt: the box is gone after $how $what" 'wait_until 50 no_box'
done

# Leaving the page: OK/Cancel; Esc stays on the page, Enter leaves it.
button 110 200
wait_box
check "leaving the page asks in a box of the program" '[ -n "$box" ]'
box_key Escape
check "Esc stays on the page" 'answered leave stayed'
check "and nothing was left" '! logged "^/left"'
button 110 200
wait_box
box_key Return
check "Enter leaves the page" 'wait_for "^/left"'
check "the next page loads" 'wait_until 100 "[ \$(count \"^/got?kind=landing\") -ge 2 ]"'
check "no box is left" 'wait_until 50 no_box'

# The login page never fills the screen.
button 320 200
check "the login page's fullscreen request is refused" 'answered fullscreen refused'
check "the login dialog keeps its place and size" '[ "$(where "$login")" = "$lx $ly 660 440" ]'

# The hand-off: the landing page runs on out of sight and asks again; nobody sees it, it gets
# null, and the game page still gets every click.
button 530 200
game=
wait_until 300 'game=$(sized $pid $aw $ah); [ -n "$game" ]'
check "the game window opens" '[ -n "$game" ]'
[ -n "$game" ] || { cat "$work/velmora.log"; finish; }
known="$known $game "
check "the game page loads" 'wait_for "^/view?w=$((aw - 4))&h=$((ah - 42))" 100'
check "the hidden landing page's prompt got null at once" 'answered hiddenprompt null'
check "no box came for it" 'no_box'
for i in 1 2 3; do xdotool mousemove 900 500 click 1; done
check "the game page got all three clicks" 'wait_for "^/gameclick?n=3$"'

finish
