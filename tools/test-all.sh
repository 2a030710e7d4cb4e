#!/usr/bin/env bash
# The whole test suite on a fresh Debian 12 machine: installs what is missing, builds the Linux
# program and both Windows builds, starts an X server and a Wine prefix of its own, runs every
# test (fake platform, GTK backend, Win32 backend under Wine, demo portal), and ends with one
# "N passed, M failed, K skipped" line counting the test programs. A test program that could
# not run all of its checks on this machine (and failed none) counts as skipped, never passed.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/install-deps.sh || { echo "installing the build dependencies failed"; exit 1; }

build() {
  cmake --preset "$1" >"build-$1.log" 2>&1 && cmake --build --preset "$1" >>"build-$1.log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then tail -40 "build-$1.log"; echo "building $1 failed"; fi
  rm -f "build-$1.log"
  return $rc
}
mkdir -p build
build linux || exit 1
build win64 || exit 1
build win32 || exit 1
build linux-asan || exit 1
build fuzz || exit 1
# The sample brand (brands/starfall): its Linux program and tests, its Windows program for Wine,
# and its two release programs as a publisher makes them.
build linux-sample || exit 1
build win64-sample || exit 1
bash tools/make-client.sh brands/starfall >build-sample.log 2>&1 || { cat build-sample.log; echo "making the sample brand's programs failed"; exit 1; }
rm -f build-sample.log
if ! file build/win32/Velmora.exe | grep -q 'PE32 executable (GUI) Intel 80386'; then
  echo "build/win32/Velmora.exe is not a 32-bit GUI program"; exit 1
fi

scratch=$(mktemp -d /tmp/velmora-tests.XXXXXX)
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && timeout 60 /usr/lib/wine/wineserver64 -k >/dev/null 2>&1
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Nothing a test does may touch the real user's files.
export HOME=$scratch/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DESKTOP_DIR
# A running copy is found through the user's runtime folder: without one, each test's own HOME
# holds it, so a program a test leaves ending never counts as the next test's running copy.
unset XDG_RUNTIME_DIR
mkdir -p "$HOME"
# Wine's sound goes through ALSA, which finds no sound card on a build machine; its null device
# gives the Windows program a default output, and with it the audio session the game's silence
# is checked on.
printf 'pcm.!default {\n  type null\n}\n' >"$HOME/.asoundrc"

# An X server of our own: the first free display from :90 on.
n=90
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
# No auto-repeat: on a busy machine a key held between its press and its release would repeat.
Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp -noreset -r >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=:$n
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }

# One Wine prefix for all Windows tests, booted once.
export WINEPREFIX=$scratch/wine WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64 WINEDEBUG=-all
bash tools/wine-boot.sh || { echo "booting the Wine prefix failed"; exit 1; }

passed=0
failed=0
skipped=0
# Every second try of an input that a Windows check made, one line each (tests/support/checks.sh).
export VELMORA_RETRIES=$scratch/retries
: >"$VELMORA_RETRIES"
count() {  # adds one ctest summary; ctest counts a skipped test among those that did not fail
  local log=$1 total fails skips
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  fails=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  skips=$(grep -c '^[[:space:]]*[0-9]* - .* (Skipped)$' "$log")
  if [ -z "$total" ]; then failed=$((failed + 1)); return; fi
  passed=$((passed + total - fails - skips))
  failed=$((failed + fails))
  skipped=$((skipped + skips))
}

echo "== tests on the fake platform and the GTK backend"
ctest --test-dir build/linux --output-on-failure 2>&1 | tee "$scratch/linux.log"
count "$scratch/linux.log"

echo "== unit tests, GTK backend tests and the player's journey with AddressSanitizer and UndefinedBehaviorSanitizer"
# Leaks are judged in our code; what the desktop's own libraries keep to the end of the process is
# listed in tests/lsan.supp. The resident-memory checks (repeated picture loads, the endurance
# runs) measure nothing under the sanitizer's allocator, which holds freed memory back on
# purpose; leaks there are the leak checker's job, and the plain build runs those checks.
# A suppression holds when any frame of a leak's allocation stack matches it, and nearly every
# allocation of a GTK program has the desktop's main loop somewhere below it: a leak of ours made in
# an event handler would match libglib's line. So the stack kept for each allocation is two frames,
# the allocator and its caller, and a leak is the libraries' own only when they allocated it.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:malloc_context_size=2
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/linux-asan -R '^unit$' --output-on-failure 2>&1 | tee "$scratch/asan-unit.log"
count "$scratch/asan-unit.log"
ASAN_OPTIONS=detect_leaks=1 GTEST_FILTER='-Graphics.LoadingAndDestroyingAgainAndAgainKeepsTheProcessResources:EnduranceTest.*:GameEnduranceTest.*' \
  ctest --test-dir build/linux-asan -R '^gtk-backend$' --output-on-failure 2>&1 | tee "$scratch/asan-gtk.log"
count "$scratch/asan-gtk.log"
# The player's journeys once more on the program built with the sanitizers: both exit paths of
# the real program after a game session (the game window's exit, the launcher's question with the
# game window open) with leaks judged as above; a leak or an error at the end makes its exit
# code, which the journey checks, not 0.
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/linux-asan -R '^gtk-journey_e2e$' --output-on-failure 2>&1 | tee "$scratch/asan-journey.log"
count "$scratch/asan-journey.log"
unset LSAN_OPTIONS

echo "== short fuzz runs from the committed corpora"
ctest --test-dir build/fuzz --output-on-failure 2>&1 | tee "$scratch/fuzz.log"
count "$scratch/fuzz.log"

echo "== tests of the Win32 backend under Wine"
ctest --test-dir build/win64 --output-on-failure 2>&1 | tee "$scratch/win64.log"
count "$scratch/win64.log"

echo "== the sample brand's programs: the player's journey, the Windows installation, nothing of the default brand"
ctest --test-dir build/linux-sample -R '^gtk-journey_e2e$' --output-on-failure 2>&1 | tee "$scratch/sample-linux.log"
count "$scratch/sample-linux.log"
ctest --test-dir build/win64-sample -R '^win32-install_wine$' --output-on-failure 2>&1 | tee "$scratch/sample-win64.log"
count "$scratch/sample-win64.log"
if python3 tools/brand/no_default_left.py brands/starfall dist/starfall/StarfallKeep.exe dist/starfall/starfall; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi

echo "== the sample brand's Debian package, installed into this system and removed again"
bash tools/package/check-deb.sh dist/starfall/starfall_*_amd64.deb build/client/starfall/package
case $? in
  0) passed=$((passed + 1)) ;;
  77) skipped=$((skipped + 1)) ;;
  *) failed=$((failed + 1)) ;;
esac

echo "== demo portal"
python3 tools/portal/test_portal.py
case $? in
  0) passed=$((passed + 1)) ;;
  77) skipped=$((skipped + 1)) ;;
  *) failed=$((failed + 1)) ;;
esac

retries=$(grep -c . "$VELMORA_RETRIES")
echo "== retries under Wine: $retries"
sed 's/^/  /' "$VELMORA_RETRIES"
echo "$passed passed, $failed failed, $skipped skipped, $retries retried under Wine"
[ "$failed" -eq 0 ]
