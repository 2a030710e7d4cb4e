# The real Linux program's windows as the desktop checks find them (sourced after checks.sh).
#   program_check_home NAME   # $work (kept with VELMORA_KEEP), $home with its XDG folders and
#                             # Desktop, pids=() ended at exit together with the desktop
#   xembed_icon, xembed_icon_count, click_window W, in_taskbar W, iconic W   # the tray icon, the taskbar's list
# Windows are found by the program's pid (checks.sh: sized, visible, named_window).

program_check_home() {
  work=$(mktemp -d "/tmp/velmora-$1.XXXXXX")
  home=$work/home
  pids=()
  shot=$work/shot.png  # the snapshot snap takes
  trap program_check_cleanup EXIT
  export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
  mkdir -p "$home/Desktop"
}

program_check_cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  stop_desktop
  [ -n "${VELMORA_KEEP:-}" ] && echo "kept: $work" || rm -rf "$work"
}

# The demo portal at the address the program was built with ($portal, its $port); one that
# already answers there is the same portal, started by someone else. Its log of requests is
# $portal_log when this one started it.
start_demo_portal() {
  portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
  port=${portal##*:}
  portal_log=$work/portal.log
  (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && return 0
  python3 "$src/tools/portal/portal.py" --port "$port" --log "$portal_log" \
    --brand "$(sed -n 's/^BRAND:PATH=//p' "$build/CMakeCache.txt")" >/dev/null 2>&1 &
  pids+=($!)
  wait_until 100 '(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null' || { echo "FAILED: the demo portal did not start"; return 1; }
}

# A portal whose landing page asks for the game start address again and again
# (tests/support/repeat_portal.py), on the port the program was built for, logging to
# $portal_log. The port must be free: another portal there would answer in its place.
# start_test_portal NAME does the same for another of the tests' portals (tests/support/NAME.py).
start_repeat_portal() { start_test_portal repeat_portal; }
start_test_portal() {
  portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
  port=${portal##*:}
  portal_log=$work/portal.log
  : >"$portal_log"
  if (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then echo "FAILED: port $port is taken"; return 1; fi
  python3 "$src/tests/support/$1.py" "$port" "$portal_log" 2>"$work/portal.err" &
  pids+=($!)
  wait_until 100 '(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null' || { echo "FAILED: the portal did not start"; return 1; }
}

# The portal of tests/support/webdata_portal.py (cookies, sound, pages held back while a file
# $portal_log.hold-PAGE exists) on the port the program was built for, logging to $portal_log.
start_webdata_portal() { start_test_portal webdata_portal; }

# Whether the snapshot's pixel at ($1, $2) is the demo portal's gold (its login button).
gold() { local c; c=$(pixel "$1" "$2"); [ $((16#${c:1:2})) -gt 170 ] && [ $((16#${c:3:2})) -gt 110 ] && [ $((16#${c:5:2})) -lt 110 ]; }

# Logs in as player1 on the demo portal's landing page in the login dialog whose top-left corner
# is at ($1, $2); the server list comes next.
demo_login() {
  local x=$1 y=$2
  xdotool mousemove $((x + 497)) $((y + 131)) click 1
  xdotool type --delay 20 player1
  xdotool key Tab
  xdotool type --delay 20 secret
  xdotool key Return
}

# The program's XEmbed tray icon: a shown 24 x 24 window of its class inside the bottom panel.
xembed_icon() {
  local w info
  for w in $(xdotool search --onlyvisible --class "$(brand_value id)" 2>/dev/null); do
    info=$(xwininfo -id "$w" 2>/dev/null)
    [[ "$info" == *"Width: 24"*"Height: 24"* ]] &&
      [ "$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" -ge 1040 ] && { echo "$w"; return 0; }
  done
  return 1
}
# How many XEmbed tray icons of the program the panel shows (every copy's).
xembed_icon_count() {
  local w info n=0
  for w in $(xdotool search --onlyvisible --class velmora 2>/dev/null); do
    info=$(xwininfo -id "$w" 2>/dev/null)
    [[ "$info" == *"Width: 24"*"Height: 24"* ]] &&
      [ "$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" -ge 1040 ] && n=$((n + 1))
  done
  echo $n
}
# Clicks the middle of window $1, taking its place from xwininfo.
click_window() {
  local x y w h
  read -r x y w h < <(xwininfo -id "$1" 2>/dev/null |
    sed -n 's/.*\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' ')
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
# Whether the window manager lists window $1 for the taskbar: a minimised window stays in the
# list, a hidden (withdrawn) one leaves it.
in_taskbar() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qiE "(# |, )$(printf '0x%x' "$1")(,|$)"; }
# Whether window $1 is minimised: iconic in its WM_STATE.
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
