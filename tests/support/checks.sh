# The checks' common words for the desktop scripts (sourced): a named check that counts towards
# the script's result, and waiting for a positive sign.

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
# second try fails instead.
retried() {
  echo "retry: $1"
  if [ -n "${VELMORA_RETRIES:-}" ]; then echo "$(basename "$0"): $1" >>"$VELMORA_RETRIES"; fi
}
# The script's end: 1 when a check failed, 77 when a part was skipped, else 0.
finish() {
  [ "$fail" -ne 0 ] && exit 1
  [ "$skipped" -ne 0 ] && exit 77
  exit 0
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

# Gives window $1 the keyboard focus as a player's click on it would (activation through the window
# manager where one runs, the X focus where none does) and waits until it has it. Fails, with
# what went wrong, when it cannot: keys typed then would go elsewhere, and a check that they
# changed nothing would prove nothing.
focus_on() {
  local how=windowfocus err wm
  # A running manager names its own check window in it; the root's property alone may be left
  # over from one that ran before on this X server.
  wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
  [ -n "$wm" ] && xprop -id "$wm" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $wm" && how=windowactivate
  err=$(timeout 5 xdotool "$how" --sync "$1" 2>&1 >/dev/null) || { echo "  $how $1: ${err:-timed out}"; return 1; }
  local i
  for i in $(seq 50); do  # about 5 s; a script may have a wait of its own under the shared name
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ] && return 0
    sleep 0.1
  done
  echo "  the focus is on $(xdotool getwindowfocus 2>/dev/null), not on $1"
  return 1
}

# The first shown window of process $1 whose caption is exactly $2, or nothing. A search made
# while windows come and go can miss one that is there: wait for it with wait_until and keep the
# id the successful search gave.
named_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$2" ] && { echo "$w"; return 0; }
  done
  return 1
}

# Whether window $1 is shown, asked of that window alone (a window that is gone is not shown).
shown() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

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
