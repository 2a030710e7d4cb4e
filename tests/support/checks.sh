# The checks' common words for the desktop scripts (sourced): a named check that counts towards
# the script's result, and waiting for a positive sign.

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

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
