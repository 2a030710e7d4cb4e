#!/usr/bin/env bash
# Boots the Wine prefix named by WINEPREFIX for the tests: 64-bit, no Mono or Gecko downloads, no
# desktop integration, and no crash dialog. Wine lacks some system functions the program starts
# in other processes (the cache clean-up's control panel entry, for one); a crash of such a helper
# would otherwise put Wine's own dialog over the program's windows and take the keyboard from them.
set -u
export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64 WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" timeout 300 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
timeout 120 /usr/lib/wine/wineserver64 -w
grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg"
