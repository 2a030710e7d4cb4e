# The real Linux program's windows as the desktop checks find them (sourced after checks.sh).
#   program_check_home NAME   # $work (kept with VELMORA_KEEP), $home with its XDG folders and
#                             # Desktop, pids=() ended at exit together with the desktop
#   xembed_icon, click_window W, in_taskbar W, iconic W   # the tray icon, the taskbar's list
# Windows are found by the program's pid, their places taken from xdotool.

program_check_home() {
  work=$(mktemp -d "/tmp/velmora-$1.XXXXXX")
  home=$work/home
  pids=()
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

geometry() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | tr '\n' ' '; }
# Whether window $1 is at ($2, $3) and $4 x $5.
at() { local g; g=$(geometry "$1"); [[ "$g" == *"X=$2 Y=$3 WIDTH=$4 HEIGHT=$5 "* ]]; }
# Whether program $1 shows window $2.
visible() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -qx "$2"; }
# The shown windows of program $1 that are $2 x $3.
sized() { for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
  [[ "$(geometry "$w")" == *"WIDTH=$2 HEIGHT=$3 "* ]] && echo "$w"; done; }

# The program's XEmbed tray icon: a shown 24 x 24 window of its class inside the bottom panel.
xembed_icon() {
  local w info
  for w in $(xdotool search --onlyvisible --class velmora 2>/dev/null); do
    info=$(xwininfo -id "$w" 2>/dev/null)
    [[ "$info" == *"Width: 24"*"Height: 24"* ]] &&
      [ "$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" -ge 1040 ] && { echo "$w"; return 0; }
  done
  return 1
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
