#!/usr/bin/env bash
# Installation and the uninstall mode of the real Windows program under Wine: the probe installs
# under a name with & and a blank (as a normal start of the program does too), the real program started
# from the program copy with /uninst removes everything and shows its message, and its file goes
# only after the program has ended, by a hidden interpreter that calls no ping.bat of the program's
# folder. A program whose name holds %, (, ), ^, ! and & goes the same way.
set -u
build=$1
source_dir=$2
shots=$build/screenshots; mkdir -p "$shots"
source "$source_dir/tests/support/checks.sh"

# The steps share one prefix: the test command's, or one of our own.
own=""
if [ -z "${WINEPREFIX:-}" ]; then
  own=$(mktemp -d /tmp/velmora-install-wine.XXXXXX)
  export WINEPREFIX=$own/prefix HOME=$own/home
  mkdir -p "$HOME"
fi
runners=()
cleanup() {
  for p in "${runners[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$drive/velmora-install"
  [ -n "$own" ] && { timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null; rm -rf "$own"; }
}
trap cleanup EXIT
run() { "$source_dir/tools/wine-run.sh" "$@"; }
run cmd /c exit >/dev/null 2>&1  # boots a new prefix once
# The test command's other tests share its prefix and may have left the program installed; this
# test starts from a user who never installed it.
# The names are the brand's the build was made from.
folder_name=$(brand_value install_folder) program=$(brand_value windows_program)
version4=$(brand_value version | awk -F. '{ printf "%d.%d.%d.%d", $1, $2, $3, $4 }')
prefix=$(brand_value texts.uninstall_prefix) message_caption=$(brand_value texts.uninstall_caption)
run reg delete "HKCU\\$(brand_value settings_key)" /f >/dev/null 2>&1
run reg delete "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$folder_name" /f >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
unix() { WINEDEBUG=-all /usr/lib/wine/wine64 winepath -u "$1" 2>/dev/null; }
wait_gone() { local file=$1; wait_until 100 '[ ! -e "$file" ]'; }

mkdir -p "$drive/velmora-install/dl"
cp "$build/tests/velmora_install_probe.exe" "$drive/velmora-install/dl/a & b.exe"
out=$(run 'C:\velmora-install\dl\a & b.exe' install 0 | tr -d '\r')
echo "$out"
copy_win=$(sed -n 's/^copy=//p' <<<"$out")
copy=$(unix "$copy_win")
desktop_link=$(unix "$(sed -n 's/^desktop=//p' <<<"$out")")
menu=$(unix "$(sed -n 's/^menu=//p' <<<"$out")")
check "first run reports success" 'grep -qx "installed 1" <<<"$out"'
check "program copy under the install folder $folder_name" '[[ "$copy_win" == *"\\$folder_name\\a & b.exe" ]] && cmp -s "$copy" "$drive/velmora-install/dl/a & b.exe"'
check "desktop shortcut a & b.lnk" '[ -f "$desktop_link" ] && [[ "$desktop_link" == *"/a & b.lnk" ]]'
check "menu folder with both shortcuts" '[ -f "$menu/a & b.lnk" ] && [ -f "$menu/${prefix}a & b.lnk" ]'
entry=$(run 'C:\velmora-install\dl\a & b.exe' entry | tr -d '\r')
check "the uninstall entry names the brand's product, publisher and version" \
  '[ "$entry" = "$(printf "DisplayName=%s\nPublisher=%s\nDisplayVersion=%s" "$(brand_value product)" "$(brand_value publisher)" "$(brand_value version)")" ]'
check "keys made" '[ "$(run "C:\velmora-install\dl\a & b.exe" keys | tr -d "\r")" = "settings=1 uninstall=1" ]'

