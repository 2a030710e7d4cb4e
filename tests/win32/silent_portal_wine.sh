#!/usr/bin/env bash
# A portal that takes the connection and never answers, for the real Win32 program under Wine
# on a player's desktop (through tests/win32/launcher_probe.cpp): the login page asks the portal
# and waits, while the launcher shows its picture, its buttons take their hover look, the program
# answers the window system, and the exit question's Yes ends the program, which lets go of the
# portal's connection. The silent portal (tests/support/silent_portal.py) takes the portal
# address's port on a loopback of its own, a private network namespace, where the program runs too.
set -u
[ -n "${VELMORA_TRACE:-}" ] && set -x
build=$1
src=$2
out=$build/screenshots/silent-portal-wine
rm -rf "$out"; mkdir -p "$out"
work=$(mktemp -d /tmp/velmora-silent-wine.XXXXXX)
log=$out/probe.log
portal_log=$out/portal.log
probe=
own=
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
if [ -z "${WINEPREFIX:-}" ]; then
  own=$work/wine
  export WINEPREFIX=$own/prefix HOME=$own/home
  mkdir -p "$HOME"
fi
cleanup() {
  [ -n "$probe" ] && kill -- "-$probe" 2>/dev/null
  WINEPREFIX=$WINEPREFIX timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
  stop_desktop
  [ -n "${VELMORA_KEEP:-}" ] && echo "kept: $work" || rm -rf "$work"
}
trap cleanup EXIT

lines() { tr -d '\r' <"$log" 2>/dev/null; }
logged() { lines | grep -aq "$1"; }

portal=$(sed -n 's/^PORTAL_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
port=${portal##*:}
if [[ ! "$portal" =~ ^http://(127\.0\.0\.1|localhost):[0-9]+$ ]]; then
  skip "a portal that does not answer (the portal $portal is not on this machine's loopback)"
  finish
fi
if ! unshare -n true 2>/dev/null; then
  skip "a portal that does not answer under Wine (no right to make a network of our own here)"
  finish
fi

mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
echo "\$*" >> '$work/opened'
EOF
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

shot=$work/shot.png
snap() { import -window root "$shot"; }
differ() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1; }
looks_like() {  # area picture: the area of the last snapshot is the picture within 5 %
  local w=${1%%x*} rest=${1#*x}
  local h=${rest%%+*}
  convert "$shot" -crop "$1" +repage "$work/area.png"
  [ "$(differ "$work/area.png" "$2")" -le $((w * h / 20)) ]
}
classname=velmora_launcher_probe.exe
geometry() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | tr '\n' ' '; }
sized() {
  local w
  for w in $(xdotool search --onlyvisible --classname "$classname" 2>/dev/null); do
    [[ "$(geometry "$w")" == *"WIDTH=$1 HEIGHT=$2 "* ]] && echo "$w"
  done
}
landing() { sed -n 's|^REQUEST \([0-9]*\) GET /url/weiduan.php.*|\1|p' "$portal_log" | head -1; }
waiting() { local n; n=$(landing); [ -n "$n" ] && ! grep -qx "CLOSED $n" "$portal_log"; }

start_desktop || exit 1
# A server of this prefix starts anew inside the private network, with the desktop's work area.
timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
timeout 60 /usr/lib/wine/wineserver64 -w 2>/dev/null
: >"$portal_log"
cat >"$work/start.sh" <<'EOF'
src=$1 port=$2 portal_log=$3
shift 3
ip link set lo up || exit 3
python3 "$src/tests/support/silent_portal.py" "$port" "$portal_log" &
for ((i = 0; i < 300; i++)); do grep -q LISTENING "$portal_log" && break; kill -0 $! 2>/dev/null || break; sleep 0.1; done
grep -q LISTENING "$portal_log" || exit 4
exec "$@"
EOF
WINE_RUN_TIMEOUT=400 setsid unshare -n bash "$work/start.sh" "$src" "$port" "$portal_log" \
  bash "$src/tools/wine-run.sh" "$build/tests/velmora_launcher_probe.exe" "Z:${work//\//\\}\\request" \
  >"$log" 2>"$out/stderr.log" &
probe=$!

wait_until 300 'grep -q LISTENING "$portal_log"'
check "the silent portal listens on port $port" 'grep -q LISTENING "$portal_log"'
wait_until 1800 '[ -n "$(sized 1304 832)" ] && [ -n "$(sized 660 440)" ]'
launcher=$(sized 1304 832 | head -1); login=$(sized 660 440 | head -1)
check "the launcher and the login dialog appear" '[ -n "$launcher" ] && [ -n "$login" ]'
[ -n "$launcher" ] && [ -n "$login" ] || { lines; cat "$out/stderr.log"; exit 1; }
wait_until 600 'waiting'
check "the login page asked the portal for the landing page, which does not answer" 'waiting'
eval "$(xdotool getwindowgeometry --shell "$launcher")"
lx=$X; ly=$Y

# The picture where no button or page lies over it.
convert "$src/res/png/153.png" -crop 300x60+140+740 +repage -background black -alpha remove "$work/panel.png"
wait_until 100 'snap; looks_like 300x60+$((lx + 140))+$((ly + 740)) $work/panel.png'
cp "$shot" "$out/launcher.png"
check "the launcher shows its picture while the page waits" 'looks_like 300x60+$((lx + 140))+$((ly + 740)) $work/panel.png'

# The official-site button (2001 at (477, 160)) takes its hover look and gives it back.
read -r bw bh < <(identify -format '%w %h' "$src/res/png/134.png")
area="${bw}x${bh}+$((lx + 477))+$((ly + 160))"
for state in normal:133 hover:134; do
  convert "$src/res/png/153.png" -crop "${bw}x${bh}+477+160" +repage "$src/res/png/${state#*:}.png" -composite \
    -background black -alpha remove "$work/${state%%:*}.png"
done
xdotool mousemove $((lx + 477 + bw / 2)) $((ly + 160 + bh / 2))
wait_until 100 'snap; looks_like $area $work/hover.png'
check "the button takes its hover look while the page waits" 'looks_like $area $work/hover.png'
xdotool mousemove $((lx + 700)) $((ly + 780))
wait_until 100 'snap; looks_like $area $work/normal.png'
check "and gives it back when the pointer leaves" 'looks_like $area $work/normal.png'
check "the program answers the window system" 'python3 "$src/tests/support/xping.py" "$launcher" 10 20'
check "the portal still has not answered" 'waiting'

# Exit (2006) asks; Yes ends the program, which lets go of the waiting connection.
xdotool mousemove $((lx + 1089)) $((ly + 129)) click 1
box=
wait_until 300 'box=$(xdotool search --onlyvisible --name "^登录器$" 2>/dev/null | head -1); [ -n "$box" ]'
check "the exit question appears" '[ -n "$box" ]'
if [ -n "$box" ]; then
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key alt+y
fi
wait_until 300 'logged "^END"'
check "Yes ends the program's run while the page still waits" 'logged "^END"'
wait_until 300 '! kill -0 $probe 2>/dev/null'
check "the program ends" '! kill -0 $probe 2>/dev/null'
n=$(landing)
wait_until 100 '[ -n "$n" ] && grep -qx "CLOSED $n" "$portal_log"'
check "the waiting connection is let go" '[ -n "$n" ] && grep -qx "CLOSED $n" "$portal_log"'
[ $fail = 0 ] || { echo "--- program"; lines; echo "--- portal"; cat "$portal_log"; }
finish
