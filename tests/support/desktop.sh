# A player's desktop on the X server named by $DISPLAY: the openbox window manager, a tint2
# bottom panel with a system tray, and the xcompmgr compositing manager. Source this file, then
#   start_desktop [--no-compositor] [--no-panel]   # non-zero (and says why) when a part never
#                                                  # came up; --no-panel: a desktop with no tray
#   desktop_two_monitors              # before start_desktop: an X server of its own with two
#                                     # monitors side by side, 1920 x 1080 (primary) and
#                                     # 1280 x 1024; the panel then stands on the primary only
#   desktop_start_panel               # the panel and its tray, later (a panel that starts late)
#   desktop_stop_panel                # the panel goes (one that quits or restarts): non-zero
#                                     # when the work area never became the whole screen
#   stop_desktop                      # ends exactly the processes these started
#   desktop_active_window, desktop_in_front W OTHER   # what the window manager has put in front
# Each part is judged by what it publishes on the X server, never by waiting a fixed time.

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"  # the one wait, wait_until, and ended

desktop_pids=()
desktop_dir=
desktop_panel_pid=

# The root's property alone may be left over from a manager that ran on this X server before;
# a running one's check window names itself in the same property.
desktop_wm_ready() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
  [ -n "$id" ] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $id"
}

desktop_workarea_known() {
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= '
}

# The work area the window manager publishes once the panel has taken its place.
desktop_workarea="0, 0, 1920, 1040"
desktop_panel_monitor=all
desktop_workarea_ready() {
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= $desktop_workarea"
}

desktop_workarea_whole() {
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, 0, 1920, 1080'
}

# Whether some client owns the X selection named $1 (a manager selection of screen 0).
desktop_selection_owned() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(2)
owner = x.XGetSelectionOwner(d, x.XInternAtom(d, sys.argv[1].encode(), 0))
x.XCloseDisplay(d)
sys.exit(0 if owner else 1)
EOF
}

desktop_tray_ready() { desktop_selection_owned _NET_SYSTEM_TRAY_S0; }
# A compositing manager announces itself by owning _NET_WM_CM_S0 (what GTK asks).
desktop_compositor_ready() { desktop_selection_owned _NET_WM_CM_S0; }

# The window the window manager has made active (_NET_ACTIVE_WINDOW), as a decimal id like
# xdotool's; nothing when none is.
desktop_active_window() {
  local id
  id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
  [ -n "$id" ] && [ $((id)) != 0 ] && echo $((id))
}
# Whether window $1 is in front of window $2: the active window, and above $2 in the manager's
# stacking order (_NET_CLIENT_LIST_STACKING, bottom first).
desktop_in_front() {
  local list
  list=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //; s/,/ /g')
  [ "$(desktop_active_window)" = "$1" ] || return 1
  local w seen_other=0
  for w in $list; do
    [ $((w)) = "$2" ] && seen_other=1
    [ $((w)) = "$1" ] && { [ $seen_other = 1 ]; return; }
  done
  return 1
}

# An X server with two monitors that GDK sees as two (RandR outputs with their own CRTCs, which
# Xvfb cannot give): Xorg with the dummy driver, the second output switched on beside the first.
# DISPLAY names it from then on; stop_desktop ends it. Non-zero, and says why, when this machine
# cannot run it (no Xorg, its dummy driver or xrandr; not allowed to start an X server).
desktop_two_monitors() {
  local n=160 dir tool
  for tool in Xorg xrandr; do command -v $tool >/dev/null || { echo "desktop: no $tool here" >&2; return 1; }; done
  [ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] || { echo "desktop: no dummy video driver here" >&2; return 1; }
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-monitors.XXXXXX")
  desktop_monitors_dir=$dir
  mkdir "$dir/conf.d"
  cat >"$dir/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3200 1080
  EndSubSection
EndSection
EOF
  Xorg :$n -config "$dir/xorg.conf" -configdir "$dir/conf.d" -noreset -nolisten tcp -sharevts -novtswitch \
    -logfile "$dir/xorg.log" >"$dir/xorg.out" 2>&1 &
  desktop_pids+=($!)
  export DISPLAY=:$n
  if ! wait_until 100 'xdpyinfo >/dev/null 2>&1'; then
    echo "desktop: Xorg with the dummy driver did not start: $(tail -5 "$dir/xorg.out")" >&2
    return 1
  fi
  xrandr --newmode velmora-1280x1024 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync &&
    xrandr --addmode DUMMY1 velmora-1280x1024 &&
    xrandr --fb 3200x1080 --output DUMMY0 --mode 1920x1080 --pos 0x0 --primary \
      --output DUMMY1 --mode velmora-1280x1024 --pos 1920x0 ||
    { echo "desktop: xrandr could not make the second monitor: $(xrandr 2>&1 | head -5)" >&2; return 1; }
  if ! wait_until 50 '[ "$(xrandr --listmonitors 2>/dev/null | head -1)" = "Monitors: 2" ]'; then
    echo "desktop: the X server does not count two monitors: $(xrandr --listmonitors 2>&1)" >&2
    return 1
  fi
  # openbox counts the panel's strut across the whole width; the panel stands on the primary.
  desktop_workarea="0, 0, 3200, 1040"
  desktop_panel_monitor=1
}

