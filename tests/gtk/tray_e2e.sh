#!/usr/bin/env bash
# The tray icon and the global hotkey on a player's desktop: openbox, a tint2 panel whose system
# tray hosts the icon, xcompmgr. The backend's own tests of both run there (they need the tray;
# the hotkeys must also work under a window manager that has key bindings of its own).
set -u
build=$1
source=$2
. "$source/tests/support/desktop.sh"
trap 'stop_desktop' EXIT
start_desktop || exit 1
VELMORA_TEST_DESKTOP=1 "$build/tests/velmora_gtk_tests" --gtest_filter='TrayIcon*:HotkeyTest.*'
