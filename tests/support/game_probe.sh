# Words for the desktop checks that drive the game window of tests/support/game_demo.h (sourced
# after checks.sh). They read the probe's lines from $log and act on process $pid and its window
# $win; wx wy ww wh hold the window's client area (refresh_origin), areaw areah the work area,
# screenshots go to $shots, and $src is the source tree.

lines() { cat "$log" 2>/dev/null; }
wait_for() {  # pattern seconds
  local i
  for i in $(seq 1 $(( $2 * 10 ))); do lines | grep -aq "$1" && return 0; sleep 0.1; done
  return 1
}
count() { lines | grep -ac "$1"; }
# Waits until the number of lines matching $1 exceeds $2.
wait_more() {
  local i
  for i in $(seq 1 $(( ${3:-5} * 10 ))); do [ "$(count "$1")" -gt "$2" ] && return 0; sleep 0.1; done
  return 1
}
place() { lines | grep -a "^PLACE $1 " | tail -1 | cut -d' ' -f3-; }
dialog_place() { lines | grep -a "^DIALOG $1 " | tail -1 | cut -d' ' -f3-; }
# "X Y W H" of a window's client area on the screen; the window manager's frame is not counted.
where() {
  xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
# Waits until the window's geometry is "X Y W H" (any of them may be * for any value).
wait_geometry() {
  local want=$2 i got
  for i in $(seq 1 $(( ${3:-5} * 10 ))); do
    got=$(where "$1")
    # shellcheck disable=SC2053
    [[ $got == $want ]] && return 0
    sleep 0.1
  done
  echo "  window geometry: $got (wanted $want)"
  return 1
}
visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$win"; }
wait_visible() {  # 1 or 0
  local i
  for i in $(seq 1 50); do
    if visible; then [ "$1" = 1 ] && return 0; else [ "$1" = 0 ] && return 0; fi
    sleep 0.1
  done
  return 1
}
# The program's visible window titled exactly $1 (xdotool's own name patterns match loosely).
window_named() { named_window "$pid" "$1"; }
wait_window_named() {  # title seconds -> window id on stdout
  local i
  for i in $(seq 1 $(( $2 * 10 ))); do
    window_named "$1" && return 0
    sleep 0.1
  done
  return 1
}
centre() { local x y w h; read -r x y w h <<<"$1"; echo $((wx + x + w / 2)) $((wy + y + h / 2)); }
refresh_origin() { read -r wx wy ww wh <<<"$(where "$win")"; }
# A maximized window shown again may pass through its normal size before the window manager
# maximizes it once more: wait until it is back on the work area with its layout.
settle() {
  wait_geometry "$win" "0 0 $areaw $areah" 5 >/dev/null
  local i
  for i in $(seq 50); do [ "$(place 3006 | cut -d' ' -f1)" = $((areaw - 30)) ] && break; sleep 0.1; done
  refresh_origin
}

# A window's program has handled everything sent before once it answers a ping.
pong() { python3 "$src/tests/support/xping.py" "${1:-$win}" 3 10 >/dev/null; }
shot() { pong; import -window root "$shots/$1.png"; }

# Opens the boss-key dialog from the toolbar, types the xdotool keys $1 into its field and
# presses OK. $2, when given, names the screenshots of the dialog before and after the typing.
# Leaves the dialog's window in $dlg (empty when it did not open) and its field's place in
# fx fy fw fh.
choose_boss_key() {
  settle
  xdotool mousemove --sync $(centre "$(place 3008)") click 1
  dlg=$(wait_window_named 设置老板键 10)
  [ -n "$dlg" ] || return 1
  local dx dy ox oy ow oh
  read -r dx dy _ <<<"$(where "$dlg")"
  read -r fx fy fw fh <<<"$(dialog_place 1003)"
  read -r ox oy ow oh <<<"$(dialog_place 1)"
  [ -n "${2:-}" ] && shot "$2-dialog"
  xdotool mousemove --sync $((dx + fx + fw / 2)) $((dy + fy + fh / 2)) click 1; pong "$dlg"
  xdotool key "$1"; pong
  [ -n "${2:-}" ] && shot "$2-typed"
  xdotool mousemove --sync $((dx + ox + ow / 2)) $((dy + oy + oh / 2)) click 1
}
