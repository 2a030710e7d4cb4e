# The checks' common words for every desktop script (sourced): a named check that counts towards
# the script's result, the one wait for a positive sign (its unit: tenths of a second, three times
# over), the program's log lines, and windows found by the program's pid.
[ -n "${velmora_checks:-}" ] && return 0
velmora_checks=1

# xdotool's "mousemove --sync X Y" waits for the pointer to move and gives up only after 15 s
# when it is already at X Y: a click at the place of the last one (a double-click, a second press)
# would wait that long for nothing. There the move is made without the wait; every other use of
# xdotool is its own.
xdotool() {
  if [ "${1:-}" = mousemove ] && [ "${2:-}" = --sync ] && [[ "${3:-}" =~ ^[0-9]+$ && "${4:-}" =~ ^[0-9]+$ ]] &&
    [ "$(command xdotool getmouselocation 2>/dev/null | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p')" = "$3 $4" ]; then
    shift 2
    set -- mousemove "$@"
  fi
  command xdotool "$@"
}

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

# A part of the script that cannot run on this machine. It is said, and the script ends as
# skipped (77, which the test command counts as such) unless a check failed: what did not run
# never counts as passed.
skipped=0
skip() { echo "skip: $1"; skipped=1; }
# A second try of an input, allowed only under Wine and only where the comment at the call names
# Wine's own fault. Each one is said, and counted in the test command's summary (one line a retry
# in the file $VELMORA_RETRIES, when the test command names one). On GTK a check that needs a
# second try fails instead. Said on the error output: a retry inside a word whose output is
# taken, a window's id, would otherwise become part of it.
retried() {
  echo "retry: $1" >&2
  if [ -n "${VELMORA_RETRIES:-}" ]; then echo "$(basename "$0"): $1" >>"$VELMORA_RETRIES"; fi
}
# The script's end: 1 when a check failed, 77 when a part was skipped, else 0.
finish() {
  [ "$fail" -ne 0 ] && exit 1
  [ "$skipped" -ne 0 ] && exit 77
  exit 0
}

# A value of the brand the build in $build was made from (a dotted key of its brand.json:
# texts.hotkey_caption, portal.top_up, id): the names and texts a check looks for are that brand's.
brand_value() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/../../tools/brand/brand.py" get \
    "$(sed -n 's/^BRAND:PATH=//p' "$build/CMakeCache.txt")" "$1"
}

# Runs a check until it holds, for at most three times $1 tenths of a second: a machine busy with
# other work can take seconds for one screenshot, and a check that holds returns at once.
wait_until() {
  local end=$((SECONDS + ($1 * 3 + 9) / 10)); shift
  while :; do
    eval "$1" && return 0
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}

# Waits up to $2 (wait_until's unit; 34 when not given) for a line of $log matching $1.
wait_for() { local pattern=$1; wait_until "${2:-34}" 'logged "$pattern"'; }

# Whether process $1 has ended (it may wait, a zombie, for its parent to take its status).
ended() {
  local state
  state=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)
  [ -z "$state" ] || [ "$state" = Z ]
}

