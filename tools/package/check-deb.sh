#!/usr/bin/env bash
# The Debian package of a brand, for real (as root, on the test command's X server):
#   bash tools/package/check-deb.sh PACKAGE.deb PACKAGE_BUILD_FOLDER
# lintian and appstreamcli judge it; it is installed into this system with dpkg -i; /usr/bin/<id>
# starts as a player starts it on the player's desktop (the launcher shows, the landing page
# loads, nothing is installed into the player's home); /uninst removes the player's data and says
# so; dpkg -r leaves no file of the package behind. The package is removed at the end whatever
# failed. Ends with 0, 1 (a check failed) or 77 (not root: nothing checked).
set -u
deb=$(realpath "$1")
build=$(realpath "$2")  # the package's build, whose cache names its brand and portal
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/support/desktop.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/support/program_windows.sh"
if [ "$(id -u)" != 0 ]; then skip "installing a package needs root"; finish; fi
id=$(brand_value id) app_id=$(brand_value app_id)
program_check_home package
shots=$work/shots; mkdir -p "$shots"

check "lintian reports no error and no warning" 'lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1 | grep -v "root privileges" >"$work/lintian.txt"; [ "${PIPESTATUS[0]}" = 0 ]'
cat "$work/lintian.txt"
dpkg-deb -x "$deb" "$work/unpacked"
check "appstreamcli accepts its metadata" 'appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.txt" 2>&1'
check "its desktop entry is valid" 'desktop-file-validate "$work/unpacked/usr/share/applications/$app_id.desktop"'
check "its section is games" '[ "$(dpkg-deb -f "$deb" Section)" = games ]'

# A package of the same name left by an earlier run goes first; this one goes at the end.
dpkg -r "$id" >/dev/null 2>&1
removed=
remove_package() { [ -n "$removed" ] || dpkg -r "$id" >"$work/dpkg-r.log" 2>&1; removed=1; }
trap 'remove_package; program_check_cleanup' EXIT
check "dpkg -i installs it into the system" 'dpkg -i "$deb" >"$work/dpkg-i.log" 2>&1'
dpkg -L "$id" >"$work/files" 2>/dev/null
check "the program is /usr/bin/$id" '[ -x "/usr/bin/$id" ] && grep -qx "/usr/bin/$id" "$work/files"'

start_desktop || exit 1
start_demo_portal || exit 1
read -r _ _ aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
shot=$work/shot.png
"/usr/bin/$id" >"$work/program.log" 2>&1 &
pid=$!; pids+=($pid)
launcher= login=
wait_until 200 'launcher=$(sized $pid 1304 832); login=$(sized $pid 660 440); [ -n "$launcher" ] && [ -n "$login" ]'
check "the launcher and the login dialog appear" '[ -n "$launcher" ] && [ -n "$login" ]'
lx=$(((aw - 1304) / 2)) ly=$(((ah - 832) / 2))
check "the landing page loads in the login dialog" 'wait_until 200 "snap; gold $((lx + 967)) $((ly + 508))"'
cp "$shot" "$shots/launcher.png"
landing=$(brand_value portal.landing)
check "it asked the portal for the landing page" 'grep -qF "GET ${landing%%\?*}" "$portal_log"'
check "the first-run flag is set" 'wait_until 50 "grep -q Installed \"$XDG_CONFIG_HOME/$id/settings\""'
check "nothing is installed into the player's home: no menu entry" '[ -z "$(ls -A "$XDG_DATA_HOME/applications" 2>/dev/null)" ]'
check "no desktop shortcut" '[ -z "$(ls -A "$home/Desktop" 2>/dev/null)" ]'
check "no program copy" '[ ! -e "$XDG_DATA_HOME/$(brand_value install_folder)" ]'
check "no icon in the player's theme" '[ ! -e "$XDG_DATA_HOME/icons" ]'

# The player quits at the launcher's own exit, answering its question with Enter.
xdotool mousemove $((lx + 1089)) $((ly + 129)) click 1
question=$(wait_named $pid "$(brand_value texts.launcher_exit_caption)" 100)
check "the launcher's exit asks its question" '[ -n "$question" ]'
check "Enter answers it" 'focus_on "$question" && xdotool key Return'
check "the program ends" 'wait_until 100 "ended $pid"'

"/usr/bin/$id" /uninst >"$work/uninst.log" 2>&1 &
pid=$!; pids+=($pid)
box=$(wait_named $pid "$(brand_value texts.uninstall_caption)" 200)
check "/uninst shows its one message" '[ -n "$box" ]'
snap; cp "$shot" "$shots/uninstall.png"
check "the player's settings are gone" 'wait_until 50 "[ ! -e \"$XDG_CONFIG_HOME/$id/settings\" ]"'
check "and the web data" '[ ! -e "$XDG_DATA_HOME/$id" ] && [ ! -e "$home/.cache/$id" ]'
check "the program itself stays for the package manager" '[ -x "/usr/bin/$id" ]'
check "Enter closes the message and ends the program" 'focus_on "$box" && xdotool key Return && wait_until 100 "ended $pid"'
wait "$pid"; code=$?
check "with exit code 0" '[ "$code" = 0 ]'

remove_package
check "dpkg -r removes it" '! dpkg -s "$id" >/dev/null 2>&1'
left=$(while read -r f; do [ -f "$f" ] || [ -L "$f" ] && echo "$f"; done <"$work/files")
check "no file of the package is left" '[ -z "$left" ]'
[ -z "$left" ] || echo "$left"
check "nor its own folders" '[ ! -e "/usr/share/doc/$id" ]'
finish
