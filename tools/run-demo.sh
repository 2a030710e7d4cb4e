#!/usr/bin/env bash
# Runs the Linux program against the demo portal on this machine. Installs what is missing,
# builds, starts the portal on loopback and the program. Without a display it starts Xvfb, takes
# a screenshot of the running program into build/screenshots/demo.png and stops again.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/install-deps.sh || exit 1
cmake --preset linux >/dev/null && cmake --build --preset linux || exit 1

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

portal=$(cmake -L -N build/linux 2>/dev/null | sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p')
port=${portal##*:}
if [[ "$portal" == http://127.0.0.1:* ]] && ! (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
  python3 tools/portal/portal.py --port "$port" &
  pids+=($!)
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  ./build/linux/velmora "$@"
  exit $?
fi

n=80
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$n
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
command -v xcompmgr >/dev/null && { xcompmgr >/dev/null 2>&1 & pids+=($!); }
./build/linux/velmora "$@" &
pids+=($!)
sleep "${DEMO_SECONDS:-6}"
mkdir -p build/screenshots
import -window root build/screenshots/demo.png
echo "No display here: the program ran under Xvfb; screenshot: build/screenshots/demo.png"
