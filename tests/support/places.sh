# Where the program puts its buttons and which pictures they show, as the build wrote them from
# the buttons' table (res/buttons.json) into $build/generated/places.sh, the same rows the program
# lays itself out from. The script fails at once when the build has written none.
#   launcher buttons, by command id 2001-2006:
#     launcher_x[ID] launcher_y[ID]     its place in the launcher's client area
#     launcher_normal[ID] launcher_hover[ID] launcher_pressed[ID]   its pictures (res/png)
#     launcher_w[ID] launcher_h[ID]     its size: its pictures'
#   game window toolbar, 3001-3009:
#     toolbar_right[ID]   its left edge's distance from the window's right edge, every button there
#     toolbar_top[ID]     its top
#     toolbar_normal[ID] toolbar_hover[ID]   its pictures (the logo's too, 65535)
#   picture_size N        "W H" of picture N in res/png
#   toolbar_point ID WIDTH               "X Y" of button ID's middle in the client area of a game
#                                        window WIDTH pixels wide
#   toolbar_laid_out X Y WIDTH           whether the toolbar of the game window whose client area
#                                        is WIDTH wide at (X, Y) on the screen is laid out for it
places_src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
declare -A launcher_x launcher_y launcher_normal launcher_hover launcher_pressed launcher_w launcher_h
declare -A toolbar_right toolbar_top toolbar_normal toolbar_hover
places_file=${build:-}/generated/places.sh
[ -n "${build:-}" ] && [ -f "$places_file" ] ||
  { echo "FAILED: tests/support/places.sh found no places the build wrote ($places_file)"; exit 1; }
source "$places_file"
for places_id in 2001 2002 2003 2004 2005 2006 3001 3002 3003 3004 3005 3006 3007 3008 3009; do
  [ -n "${launcher_x[$places_id]:-}${toolbar_right[$places_id]:-}" ] ||
    { echo "FAILED: tests/support/places.sh found no button $places_id in $places_file"; exit 1; }
done
# The pictures of the brand the build in $build was made from (every brand's have the same sizes).
places_art() { if [ -f "${build:-}/CMakeCache.txt" ]; then brand_value art; else echo "$places_src/res"; fi; }
picture_size() { identify -format '%w %h' "$(places_art)/png/$1.png"; }
toolbar_point() {
  local w h
  read -r w h <<<"$(picture_size "${toolbar_normal[$1]}")"
  echo $(($2 - toolbar_right[$1] + w / 2)) $((toolbar_top[$1] + h / 2))
}
# The exit button's picture shows at its place from the right edge. A new size's layout can come
# after the window manager's geometry, and a click before it would land on another button. Takes
# a snapshot into $work.
toolbar_laid_out() {
  [ -n "${3:-}" ] || return 1
  local pw ph
  read -r pw ph <<<"$(picture_size "${toolbar_normal[3006]}")"
  import -window root "$work/toolbar.png"
  convert "$work/toolbar.png" -crop "${pw}x${ph}+$(($1 + $3 - toolbar_right[3006]))+$(($2 + toolbar_top[3006]))" +repage \
    "$work/exit_button.png"
  convert -size "${pw}x${ph}" xc:black "$(places_art)/png/${toolbar_normal[3006]}.png" -composite "$work/exit_want.png"
  [ "$(compare -metric AE -fuzz 8% "$work/exit_button.png" "$work/exit_want.png" null: 2>&1 | cut -d' ' -f1)" -le 24 ]
}