uninstall_run() {  # $1: label, $2: unix path of the program, $3: its Windows path
  local label=$1 file=$2 file_win=$3
  local folder; folder=$(dirname "$file")
  # A ping.bat beside the program, which is also the folder it is started in (as a double-click
  # starts it): the deletion command must call the system's own ping, never this one.
  printf '@echo ran> "%%~dp0ping-ran.txt"\r\n' > "$folder/ping.bat"
  rm -f "$folder/ping-ran.txt"
  # The runner itself, not a subshell around it: ending it by its pid ends the program.
  (cd "$folder" && WINE_RUN_TIMEOUT=120 exec "$source_dir/tools/wine-run.sh" "$file_win" /uninst) & local runner=$!; runners+=($runner)
  # The box is the Windows program's, found by its pid below the runner.
  local win= pid=
  wait_until 100 'pid=$(wine_pid $runner "$(basename "$file")")' && win=$(wait_named "$pid" "$message_caption" 100)
  check "the message box appears ($label)" '[ -n "$win" ]'
  [ -n "$win" ] || return
  # Answers to ten pings in a row: the program has gone round its loop with the box up (painted
  # it) and is still running.
  check "the program answers with its message up ($label)" 'python3 "$source_dir/tests/support/xping.py" "$win" 10 20'
  import -window root "$shots/install-wine-$label.png"
  check "the program file stays while the program runs ($label)" 'kill -0 $runner 2>/dev/null && [ -f "$file" ]'
  # Without a window manager Wine's box takes no keys; its OK button sits centred at the bottom.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 15)) click 1
  check "OK ends the program ($label)" 'wait_until 67 "ended $runner"'
  check "the program file is gone after the program ended ($label)" 'wait_gone "$file"'
  check "the ping.bat beside the program never ran ($label)" '[ ! -e "$folder/ping-ran.txt" ] && [ -f "$folder/ping.bat" ]'
  rm -f "$folder/ping.bat" "$folder/ping-ran.txt"
}

# The uninstall shortcut starts the copy: make the copy the real program.
cp "$build/$program" "$copy"
# Who made it, read back from the file and, under Wine, as Windows reads it from the installed copy.
made_by=$(printf 'CompanyName=%s\nFileDescription=%s\nProductName=%s\nFileVersion=%s\nProductVersion=%s\nOriginalFilename=%s\nLegalCopyright=\302\251 %s' \
  "$(brand_value publisher)" "$(brand_value texts.desktop_comment)" "$(brand_value product)" "$version4" "$version4" \
  "$program" "$(brand_value publisher)")
check "the program's version resource names who made it (read from the file)" \
  '[ "$(python3 "$source_dir/tools/brand/version_info.py" "$copy" | grep -v "^\(FileVersionNumbers\|InternalName\)=" | sort)" = "$(sort <<<"$made_by")" ]'
manifest=$(wrestool -x --type=24 --raw "$copy" | tr -d '\r')
supported=(35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38
           1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)
check "its manifest declares Windows 7, 8, 8.1 and 10/11 as supported" \
  '[ "$(grep -o "<supportedOS Id=\"{[0-9a-f-]*}\"/>" <<<"$manifest" | grep -c -F -f <(printf "%s\n" "${supported[@]}"))" = 4 ]'
check "and Windows reads the same from the installed copy" \
  '[ "$(run "C:\velmora-install\dl\a & b.exe" version "$copy_win" | tr -d "\r")" = "$made_by" ]'
uninstall_run copy "$copy" "$copy_win"
check "shortcuts and menu folder removed" '[ ! -e "$desktop_link" ] && [ ! -e "$menu" ]'
check "keys removed" '[ "$(run "C:\velmora-install\dl\a & b.exe" keys | tr -d "\r")" = "settings=0 uninstall=0" ]'
check "the install folder stays" '[ -d "$(dirname "$copy")" ]'

# A name full of what the interpreter treats specially, with neighbours a misread command would hit.
mkdir -p "$drive/velmora-install/odd"
odd_name='100% (x) ^!& y.exe'
cp "$build/$program" "$drive/velmora-install/odd/$odd_name"
touch "$drive/velmora-install/odd/100" "$drive/velmora-install/odd/y.exe"
uninstall_run odd "$drive/velmora-install/odd/$odd_name" "C:\\velmora-install\\odd\\$odd_name"
check "neighbours untouched" '[ -f "$drive/velmora-install/odd/100" ] && [ -f "$drive/velmora-install/odd/y.exe" ]'
exit $fail
