#!/usr/bin/env bash
# The global hotkey and the tray icon of the real Win32 backend under Wine, pressed for real:
# Ctrl+Alt+Z typed with xdotool while the probe's window has the X focus (Wine hands a hotkey
# press to the program only then) raises OnHotkey(1001), once per press; the icon sits in the
# desktop's tray and a click on it reaches OnTrayMouse as a press and a release.
set -u
build=$1
source_dir=$2
out=$build/screenshots/hotkey-wine
rm -rf "$out"; mkdir -p "$out"
log=$out/probe.log
done_file=$out/done
presses() { grep -c '^HOTKEY 1001' "$log" 2>/dev/null; }

# The desktop script's checks; this test brings a tray of its own when no desktop runs.
source "$source_dir/tests/support/desktop.sh"
source "$source_dir/tests/support/checks.sh"
tray_owned() { desktop_tray_ready; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

# A tray for the icon, unless the desktop already has one.
if ! tray_owned; then
  setsid trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
    >"$out/trayer.log" 2>&1 &
  pids+=($!)
  wait_until 67 tray_owned || { echo "FAILED: no tray came up"; exit 1; }
fi

done_win="Z:${done_file//\//\\}"
WINE_RUN_TIMEOUT=240 setsid bash "$source_dir/tools/wine-run.sh" "$build/tests/velmora_desktop_probe.exe" hotkey \
  "$done_win" >"$log" 2>"$out/stderr.log" &
probe=$!
pids+=($probe)
wait_until 200 'grep -q "^READY" "$log"'
check "the probe's window came up" 'grep -q "^READY" "$log"'
check "Ctrl+Alt+Z registers" 'grep -q "^REGISTERED 1" "$log"'
check "the tray icon is added" 'grep -q "^TRAYICON 1" "$log"'

# The probe's window, found by the Windows program's pid below the runner.
pid= win=
wait_until 100 'pid=$(wine_pid $probe velmora_desktop_probe.exe)' && win=$(wait_named "$pid" velmora-hotkey-probe 100)
check "the window is on the X server" '[ -n "$win" ]'
if [ -n "$win" ]; then
  for n in 1 2; do
    check "the window has the focus for press $n" 'focus_on $win'
    xdotool key ctrl+alt+z
    wait_until 34 '[ "$(presses)" -ge $n ]'
  done
  check "each press raises OnHotkey(1001) once" '[ "$(presses)" = 2 ]'
  # Another combination is not the hotkey.
  xdotool key ctrl+alt+x
  check "the window has the focus for the third press" 'focus_on $win'
  xdotool key ctrl+alt+z
  wait_until 34 '[ "$(presses)" -ge 3 ]'
  check "only the registered combination presses it" '[ "$(presses)" = 3 ]'
fi

icon=""
wait_until 34 'icon=$(tray_icon)'
check "the icon sits in the tray" '[ -n "$icon" ]'
if [ -n "$icon" ]; then
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  wait_until 34 'grep -q "^TRAY 128 2" "$log"'
  # kLeftDown is 1, kLeftUp 2 in MouseKind.
  check "a click on the icon is a press and a release of icon 128" \
    'tr -d "\r" <"$log" | grep "^TRAY 128 [12]" | tr "\n" " " | grep -q "TRAY 128 1 TRAY 128 2"'
  import -window root "$out/tray.png"
fi

touch "$done_file"
check "the probe ends when asked" 'wait_until 200 "ended $probe"'
cat "$log"
finish