# A press near the place of the press before, within the desktop's double-click time (400 ms, the
# default of GTK and of Windows), is the second press of a double-click, which a button takes for
# no click at all; a player's two clicks on one button are further apart than that, however fast
# the program answered the first. Clicks button 1 at ($1, $2) once the double-click time since
# the last click near there has run out.
last_click_x=-100 last_click_y=-100 last_click_ms=0
click_at() {
  local now dx=$(($1 - last_click_x)) dy=$(($2 - last_click_y))
  now=$(date +%s%3N)
  if [ ${dx#-} -le 5 ] && [ ${dy#-} -le 5 ] && [ $((now - last_click_ms)) -lt 500 ]; then
    sleep "$(printf '0.%03d' $((500 - (now - last_click_ms))))"
  fi
  xdotool mousemove "$1" "$2" click 1
  last_click_x=$1 last_click_y=$2 last_click_ms=$(date +%s%3N)
}

# Gives window $1 the keyboard focus as a player's click on it would (activation through the window
# manager where one runs, the X focus where none does or for a panel) and waits until it has it. Fails, with
# what went wrong, when it cannot: keys typed then would go elsewhere, and a check that they
# changed nothing would prove nothing.
focus_on() {
  local how=windowfocus err wm
  # A running manager names its own check window in it; the root's property alone may be left
  # over from one that ran before on this X server.
  wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
  # A panel (a dock, which the manager never activates) takes the X focus as a click gives it.
  [ -n "$wm" ] && xprop -id "$wm" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $wm" &&
    ! xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DOCK && how=windowactivate
  err=$(timeout 5 xdotool "$how" --sync "$1" 2>&1 >/dev/null) || { echo "  $how $1: ${err:-timed out}"; return 1; }
  local want=$(($1))
  wait_until 17 '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$want" ]' && return 0
  echo "  the focus is on $(xdotool getwindowfocus 2>/dev/null), not on $1"
  return 1
}

# The shown windows of process $1. A search made while windows come and go can miss one that is
# there: every search below is waited for with wait_until, which keeps the id the successful
# search gave.
windows_of_pid() { timeout 5 xdotool search --onlyvisible --pid "$1" 2>/dev/null; }
# The first shown window of process $1 whose caption is exactly $2, or nothing.
named_window() {
  local w
  for w in $(windows_of_pid "$1"); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$2" ] && { echo "$w"; return 0; }
  done
  return 1
}
# The first shown window of process $1 titled exactly $2, waited for up to $3 (wait_until's
# unit): its id on stdout, or nothing and false when none came.
wait_named() {
  local of=$1 title=$2 found=
  wait_until "$3" 'found=$(named_window "$of" "$title")' && echo "$found"
}
# Whether the search for process $1's windows, shown or not, finished and found none (a search
# that timed out has found nothing, yet proves nothing).
no_windows_of_pid() { timeout 5 xdotool search --pid "$1" >/dev/null 2>&1; [ $? = 1 ]; }
geometry() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | tr '\n' ' '; }
# Whether window $1 is at ($2, $3) and $4 x $5.
at() { local g; g=$(geometry "$1"); [[ "$g" == *"X=$2 Y=$3 WIDTH=$4 HEIGHT=$5 "* ]]; }
# Whether program $1 shows window $2.
# Window $2 is on the screen and belongs to process $1. Asked of the window itself: a search of
# every window of the process misses them all when another window (a tooltip) goes during it.
visible() { shown "$2" && [ "$(xprop -id "$2" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')" = "$1" ]; }
# The shown windows of program $1 that are $2 x $3.
sized() { local w; for w in $(windows_of_pid "$1"); do
  [[ "$(geometry "$w")" == *"WIDTH=$2 HEIGHT=$3 "* ]] && echo "$w"; done; }
# The first shown window of program $1 that is $2 x $3, waited for up to $4 (wait_until's unit):
# its id on stdout, or nothing and false when none came.
wait_sized() {
  local of=$1 w=$2 h=$3 found=
  wait_until "$4" 'found=$(sized "$of" "$w" "$h" | head -1); [ -n "$found" ]' && echo "$found"
}
# "X Y W H" of window $1's client area on the screen, from xwininfo: a window manager's frame is
# not counted (xdotool's geometry counts a reparenting manager's offset twice). Nothing for no
# window: xwininfo given no id waits for a click to choose one.
where() {
  [ -n "${1:-}" ] || return 1
  xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# The states the window manager has given window $1 (_NET_WM_STATE), one word each without the
# prefix: "MAXIMIZED_VERT MAXIMIZED_HORZ", "FULLSCREEN"; nothing for none.
wm_states() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/.*= //p' | sed 's/_NET_WM_STATE_//g; s/,//g'; }

# Whether window $1 is shown, asked of that window alone (a window that is gone is not shown).
shown() { [ -n "${1:-}" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The lines program or probe wrote to $log, the file its standard output goes to (Windows programs
# end their lines with CR LF), and whether or how often one matches $1.
lines() { tr -d '\r' <"$log" 2>/dev/null; }
logged() { lines | grep -aq -- "$1"; }
count() { lines | grep -ac -- "$1"; }
# The last place "X Y W H" a probe logged for its control $1 (PLACE lines).
place() { lines | grep -a "^PLACE $1 " | tail -1 | cut -d' ' -f3-; }

# The processor time in milliseconds that process $1 and every process it started (a web
# engine's own) have spent so far, and the clock in milliseconds to compare it with.
descendants() { local c; for c in $(pgrep -P "$1"); do echo "$c"; descendants "$c"; done; }
cpu_ms() {
  local p t=0 hz
  hz=$(getconf CLK_TCK)
  for p in "$1" $(descendants "$1"); do
    t=$((t + $(sed 's/.*) //' "/proc/$p/stat" 2>/dev/null | awk '{print $12 + $13; exit} END {if (NR == 0) print 0}')))
  done
  echo $((t * 1000 / hz))
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A snapshot of the screen in $shot, and "#RRGGBB" of one of its pixels.
snap() { import -window root "$shot"; }
pixel() { convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1; }
# How many pixels of the snapshot's part "X Y W H" are white or nearly (every channel above 92 %):
# what an empty web view shows before its page paints.
white_pixels() {
  local x y w h
  read -r x y w h <<<"$1"
  convert "$shot" -crop "${w}x$h+$x+$y" +repage -threshold 92% -channel RGB -separate +channel \
    -evaluate-sequence min -format '%[fx:int(w*h*mean+0.5)]' info:
}

# How many pixels of the snapshot's part "X Y W H" are not colour $2 ("#RRGGBB", give or take
# smoothing and colour depth): 0 when the part shows that colour alone.
pixels_not() {
  local x y w h
  read -r x y w h <<<"$1"
  convert "$shot" -crop "${w}x$h+$x+$y" +repage png:- | compare -metric AE -fuzz 4% - -size "${w}x$h" "xc:$2" null: 2>&1
}

# Pictures named N, files $shots/N.png, in a window's client coordinates (its client area at wx wy):
#   crop NAME SHOT X Y W H   a part of screenshot SHOT
#   expect NAME GROUND PNG W H [X Y]   picture PNG of res/png over a plain ground, as a window
#                                      should show it
#   differ A B               the pixels that differ by more than smoothing and colour depth take
# The screen point at the middle of "X Y W H" in the window's client area.
centre() { local x y w h; read -r x y w h <<<"$1"; echo $((wx + x + w / 2)) $((wy + y + h / 2)); }
crop() { convert "$shots/$2.png" -crop "$5x$6+$((wx + $3))+$((wy + $4))" +repage "$shots/$1.png"; }
expect() { convert -size "$4x$5" "xc:$2" "$src/res/png/$3.png" -geometry "+${6:-0}+${7:-0}" -composite "$shots/$1.png"; }
differ() { compare -metric AE -fuzz 8% "$shots/$1.png" "$shots/$2.png" null: 2>&1 | cut -d' ' -f1; }

# Registers a recording browser as this home's default for http and https ($XDG_DATA_HOME and
# $XDG_CONFIG_HOME, where a player's browser registers), so the program's addresses go through the
# desktop's own lookup. Each call appends one line to file $1: the address when it came as the one
# argument, else the count and all of them.
recording_browser() {
  local log=$1 script
  script=$(dirname "$log")/recording-browser
  mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
  cat >"$script" <<EOS
#!/bin/sh
if [ \$# = 1 ]; then printf '%s\n' "\$1"; else printf '(%s arguments) %s\n' "\$#" "\$*"; fi >>'$log'
EOS
  chmod +x "$script"
  printf '[Desktop Entry]\nType=Application\nName=Recording browser\nExec=%s %%u\nNoDisplay=true\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n' \
    "$script" >"$XDG_DATA_HOME/applications/velmora-test-browser.desktop"
  printf '[Default Applications]\nx-scheme-handler/http=velmora-test-browser.desktop\nx-scheme-handler/https=velmora-test-browser.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
}

# The same recording for a Windows program under Wine, which hands an http address to
# winebrowser, and winebrowser to xdg-open: an xdg-open of the test's own, first on PATH, appends
# each address to file $1.
recording_xdg_open() {
  local bin
  bin=$(dirname "$1")/bin
  mkdir -p "$bin"
  printf '#!/bin/sh\necho "$*" >> '"'%s'"'\n' "$1" >"$bin/xdg-open"
  chmod +x "$bin/xdg-open"
  export PATH=$bin:$PATH
}

# The pid of the Windows program with file name $2 that runner $1 (tools/wine-run.sh, perhaps
# under setsid) started under Wine: the process of that name below the runner, whose pid Wine
# gives the program's windows. Nothing while it does not run (wait for it with wait_until).
wine_pid() {
  local level=$1 name=${2:0:15} p _
  for _ in 1 2 3 4; do
    level=$(ps -o pid= --ppid "$(echo $level | tr ' ' ,)" 2>/dev/null) || return 1
    for p in $level; do [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$name" ] && { echo "$p"; return 0; }; done
  done
  return 1
}
# Keys $2... on Wine's message box $1 as a player gives them. Wine does not always make a box the
# active window when the X focus moves to it under a window manager, and keys then go nowhere (a
# fault of Wine's: on Windows the box is active as it shows); a click on the box's own background
# first makes it active, as a player's click would. Fails, typing nothing, when the box does not
# get the focus.
wine_box_keys() {
  local box=$1 bx by bw bh; shift
  read -r bx by bw bh <<<"$(where "$box")"
  xdotool mousemove --sync $((bx + 6)) $((by + bh / 2)) click 1
  focus_on "$box" || return 1
  python3 "$src/tests/support/xping.py" "$box" 10 20 >/dev/null
  xdotool key "$@"
}
# A Windows program's notification icon under Wine: an X window of Wine's explorer of about the
# tray's icon size.
tray_icon() {
  local w
  for w in $(xdotool search --onlyvisible --class explorer.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    if [ "${WIDTH:-0}" -ge 16 ] && [ "$WIDTH" -le 40 ] && [ "$HEIGHT" -ge 16 ] && [ "$HEIGHT" -le 40 ]; then
      echo "$w"; return 0
    fi
  done
  return 1
}

# Whether some X client holds the combination $1 (xdotool's words: ctrl+alt+z) grabbed on the root
# window, as a global hotkey is.
key_grabbed() { python3 "$src/tests/support/xkeygrab.py" "$1"; }
