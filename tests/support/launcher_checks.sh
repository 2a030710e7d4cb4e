# The launcher's checks, shared by the launcher and silent-portal scripts of both backends
# (sourced after checks.sh, which it brings, and places.sh). The script sets:
#   pid      the process whose windows these are (under Wine: wine_pid of the runner)
#   shot     where snap puts the screen; work   a folder for the expected pictures
#   opened   the file the recording browser (recording_browser, recording_xdg_open) writes to
#   src      the source tree
# and may define launcher_box_keys anew after sourcing this file. The launcher's and the login
# dialog's windows go to $launcher and $login, the work area's size to aw ah, the launcher's place
# to lx ly.
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/places.sh"
# Types keys $2... on the exit question $1 once it has the focus (or fails, typing nothing).
launcher_box_keys() { focus_on "$1" && xdotool key "${@:2}"; }
launcher_picture=153

# Waits up to $1 (wait_until's unit) for the launcher and its login dialog; false when they never
# came. The ids are those the successful search gave (a search made while windows come and go can
# miss one).
launcher_appears() {
  launcher=; login=
  wait_until "$1" 'launcher=$(sized $pid 1304 832 | head -1); login=$(sized $pid 660 440 | head -1); [ -n "$launcher" ] && [ -n "$login" ]'
  check "the launcher and the login dialog appear" '[ -n "$launcher" ] && [ -n "$login" ]'
  [ -n "$launcher" ] && [ -n "$login" ]
}

# The work area's size, once the window manager counts the panel (it republishes the area while
# the panel settles).
launcher_work_area() {
  wait_until 100 desktop_workarea_ready
  read -r _ _ aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
}

# The launcher centred on a span as large as the work area, the login dialog at (470, 214) in it.
check_launcher_placement() {
  launcher_work_area
  lx=$(( (aw - 1304) / 2 )); ly=$(( (ah - 832) / 2 ))
  check "work area $aw x $ah: the launcher at half of what it leaves beside the picture ($lx, $ly)" 'at $launcher $lx $ly 1304 832'
  check "the login dialog at (x + 470, y + 214), 660 x 440" 'at $login $((lx + 470)) $((ly + 214)) 660 440'
}

# Pixels of two same-sized picture files that differ beyond a small fuzz.
pixels_differ() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1; }
# Whether the screen area $1 (WxH+X+Y) of the last snapshot is picture $2 within 5 %.
looks_like() {
  local w=${1%%x*} rest=${1#*x}
  local h=${rest%%+*}
  convert "$shot" -crop "$1" +repage "$work/area.png"
  [ "$(pixels_differ "$work/area.png" "$2")" -le $((w * h / 20)) ]
}
# An opaque part of the launcher's picture, W x H at (X, Y) in it, as the screen shows it.
launcher_part() {  # file W H X Y
  convert "$src/res/png/$launcher_picture.png" -crop "$2x$3+$4+$5" +repage -background black -alpha remove "$1"
}
# Whether the launcher, at (lx, ly), shows its picture's part W x H at (X, Y).
shows_picture() { looks_like "$1x$2+$((lx + $3))+$((ly + $4))" "$work/part-$1-$2-$3-$4.png"; }
# Waits for the picture's opaque part W x H at (X, Y), then checks it is on screen.
check_launcher_picture() {  # name W H X Y
  local part="$2 $3 $4 $5"
  launcher_part "$work/part-$2-$3-$4-$5.png" $part
  wait_until 300 'snap; shows_picture $part'
  check "$1" 'shows_picture $part'
}

# Button $1's look $2 (normal, hover or pressed) as the launcher should show it: its picture over
# the launcher's picture. Echoes the screen area it takes.
button_look() {  # id look
  local id=$1 image x=${launcher_x[$1]} y=${launcher_y[$1]} w=${launcher_w[$1]} h=${launcher_h[$1]}
  case $2 in normal) image=${launcher_normal[$id]} ;; hover) image=${launcher_hover[$id]} ;; *) image=${launcher_pressed[$id]} ;; esac
  convert "$src/res/png/$launcher_picture.png" -crop "${w}x${h}+$x+$y" +repage "$src/res/png/$image.png" -composite \
    -background black -alpha remove "$work/look-$id-$2.png"
  echo "${w}x${h}+$((lx + x))+$((ly + y))"
}
# The middle of launcher button $1 on the screen.
button_middle() { echo $((lx + launcher_x[$1] + launcher_w[$1] / 2)) $((ly + launcher_y[$1] + launcher_h[$1] / 2)); }
# Somewhere on the picture away from every button.
away() { xdotool mousemove $((lx + 700)) $((ly + 780)); }

