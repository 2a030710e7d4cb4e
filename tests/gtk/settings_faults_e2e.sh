#!/usr/bin/env bash
# The settings folder held by a process that never lets go of its lock, prepared by another user
# (its owner, or its modes, with a link planted where an unreadable file's copy goes), and the
# install folder prepared the same way; then the settings folder read-only, then full: the real
# program still starts to its launcher and ends through its exit question, and what the folders
# held before is still there, byte for byte, with nothing written through the link. Read-only and
# full need mounts (a read-only bind mount and a tiny tmpfs, since root writes through file
# modes); without the right to mount those parts are skipped, and the test says so.
set -u
build=$1
# shellcheck source=../support/checks.sh
source "$2/tests/support/checks.sh"
home=$(mktemp -d /tmp/velmora-faults.XXXXXX)
pids=(); mounts=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[$i]}" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
mkdir -p "$home/Desktop"
# The launcher's installation runs on after the launcher shows, and the program's end waits for
# it: the program is ended as a player ends it, through its exit question, so that every write
# it makes has been tried when the folder is looked at.
run_once() {  # starts the program, waits for its launcher, ends it; true when both worked
  "$build/velmora" >/dev/null 2>&1 & local pid=$!; pids+=($pid)
  local win box= x y
  win=$(wait_sized $pid 1304 832 100)  # the launcher: the window of its picture's size
  if [ -n "$win" ]; then
    read -r x y < <(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')
    xdotool mousemove $((x + 1089)) $((y + 129)) click 1  # exit (2006 at 1080, 120)
    wait_until 100 'box=$(named_window $pid 登录器)'
    [ -n "$box" ] && focus_on "$box" && xdotool key Return
    wait_until 150 'ended $pid'
  fi
  kill $pid 2>/dev/null; wait $pid 2>/dev/null; local rc=$?
  [ -n "$win" ] && [ -n "$box" ] && [ $rc = 0 ]
}
folder=$XDG_CONFIG_HOME/velmora
tree() { (cd "$1" && find . -printf '%p %u %m %l\n' -type f -exec sha256sum {} + | sort); }

# A copy of the program stopped while it changes the settings holds their lock for as long as
# it stays stopped: this start's installation waits for it a second, not for ever, and the exit,
# which waits for the installation, comes. Nothing is written without the lock.
mkdir -p "$folder"
flock --no-fork "$folder/settings.lock" sleep 600 & holder=$!; pids+=($holder)
wait_until 50 '! flock -n "$folder/settings.lock" true'
check "a held lock: the program still starts to its launcher and ends through its exit question" 'run_once'
check "a held lock: nothing was written without it" '[ ! -e "$folder/settings" ]'
kill "$holder"; wait "$holder" 2>/dev/null

# Folders another user prepared: not the user's own, so none is used. The settings folder holds
# a file that cannot be read and a link where its copy would go; the install folder holds a
# program of the other user's under the program's name; the web data folders, where WebKit keeps
# the pages' storage and caches, are empty.
install=$XDG_DATA_HOME/TovraGame
web=("$XDG_DATA_HOME/velmora" "$XDG_CACHE_HOME/velmora")
outside=$home/outside
for prepared in "owned by another user" "writable by anyone"; do
  rm -rf "$folder" "$install" "$outside" "$home/Desktop"/* "$XDG_DATA_HOME/applications" "${web[@]}"
  mkdir -p "$folder" "$install" "$outside" "${web[@]}"
  echo "garbage" > "$folder/settings"
  ln -s "$outside/written-through-the-link" "$folder/settings.unreadable"
  printf '#!/bin/sh\necho the other user ran\n' > "$install/velmora"; chmod 755 "$install/velmora"
  for f in "$folder" "$install" "${web[@]}"; do
    if [ "$prepared" = "owned by another user" ]; then chown -R 12345:12345 "$f"; else chmod 777 "$f"; fi
  done
  before_settings=$(tree "$folder"); before_install=$(tree "$install")
  check "$prepared: the program still starts to its launcher and ends through its exit question" 'run_once'
  check "$prepared: nothing in the settings folder changed, nothing written through the link" \
    '[ "$(tree "$folder")" = "$before_settings" ] && [ -z "$(ls -A "$outside")" ]'
  check "$prepared: nothing in the install folder changed, and no shortcut runs its program" \
    '[ "$(tree "$install")" = "$before_install" ] && [ -z "$(ls -A "$home/Desktop")" ] && ! grep -rqs velmora "$XDG_DATA_HOME/applications"'
  check "$prepared: nothing written into the web data folders" '[ -z "$(find "${web[@]}" -mindepth 1)" ]'
done
rm -rf "$folder" "$install" "$outside" "${web[@]}"

mkdir -p "$folder"
check "a first start makes the launcher and ends through its exit question" 'run_once'
# Something of the player's in the folder, besides what the program wrote.
echo "kept" > "$folder/player-note"
snapshot() { (cd "$folder" && find . -type f -exec sha256sum {} + | sort); }
before=$(snapshot)

if ! mount --bind "$folder" "$folder" 2>/dev/null; then
  skip "read-only and full settings folder (no right to mount here)"
  finish
fi
mounts+=("$folder")
mount -o remount,bind,ro "$folder"
check "the folder is read-only" '! touch "$folder/probe" 2>/dev/null'
check "read-only: the program still starts to its launcher and ends through its exit question" 'run_once'
check "read-only: nothing in the folder lost or changed" '[ "$(snapshot)" = "$before" ]'
umount "$folder"; mounts=()

# Full: a tiny file system holding the same files, filled up to the last block.
saved=$home/saved; cp -a "$folder" "$saved"
mount -t tmpfs -o size=128k tmpfs "$folder" && mounts+=("$folder")
cp -a "$saved/." "$folder/"
dd if=/dev/zero of="$folder/.filler" bs=4k 2>/dev/null
check "the folder is full" '! (echo x > "$folder/probe") 2>/dev/null'
rm -f "$folder/probe"
before_full=$( (cd "$folder" && find . -type f ! -name .filler -exec sha256sum {} + | sort) )
check "full: the program still starts to its launcher and ends through its exit question" 'run_once'
after_full=$( (cd "$folder" && find . -type f ! -name .filler -exec sha256sum {} + | sort) )
[ "$after_full" = "$before_full" ] || diff <(echo "$before_full") <(echo "$after_full")
[ "$before_full" = "$before" ] || diff <(echo "$before") <(echo "$before_full")
check "full: nothing in the folder lost or changed" \
  '[ "$( (cd "$folder" && find . -type f ! -name .filler -exec sha256sum {} + | sort) )" = "$before_full" ] && [ "$before_full" = "$before" ]'
finish
