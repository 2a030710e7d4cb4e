#!/usr/bin/env bash
# The window's own monitor on the real Win32 backend under Wine, on a desktop with two monitors
# side by side (an X server of the test's own: 1920 x 1080, the primary with the panel, and
# 1280 x 1024 on its right): Wine's X11 driver reports both monitors to the program, and
# plat::WorkAreaOf (MonitorFromWindow and GetMonitorInfoW, what the game window's maximize takes)
# answers the work area of the monitor that holds the largest part of a window. The game window's
# maximize itself cannot be seen under Wine with openbox (tests/win32/game_wine.sh says why); the
# GTK check tests/gtk/monitors_e2e.sh and the unit tests show it.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
own=
if [ -z "${WINEPREFIX:-}" ]; then
  own=$(mktemp -d /tmp/velmora-monitors-wine.XXXXXX)
  export WINEPREFIX=$own/prefix HOME=$own/home
  mkdir -p "$HOME"
fi
trap 'timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null; stop_desktop; [ -n "$own" ] && rm -rf "$own"' EXIT
if ! desktop_two_monitors; then
  skip "no X server with two monitors can run here"
  finish
fi
start_desktop || exit 1
# Wine reads the monitors and the work area when the first program of a prefix starts.
timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
timeout 60 /usr/lib/wine/wineserver64 -w 2>/dev/null

probe=$(bash "$src/tools/wine-run.sh" "$build/tests/velmora_desktop_probe.exe" monitors 100,100 2000,100 1500,100 1300,100 |
  tr -d '\r')
echo "$probe" | sed 's/^/  /'
check "Wine reports two monitors: the primary and one on its right" \
  '[ "$(grep -c "^MONITOR " <<<"$probe")" = 2 ] && grep -q "^MONITOR 0 0 1920 1080 WORK 0 0 1920 " <<<"$probe" && grep -qx "MONITOR 1920 0 1280 1024 WORK 1920 0 1280 1024" <<<"$probe"'
primary=$(sed -n 's/^MONITOR 0 0 1920 1080 WORK //p' <<<"$probe")
check "a window's work area is its monitor's: where most of it is" \
  'grep -qx "AT 100,100 WORK $primary" <<<"$probe" && grep -qx "AT 2000,100 WORK 1920 0 1280 1024" <<<"$probe" && grep -qx "AT 1500,100 WORK 1920 0 1280 1024" <<<"$probe" && grep -qx "AT 1300,100 WORK $primary" <<<"$probe"'
finish
