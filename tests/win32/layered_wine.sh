#!/usr/bin/env bash
# A layered window of the real Win32 backend under Wine on screen: UpdateLayered puts a surface
# with a transparent 20-pixel border around an opaque red middle over a blue window; on a
# screenshot the border shows the blue window below, the middle is red, and nothing of the
# layered window shows beyond its surface.
set -u
build=$1
source_dir=$2
out=$build/screenshots/layered-wine
rm -rf "$out"; mkdir -p "$out"
log=$out/probe.log
done_file=$out/done
source "$source_dir/tests/support/checks.sh"
shot=$out/screen.png  # the snapshot snap takes

done_win="Z:${done_file//\//\\}"
WINE_RUN_TIMEOUT=240 setsid bash "$source_dir/tools/wine-run.sh" "$build/tests/velmora_desktop_probe.exe" layered \
  "$done_win" >"$log" 2>"$out/stderr.log" &
probe=$!
trap 'kill -- -$probe 2>/dev/null' EXIT
wait_until 200 'grep -q "^READY" "$log"'
check "the probe's windows came up" 'grep -q "^READY" "$log"'
check "UpdateLayered succeeds and sizes the window to the surface at its place" \
  'grep -q "^UPDATED 1 150 150 200 150" "$log"'

# The picture is on screen once the red middle shows.
wait_until 34 'snap && [ "$(pixel 250 225)" = "#FF0000" ]'
# The layered window covers (150,150)-(350,300); the blue one (100,100)-(500,400).
check "the middle is the surface's red" '[ "$(pixel 250 225)" = "#FF0000" ]'
check "the middle's edge is red" '[ "$(pixel 170 170)" = "#FF0000" ] && [ "$(pixel 329 279)" = "#FF0000" ]'
for at in "152 152" "250 155" "160 225" "345 225" "250 295" "348 298"; do
  set -- $at
  check "the transparent border at ($1,$2) shows the blue window below" "[ \"\$(pixel $1 $2)\" = \"#0000FF\" ]"
done
check "beyond the surface the blue window shows" '[ "$(pixel 400 350)" = "#0000FF" ]'

touch "$done_file"
wait_until 200 '! kill -0 $probe 2>/dev/null'
check "the probe ends when asked" '! kill -0 $probe 2>/dev/null'
finish
