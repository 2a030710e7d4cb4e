# Words for the desktop checks that drive the game window of tests/support/game_demo.h (sourced
# after checks.sh and places.sh). They read the probe's lines from $log and act on process $pid and its window
# $win; wx wy ww wh hold the window's client area (refresh_origin), areaw areah the work area,
# screenshots go to $shots, and $src is the source tree.

# The waits below take wait_until's unit, as every wait does (wait_for, a log line, is in
# checks.sh).
# Waits until the number of lines matching $1 exceeds $2, for $3 (17 when not given).
wait_more() { local pattern=$1 n=$2; wait_until "${3:-17}" '[ "$(count "$pattern")" -gt $n ]'; }
dialog_place() { lines | grep -a "^DIALOG $1 " | tail -1 | cut -d' ' -f3-; }
# Waits until the window's geometry is "X Y W H" (any of them may be * for any value), for $3
# (17 when not given).
wait_geometry() {
  local window=$1 want=$2 got
  # shellcheck disable=SC2053
  wait_until "${3:-17}" 'got=$(where "$window"); [[ $got == $want ]]' && return 0
  echo "  window geometry: $got (wanted $want)"
  return 1
}
wait_visible() {  # 1 or 0
  local want=$1
  wait_until 17 'if visible $pid $win; then [ "$want" = 1 ]; else [ "$want" = 0 ]; fi'
}
# The program's visible window titled exactly $1 (xdotool's own name patterns match loosely;
# wait_named waits for one).
window_named() { named_window "$pid" "$1"; }
refresh_origin() { read -r wx wy ww wh <<<"$(where "$win")"; }
# A maximized window shown again may pass through its normal size before the window manager
# maximizes it once more: wait until it is back on the work area with its layout.
settle() {
  wait_geometry "$win" "0 0 $areaw $areah" 17 >/dev/null
  wait_until 17 '[ "$(place 3006 | cut -d" " -f1)" = $((areaw - toolbar_right[3006])) ]'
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
  dlg=$(wait_named "$pid" 设置老板键 34)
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

# Rests the pointer on toolbar button $1 and waits, for $2 (34 when not given), until the
# screen shows the button's hover picture where its picture is (as game_e2e finds the pictures);
# false when the look never came. Its hover picture differs from its normal one.
hover_look() {
  local id=$1 bx by bw bh size top
  read -r bx by bw bh <<<"$(place "$id")"
  size=$(identify -format %w "$src/res/png/${toolbar_hover[$id]}.png")
  top=$(( (bh - size) / 2 ))
  expect "hover$id-want" black "${toolbar_hover[$id]}" "$size" "$size"
  expect "hover$id-normal" black "${toolbar_normal[$id]}" "$size" "$size"
  [ "$(differ "hover$id-want" "hover$id-normal")" -gt $((size * size / 20)) ] || return 1
  xdotool mousemove --sync $(centre "$(place "$id")")
  wait_until "${2:-34}" 'import -window root "$shots/hover$id.png"; crop "hover$id-seen" "hover$id" "$bx" $((by + top)) "$size" "$size"
    [ "$(differ "hover$id-seen" "hover$id-want")" -le $((size * size / 20)) ]'
}