# The official-site button's normal look, the hover look once the pointer rests on it and, with
# "press", the pressed look while the button is down; the normal look again when the pointer leaves.
# With "press" the click's address is checked too (the first one opened).
check_launcher_button_looks() {  # [press]
  local area
  area=$(button_look 2001 normal); button_look 2001 hover >/dev/null; button_look 2001 pressed >/dev/null
  away
  wait_until 100 'snap; looks_like $area $work/look-2001-normal.png'
  check "button 2001 shows its normal picture" 'looks_like $area $work/look-2001-normal.png'
  # The pointer comes onto the button and rests there: the hover look comes without more moves.
  local mx my
  read -r mx my <<<"$(button_middle 2001)"
  wait_until 100 'xdotool mousemove $((mx - 2)) $((my - 1)) mousemove $mx $my; snap; looks_like $area $work/look-2001-hover.png'
  check "the hover look appears under the pointer" 'looks_like $area $work/look-2001-hover.png'
  if [ "${1:-}" = press ]; then
    xdotool mousedown 1
    wait_until 100 'snap; looks_like $area $work/look-2001-pressed.png'
    check "a press shows the pressed look" 'looks_like $area $work/look-2001-pressed.png && ! looks_like $area $work/look-2001-hover.png'
    xdotool mouseup 1
    wait_until 300 '[ "$(opened_count)" -ge 1 ]'
    check "2001 hands the official site to the default browser" '[ "$(nth_opened 1)" = "$portal/url/guanwang.php?gn=qzlt" ]'
  fi
  away
  wait_until 100 'snap; looks_like $area $work/look-2001-normal.png'
  check "leaving the button brings its normal look back" 'looks_like $area $work/look-2001-normal.png'
}

nth_opened() { sed -n "${1}p" "$opened" 2>/dev/null; }
opened_count() { if [ -f "$opened" ]; then wc -l <"$opened"; else echo 0; fi; }
# A click on launcher button $1 opens $portal$2 in the default browser, as the next address.
check_launcher_opens() {  # id page
  local n page=$2
  n=$(($(opened_count) + 1))
  xdotool mousemove $(button_middle "$1") click 1
  wait_until 300 '[ "$(opened_count)" -ge $n ]'
  check "$1 opens $portal$2" '[ "$(nth_opened $n)" = "$portal$page" ]'
}

# Minimise (2005) takes the login dialog along; the taskbar brings both back.
check_launcher_minimise() {
  xdotool mousemove $(button_middle 2005) click 1
  wait_until 50 '! visible $pid $launcher && ! visible $pid $login'
  check "minimise hides the launcher and the login dialog" '! visible $pid $launcher && ! visible $pid $login'
  check "the taskbar activates the launcher again" 'xdotool windowactivate $launcher'
  wait_until 50 'visible $pid $launcher && visible $pid $login'
  check "restore shows both again" 'visible $pid $launcher && visible $pid $login && at $launcher $lx $ly 1304 832 && at $login $((lx + 470)) $((ly + 214)) 660 440'
}

# Exit (2006) asks its question: its window goes to $box (empty when none came).
launcher_ask_exit() {
  box=
  xdotool mousemove $(button_middle 2006) click 1
  wait_until 300 'box=$(named_window $pid 登录器)'
  check "the exit question appears" '[ -n "$box" ]'
  [ -n "$box" ]
}
# No keeps everything: Esc first, which does not answer a Yes/No question (seen by the program
# answering the window system once it has handled the key), then Alt+N; both typed once the
# question has the focus.
check_launcher_exit_no() {
  launcher_ask_exit || return
  check "the exit question has the focus" 'focus_on $box'
  xdotool key Escape
  check "the program answers after Esc" 'python3 "$src/tests/support/xping.py" "$box" 10 20'
  check "Esc leaves the question open" 'shown $box && kill -0 $pid'
  xdotool key alt+n
  wait_until 300 '! shown $box'
  check "No closes the question and keeps the launcher" '! shown $box && kill -0 $pid && visible $pid $launcher && visible $pid $login'
}
# Yes, the question's default, ends the program: Enter, as a player answers it.
launcher_exit_yes() {
  launcher_ask_exit || return
  check "Enter reaches the exit question once it has the focus" 'launcher_box_keys $box Return'
}