start_desktop() {
  local compositor=1 panel=1 option
  for option in "$@"; do
    case $option in
      --no-compositor) compositor=0 ;;
      --no-panel) panel=0 ;;
    esac
  done
  desktop_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-desktop.XXXXXX")
  # A client that stays connected while the desktop lives: an X server left without clients
  # resets itself and refuses connections meanwhile, which would fail a program starting then.
  local keeper tries
  for ((tries = 0; tries < 50; tries++)); do
    xprop -root -spy _NET_SUPPORTING_WM_CHECK >"$desktop_dir/keeper.log" 2>&1 &
    keeper=$!
    if wait_until 20 '[ -s "$desktop_dir/keeper.log" ]' && kill -0 "$keeper" 2>/dev/null &&
       ! grep -q "unable to open" "$desktop_dir/keeper.log"; then
      desktop_pids+=($keeper)
      break
    fi
    kill "$keeper" 2>/dev/null; wait "$keeper" 2>/dev/null
  done
  cat >"$desktop_dir/tint2rc" <<EOF
panel_items = TS
panel_size = 100% 40
panel_position = bottom center horizontal
panel_layer = top
panel_monitor = $desktop_panel_monitor
strut_policy = follow_size
panel_background_id = 0
wm_menu = 0
panel_dock = 0
autohide = 0
systray_padding = 2 2 4
systray_background_id = 0
systray_sort = ascending
systray_icon_size = 24
systray_monitor = 1
taskbar_mode = single_desktop
EOF
  # The X server outlives the desktops of earlier tests (-noreset) and keeps their root
  # properties: a stale WM check or work area would pass the waits below before openbox is up.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
  xprop -root -remove _NET_WORKAREA 2>/dev/null
  openbox --sm-disable >"$desktop_dir/openbox.log" 2>&1 &
  desktop_pids+=($!)
  if ! wait_until 200 desktop_wm_ready; then
    echo "desktop: openbox never set _NET_SUPPORTING_WM_CHECK: $(cat "$desktop_dir/openbox.log")" >&2
    return 1
  fi
  # openbox publishes the work area once it has set up the screen, after the check above.
  wait_until 100 desktop_workarea_known
  # The compositing manager comes before the panel: a tint2 that sees one appear makes its panel
  # anew, and the work area then goes back to the whole screen for a moment, after the desktop
  # counted as ready (a program maximizing then takes the whole screen for the work area).
  if [ $compositor = 1 ]; then
    xcompmgr >"$desktop_dir/xcompmgr.log" 2>&1 &
    desktop_compositor_pid=$!
    desktop_pids+=($desktop_compositor_pid)
    if ! wait_until 200 desktop_compositor_ready; then
      echo "desktop: xcompmgr did not stay up: $(cat "$desktop_dir/xcompmgr.log")" >&2
      return 1
    fi
  fi
  if [ $panel = 1 ]; then desktop_start_panel || return 1; fi
  return 0
}

desktop_start_panel() {
  # openbox has been seen to leave a panel's strut out of the work area for good (about one
  # start in ten on a busy machine); a new panel is then counted.
  local attempt panel
  for ((attempt = 1; attempt <= 3; attempt++)); do
    tint2 -c "$desktop_dir/tint2rc" >"$desktop_dir/tint2.log" 2>&1 &
    panel=$!
    desktop_pids+=($panel)
    wait_until 70 desktop_workarea_ready && break
    kill "$panel" 2>/dev/null; wait "$panel" 2>/dev/null
    unset 'desktop_pids[-1]'
  done
  if ! desktop_workarea_ready; then
    echo "desktop: the work area never became $desktop_workarea:" \
      "$(xprop -root _NET_WORKAREA 2>&1)" "$(cat "$desktop_dir/tint2.log")" >&2
    return 1
  fi
  if ! wait_until 200 desktop_tray_ready; then
    echo "desktop: nobody owns _NET_SYSTEM_TRAY_S0" >&2
    return 1
  fi
  desktop_panel_pid=$panel
}

desktop_stop_panel() {
  local pid=$desktop_panel_pid i
  [ -n "$pid" ] || { echo "desktop: no panel of this desktop runs" >&2; return 1; }
  kill "$pid" 2>/dev/null
  # tint2 acts on SIGTERM only at its next X event: a root property of our own wakes it.
  xprop -root -f _VELMORA_WAKE 32c -set _VELMORA_WAKE 1 2>/dev/null
  xprop -root -remove _VELMORA_WAKE 2>/dev/null
  wait_until 17 'ended $pid'
  ended "$pid" || kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  for i in "${!desktop_pids[@]}"; do [ "${desktop_pids[$i]}" = "$pid" ] && unset 'desktop_pids[$i]'; done
  desktop_pids=("${desktop_pids[@]}")
  desktop_panel_pid=
  if ! wait_until 70 desktop_workarea_whole; then
    echo "desktop: the work area never became the whole screen: $(xprop -root _NET_WORKAREA 2>&1)" >&2
    return 1
  fi
}

# Each part is asked to end; one that does not within a few seconds is killed.
stop_desktop() {
  local pid
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
  if [ ${#desktop_pids[@]} -gt 0 ]; then
    # A killed openbox leaves its root properties behind, and later tests would think a window
    # manager runs and a panel takes room. Removing them also wakes tint2, which acts on SIGTERM
    # only at its next X event.
    xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
    xprop -root -remove _NET_WORKAREA 2>/dev/null
  fi
  for pid in "${desktop_pids[@]}"; do
    wait_until 17 'ended $pid'
    ended "$pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ ${#desktop_pids[@]} -gt 0 ]; then
    xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
    xprop -root -remove _NET_WORKAREA 2>/dev/null
  fi
  desktop_pids=()
  [ -n "$desktop_dir" ] && rm -rf "$desktop_dir"
  desktop_dir=
  [ -n "${desktop_monitors_dir:-}" ] && rm -rf "$desktop_monitors_dir"
  desktop_monitors_dir=
}
