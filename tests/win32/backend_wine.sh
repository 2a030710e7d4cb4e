#!/usr/bin/env bash
# The Win32 backend's tests (velmora_win32_tests.exe) under Wine on a player's desktop. Wine
# waits for a window manager at every hiding of a window with a taskbar button, 2 s when none
# runs: without one, the backend's cases spent most of their time in those waits, and the game
# window's thousand hides and shows of the endurance cases could not run at all.
# The one exception is Wine's own move loop, which follows the input Wine injects into its own
# queue: with a window manager the loop is the manager's, which sees only real X input, and the
# desktop checks (game_wine.sh) drive that with xdotool. It runs first, without the desktop.
# The desktop's programs are this script's; the test program runs in the test command's prefix.
set -u
build=$1
src=$2
out=$build/screenshots/backend-wine
rm -rf "$out"; mkdir -p "$out"
source "$src/tests/support/desktop.sh"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_desktop' EXIT
tests=$build/tests/velmora_win32_tests.exe

run() {  # log name, gtest filter, then the environment's extra words
  local name=$1 log=$out/$1.log filter=$2
  shift 2
  env "$@" WINE_RUN_TIMEOUT=580 bash "$src/tools/wine-run.sh" "$tests" --gtest_filter="$filter" >"$log" 2>&1 &
  pid=$!
  wait "$pid"
  local rc=$?
  pid=
  tr -d '\r' <"$log"
  # Every case ran and passed: none skipped for want of the desktop, and some ran at all.
  local passed skipped
  passed=$(tr -d '\r' <"$log" | grep -c '^\[       OK \]')
  skipped=$(tr -d '\r' <"$log" | grep -c '^\[  SKIPPED \]')
  echo "== $name: $passed passed, $skipped skipped, exit code $rc"
  [ "$rc" = 0 ] && [ "$passed" -gt 0 ] && [ "$skipped" = 0 ]
}

result=0
run no-desktop 'MoveLoop.*' || result=1
start_desktop --no-compositor || exit 1
start=$SECONDS
run desktop '-MoveLoop.*' VELMORA_TEST_DESKTOP=1 || result=1
echo "the cases on the desktop took $((SECONDS - start)) s"
exit $result
