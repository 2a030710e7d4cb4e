#!/usr/bin/env bash
# The uninstall switch on Linux is an argument, never part of the program's path: the real program
# started from a folder whose path contains "/uninst" starts normally and removes nothing, while
# the same program given the switch does remove the installation (so the check can fail).
set -u
build=$1
home=$(mktemp -d /tmp/velmora-switch.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill $p 2>/dev/null; done; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
mkdir -p "$home/Desktop"
source "$2/tests/support/checks.sh"

folder=$home/uninstall-tools/uninst
mkdir -p "$folder"
program=$folder/velmora
cp "$build/velmora" "$program"
cp "$build/tests/velmora_install_probe" "$folder/velmora-probe"
desktop_link=$home/Desktop/velmora.desktop
menu=$XDG_DATA_HOME/applications/com.zentrova.velmora.desktop
settings=$XDG_CONFIG_HOME/velmora/settings
installed() { [ -f "$desktop_link" ] && [ -f "$menu" ] && grep -qixF "key Software\TovraMicroClient" "$settings"; }

# An installation under the program's name, made by the probe copied next to it as "velmora".
cp "$folder/velmora-probe" "$home/velmora" && "$home/velmora" install 0 >/dev/null && rm "$home/velmora"
check "an installation exists to be removed" 'installed'

# A normal start from the folder: the launcher appears; the uninstall mode would have run before
# any window and shown only its message box.
"$program" & pid=$!; pids+=($pid)
win=$(wait_sized "$pid" 1304 832 100)
check "the program starts normally: its launcher appears" '[ -n "$win" ]'
check "and no uninstall message" '[ -n "$win" ] && ! named_window "$pid" 卸载程序 >/dev/null'
check "the installation is untouched" 'installed'
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

# The switch as an argument removes it.
"$program" /uninst & pid=$!; pids+=($pid)
win=$(wait_named "$pid" 卸载程序 100)
check "with the switch the uninstall message appears" '[ -n "$win" ]'
check "and the installation is removed" '! installed && [ ! -e "$desktop_link" ]'
if [ -n "$win" ]; then
  check "the uninstall message has the focus" 'focus_on "$win"'
  xdotool key Return
fi
check "Enter on the message ends the program" 'wait_until 34 "ended $pid"'
exit $fail
