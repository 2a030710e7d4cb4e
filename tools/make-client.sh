#!/usr/bin/env bash
# Makes a publisher's programs from its brand folder on a fresh Debian 12 machine (as root):
#   bash tools/make-client.sh brands/NAME
# checks the brand (every problem one line naming its file and key), builds its Windows release
# program (32-bit), its Linux program and its Debian package, and puts them into dist/<id>/.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: bash tools/make-client.sh BRAND_FOLDER" >&2; exit 2; }
brand=$(cd "$1" 2>/dev/null && pwd) || { echo "no brand folder $1" >&2; exit 2; }
cd "$root"

bash tools/install-deps.sh >/dev/null || { echo "installing the build dependencies failed" >&2; exit 1; }
python3 tools/brand/brand.py check "$brand" || { echo "the brand folder $brand has the problems above" >&2; exit 1; }
id=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["id"])' "$brand/brand.json")
program=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["windows_program"])' "$brand/brand.json")
out=$root/dist/$id
work=$root/build/client/$id

build() {  # FOLDER LOG [CMAKE ARGUMENTS...]
  local folder=$1 log=$2; shift 2
  if ! { cmake -S "$root" -B "$folder" -G Ninja -DBRAND="$brand" -DVELMORA_TESTS=OFF "$@" &&
         cmake --build "$folder"; } >"$log" 2>&1; then
    tail -30 "$log"; echo "building $folder failed (log: $log)" >&2; return 1
  fi
}
mkdir -p "$work" "$out"
build "$work/win32" "$work/win32.log" -DCMAKE_BUILD_TYPE=Release --toolchain "$root/cmake/mingw-i686.cmake" || exit 1
build "$work/linux" "$work/linux.log" -DCMAKE_BUILD_TYPE=Release || exit 1
cp "$work/win32/$program" "$out/$program"
strip -o "$out/$id" "$work/linux/$id"
deb=$(bash tools/package/make-deb.sh "$brand" "$out" "$work") || { echo "making the Debian package failed" >&2; exit 1; }
echo "made from $brand:"
for f in "$out/$program" "$out/$id" "$deb"; do
  printf '  %s  %s bytes  %s\n' "$f" "$(stat -c %s "$f")" "$(file -b "$f" | cut -d, -f1-2)"
done
