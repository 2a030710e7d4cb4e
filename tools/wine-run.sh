#!/usr/bin/env bash
# Runs a Windows program of the win64 build under Wine: 64-bit Wine only, no desktop
# integration, a prefix of its own. The test command sets WINEPREFIX once for the whole run;
# run alone, this makes a throwaway prefix.
set -u
export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=;winemenubuilder.exe=d"}
own=""
if [ -z "${WINEPREFIX:-}" ]; then
  own=$(mktemp -d /tmp/velmora-wine.XXXXXX)
  export WINEPREFIX=$own/prefix HOME=$own/home
  mkdir -p "$HOME"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  bash "$(dirname "$0")/wine-boot.sh"
fi
# The program runs as a child that this script waits for, so that whoever started this script
# can end the program by this script's pid alone.
exec 3<&0
timeout "${WINE_RUN_TIMEOUT:-300}" /usr/lib/wine/wine64 "$@" <&3 &
child=$!
trap 'kill "$child" 2>/dev/null' TERM INT HUP
wait "$child"
rc=$?
# A signal ends the wait early; the program's own end is what counts.
while kill -0 "$child" 2>/dev/null; do
  wait "$child"
  rc=$?
done
if [ -n "$own" ]; then
  timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null
  rm -rf "$own"
fi
exit $rc
