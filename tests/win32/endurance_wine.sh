#!/usr/bin/env bash
# The Win32 backend's endurance checks (tests/win32/endurance_test.cpp) under Wine on a player's
# desktop: Wine waits for a window manager at every hiding of a window with a taskbar button, 2 s
# when none runs, so the game window's thousand hides and shows need one. The desktop's programs
# are this script's; the test program runs in the test command's prefix.
set -u
build=$1
src=$2
out=$build/screenshots/endurance-wine
rm -rf "$out"; mkdir -p "$out"
source "$src/tests/support/desktop.sh"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_desktop' EXIT

start_desktop --no-compositor || exit 1
VELMORA_TEST_DESKTOP=1 WINE_RUN_TIMEOUT=580 bash "$src/tools/wine-run.sh" "$build/tests/velmora_win32_tests.exe" \
  --gtest_filter='EnduranceTest.*:GameEnduranceTest.*' >"$out/run.log" 2>&1 &
pid=$!
wait "$pid"
rc=$?
pid=
tr -d '\r' <"$out/run.log"
# Four cases ran and passed, none skipped: the desktop was there for them.
passed=$(tr -d '\r' <"$out/run.log" | grep -c '^\[       OK \] .*Endurance')
skipped=$(tr -d '\r' <"$out/run.log" | grep -c '^\[  SKIPPED \]')
echo "endurance cases passed: $passed, skipped: $skipped, exit code $rc"
[ "$rc" = 0 ] && [ "$passed" = 4 ] && [ "$skipped" = 0 ]
