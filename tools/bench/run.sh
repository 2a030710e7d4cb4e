#!/usr/bin/env bash
# Builds what the benchmarks need, measures on this machine and prints each figure beside its
# goal; the figures also go to build/bench/results.json. See README "Performance".
#   bash tools/bench/run.sh [--only compose,startup,memory,handoff,size,game-first-frame,game-fps,
#                            game-hidden,game-refresh-memory] [--busy 2]
# BENCH_DISPLAY picks the X display number of the bench's own Xvfb (default 181), BENCH_PORT the
# bench portal's port (default 18183), BENCH_RUNS the runs of each side of a timing (default 10),
# BENCH_MEMORY_RUNS those of the memory figure (default 5), BENCH_FPS_RUNS, BENCH_HIDDEN_RUNS and
# BENCH_REFRESH_RUNS those of the game's frame rate (5), hidden game (3) and refreshed memory (3). --busy N (or BENCH_BUSY=N) then times
# the timed figures once more beside N busy loops, reported as figures of their own.
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
cd "$src"
port=${BENCH_PORT:-18183}
display=:${BENCH_DISPLAY:-181}
out=build/bench; build=$out/linux
mkdir -p "$out"

# A build of its own: the program talks to the bench portal, which reports page loads (configured
# each time, so that another BENCH_PORT reaches the program too).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF \
  -DPORTAL_BASE_ADDRESS="http://127.0.0.1:$port" >/dev/null
cmake --build "$build" --target velmora velmora_compose_bench velmora_bare_webview velmora_handoff_bench \
  velmora_picture_witness velmora_frame_witness -- -j2
[ -f build/win32/build.ninja ] || cmake --preset win32 >/dev/null
cmake --build build/win32 --target Velmora -- -j2

xvfb_pid=; wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  true
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb $display did not start" >&2; exit 1; }
# A window manager gives keyboard focus to the login page the memory figure types into.
openbox --sm-disable >/dev/null 2>&1 & wm_pid=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

# A player's desktop has a session bus, which both sides' toolkits talk to at start-up; without
# one each process would start a bus of its own (GIO's autolaunch), which no player's does.
bus=
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || bus=dbus-run-session
$bus python3 tools/bench/measure.py --build "$build" --win32-exe build/win32/Velmora.exe --port "$port" \
  --out "$out/results.json" "$@"
echo "figures written to $out/results.json"
