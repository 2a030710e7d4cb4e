#!/usr/bin/env bash
# The browser control's settings for the real Windows program under Wine: a normal start of the
# program under a name of its own sets, for that name only, the newest document mode (11001) and
# drawing with the graphics card (1); the same program started with /uninst removes both. Values
# another program set stay as they were throughout, and nothing is written for the build's own
# name, which this copy does not have.
set -u
build=$1
src=$2
source "$src/tests/support/checks.sh"
own=""
if [ -z "${WINEPREFIX:-}" ]; then
  own=$(mktemp -d /tmp/velmora-features-wine.XXXXXX)
  export WINEPREFIX=$own/prefix HOME=$own/home
  mkdir -p "$HOME"
fi
runner=""
drive=""
cleanup() {
  [ -n "$runner" ] && kill "$runner" 2>/dev/null
  # The normal start installed a copy under this name; the uninstall mode leaves copies be.
  [ -n "$drive" ] && rm -rf "$drive/velmora-features" "$drive"/users/*/AppData/Local/TovraGame/"Game Client.exe"
  [ -n "$own" ] && { timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null; rm -rf "$own"; }
}
trap cleanup EXIT
run() { "$src/tools/wine-run.sh" "$@"; }
run cmd /c exit >/dev/null 2>&1  # boots a new prefix once
drive=$WINEPREFIX/drive_c
features='HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl'
mkdir -p "$drive/velmora-features"
cp "$build/tests/velmora_install_probe.exe" "$drive/velmora-features/probe.exe"
cp "$build/Velmora.exe" "$drive/velmora-features/Game Client.exe"
probe() { run 'C:\velmora-features\probe.exe' feature "$1" "$2" | tr -d '\r'; }
# Both features of one file name, as "mode/gpu".
both() { echo "$(probe FEATURE_BROWSER_EMULATION "$1")/$(probe FEATURE_GPU_RENDERING "$1")"; }

for f in FEATURE_BROWSER_EMULATION FEATURE_GPU_RENDERING; do
  for name in 'Game Client.exe' Velmora.exe; do run reg delete "$features\\$f" /v "$name" /f >/dev/null 2>&1; done
done
run reg add "$features\\FEATURE_BROWSER_EMULATION" /v other.exe /t REG_DWORD /d 7000 /f >/dev/null 2>&1
run reg add "$features\\FEATURE_GPU_RENDERING" /v other.exe /t REG_DWORD /d 0 /f >/dev/null 2>&1
check "another program's values are there before" '[ "$(both other.exe)" = 7000/0 ]'
check "nothing for the program's name before" '[ "$(both "Game Client.exe")" = none/none ]'

# The program's windows, found by its pid below the runner: the launcher is the one of its
# picture's size, the uninstall mode's message the one of its caption.
program() { wine_pid "$runner" 'Game Client.exe'; }
launcher() { local p; p=$(program) && [ -n "$(sized "$p" 1304 832)" ]; }
message() { local p; p=$(program) && named_window "$p" 卸载程序 >/dev/null; }
# Starts the copy with the arguments after $3 and, once window $2 shows (the values are set
# before either exists), checks that the program's name has values $1 and no other name changed.
start_and_check() {
  local expected=$1 shows=$2; shift 2
  local how=${*:-a normal start}
  WINE_RUN_TIMEOUT=120 "$src/tools/wine-run.sh" 'C:\velmora-features\Game Client.exe' "$@" & runner=$!
  check "$shows appears ($how)" "wait_until 300 $shows"
  check "the program's name has $expected ($how)" '[ "$(both "Game Client.exe")" = "$expected" ]'
  check "another program's values unchanged ($how)" '[ "$(both other.exe)" = 7000/0 ]'
  check "nothing for a name the program does not have ($how)" '[ "$(both Velmora.exe)" = none/none ]'
  kill "$runner" 2>/dev/null
  wait "$runner" 2>/dev/null
  runner=""
}
# A normal start: the newest document mode and the graphics card.
start_and_check 11001/1 launcher
# The uninstall mode removes both before its message shows.
start_and_check none/none message /uninst
for f in FEATURE_BROWSER_EMULATION FEATURE_GPU_RENDERING; do run reg delete "$features\\$f" /v other.exe /f >/dev/null 2>&1; done
exit $fail
