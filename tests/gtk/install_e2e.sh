#!/usr/bin/env bash
# Installation and the uninstall mode of the real Linux program in a temporary home: the probe
# installs (as a normal start of the program does too), the real program started from the program copy
# with /uninst removes everything, shows its message, and its file disappears only after it ends.
set -u
build=$1
src=$2
shots=$build/screenshots; mkdir -p "$shots"
home=$(mktemp -d /tmp/velmora-install.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill $p 2>/dev/null; done; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
mkdir -p "$home/Desktop" "$home/dl"
source "$src/tests/support/checks.sh"
settings=$XDG_CONFIG_HOME/velmora/settings
has_key() { grep -qixF "key $1" "$settings" 2>/dev/null; }
wait_gone() { local file=$1; wait_until 34 '[ ! -e "$file" ]'; }

name="Tovra & Co's game.x86"
stem="Tovra & Co's game"
probe=$home/dl/$name
cp "$build/tests/velmora_install_probe" "$probe"
copy=$XDG_DATA_HOME/TovraGame/$name
desktop_link=$home/Desktop/$stem.desktop
# The menu's entries lie in its folder itself, the program's named after the app id; an earlier
# version kept them in a folder named after the stem.
menu=$XDG_DATA_HOME/applications
app_id=com.zentrova.velmora
menu_link=$menu/$app_id.desktop
uninstall_link=$menu/卸载$stem.desktop
earlier=$menu/$stem
uninstall_key='SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\TovraGame'

# First run.
check "first run reports success" '[ "$("$probe" install 0)" = "installed 1" ]'
check "the program copy is the running program" 'cmp -s "$probe" "$copy" && [ -x "$copy" ]'
check "desktop shortcut" '[ -x "$desktop_link" ] && grep -qxF "Exec=\"$copy\"" "$desktop_link"'
check "menu entries" 'grep -qxF "Exec=\"$copy\"" "$menu_link" && grep -qxF "Exec=\"$copy\" /uninst" "$uninstall_link"'
# What a desktop's services look up: the entry of the app id (GIO as the portal uses it).
app_name() { /usr/bin/python3 -c 'import sys, gi; gi.require_version("Gio", "2.0"); from gi.repository import Gio; a = Gio.DesktopAppInfo.new(sys.argv[1]); print(a.get_name() if a else "")' "$1"; }
check "the desktop knows the program by its app id $app_id, named Velmora" '[ "$(app_name "$app_id.desktop")" = Velmora ]'
check "settings key and uninstall entry" 'has_key "Software\TovraMicroClient" && has_key "$uninstall_key"'
# Every entry follows the Desktop Entry rules, the Exec line quoted for the name's blank, & and '.
for entry in "$desktop_link" "$menu_link" "$uninstall_link"; do
  check "desktop-file-validate passes on ${entry#$home/}" '[ -z "$(desktop-file-validate "$entry" 2>&1)" ] && desktop-file-validate "$entry"'
  check "${entry#$home/}: a game with a comment, the windows' class and the theme's icon" 'grep -qx "Categories=Game;" "$entry" && grep -q "^Comment=." "$entry" && grep -qx "StartupWMClass=Velmora" "$entry" && grep -qx "Icon=velmora" "$entry"'
done
check "the icon is in the user's hicolor theme, 48 and 256 pixels" '[ "$(identify -format "%wx%h" "$XDG_DATA_HOME/icons/hicolor/48x48/apps/velmora.png")" = 48x48 ] && [ "$(identify -format "%wx%h" "$XDG_DATA_HOME/icons/hicolor/256x256/apps/velmora.png")" = 256x256 ]'

# Second run: a deleted desktop shortcut comes back, a deleted menu entry does not, and a copy
# that is not the running program is replaced by it before any shortcut names it again.
rm "$desktop_link" "$menu_link"
echo "older copy" > "$copy"
check "second run reports success" '[ "$("$probe" install 1)" = "installed 1" ]'
check "desktop shortcut made again" '[ -f "$desktop_link" ]'
check "menu entry not made again" '[ ! -e "$menu_link" ] && [ -f "$uninstall_link" ]'
check "an older copy is replaced by the running program" 'cmp -s "$probe" "$copy" && [ -x "$copy" ]'

# Uninstall from the copy: the copy is now the real program, started as its uninstall shortcut does.
uninstall_from_copy() {
  cp "$build/velmora" "$copy"
  "$copy" /uninst & local pid=$!; pids+=($pid)
  local win
  # Asked again until it answers: the program makes and drops windows while it starts, and a search
  # that meets one as it goes fails as a whole.
  win=
  wait_until 67 'win=$(windows_of_pid $pid | head -1); [ -n "$win" ]'
  check "the message box appears ($1)" '[ -n "$win" ]'
  check "its caption" '[ "$(xdotool getwindowname "$win" 2>/dev/null)" = "卸载程序" ]'
  # The program answers with its box up: it runs, and has handled what came before.
  check "the program answers with its message up ($1)" 'python3 "$src/tests/support/xping.py" "$win" 1 10'
  import -window root "$shots/install-uninstall-$1.png"
  check "the program file stays while the program runs ($1)" 'kill -0 $pid 2>/dev/null && [ -f "$copy" ]'
  check "the message has the focus ($1)" 'focus_on $win'
  xdotool key Return
  wait_until 34 '! kill -0 $pid 2>/dev/null'
  check "OK ends the program ($1)" '! kill -0 $pid 2>/dev/null'
  wait "$pid" 2>/dev/null
  check "the program file is gone after the program ended ($1)" 'wait_gone "$copy"'
}
uninstall_from_copy all
check "shortcuts and menu entries removed" '[ ! -e "$desktop_link" ] && [ ! -e "$menu_link" ] && [ ! -e "$uninstall_link" ] && [ -d "$menu" ]'
check "settings key and uninstall entry removed" '! has_key "Software\TovraMicroClient" && ! has_key "$uninstall_key"'
check "the install folder stays" '[ -d "$XDG_DATA_HOME/TovraGame" ]'

# An earlier version's menu folder loses its entries; a file of the user's keeps the folder.
check "installs again as a first run" '[ "$("$probe" install 0)" = "installed 1" ] && [ -f "$menu_link" ] && [ -f "$uninstall_link" ]'
mkdir -p "$earlier"
cp "$menu_link" "$earlier/$stem.desktop"; cp "$uninstall_link" "$earlier/卸载$stem.desktop"
echo notes > "$earlier/notes.txt"
uninstall_from_copy earlier-folder
check "the earlier menu folder stays with the user's file only" '[ "$(ls -A "$earlier")" = "notes.txt" ] && [ ! -e "$menu_link" ]'

# The deletion command takes any file name as data.
mkdir -p "$home/w"
odd="$home/w/a b \$(touch pwned) * \"q\" 'x' ;& %s \\"
touch "$odd" "$home/w/a" "$home/w/b"
(cd "$home/w" && exec "$probe" delete "$odd" "$home/go" > "$home/probe.out") & pid=$!; pids+=($pid)
wait_started() { wait_until 34 '[ "$(cat "$home/probe.out")" = started ]'; }
check "odd name: the deletion is started" 'wait_started'
check "odd name: kept while the program runs" 'kill -0 $pid 2>/dev/null && [ -f "$odd" ]'
touch "$home/go"
wait "$pid"
check "odd name: deleted after it ended" 'wait_gone "$odd"'
check "odd name: nothing else touched, nothing run" '[ -f "$home/w/a" ] && [ -f "$home/w/b" ] && [ ! -e "$home/w/pwned" ] && [ "$(ls -A "$home/w" | wc -l)" = 2 ]'
finish
