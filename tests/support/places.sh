# Where the program puts its buttons and which pictures they show, read from the program's own
# source when a desktop script sources this file, so that a change there cannot leave the checks
# behind. The script fails at once when the source no longer reads as expected.
#   launcher buttons (launcher/quorvel_dlg.cpp's table), by command id 2001-2006:
#     launcher_x[ID] launcher_y[ID]     its place in the launcher's client area
#     launcher_normal[ID] launcher_hover[ID] launcher_pressed[ID]   its pictures (res/png)
#     launcher_w[ID] launcher_h[ID]     its size: its normal picture's
#   game window toolbar (game/game_dialog.cpp's table and CGameDialog::LayoutControls), 3001-3009:
#     toolbar_right[ID]   its left edge's distance from the window's right edge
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
places_read=$(python3 - "$places_src" <<'PY'
import re, struct, sys
src = sys.argv[1]
def read(p): return open(f"{src}/{p}", encoding="utf-8").read()
ids = dict(re.findall(r"\b(k[A-Za-z]+) = (\d+)[,;]", read("launcher/quorvel_dlg.h") + read("game/game_dialog.h")))
def size(n):
    with open(f"{src}/res/png/{n}.png", "rb") as f: return struct.unpack(">II", f.read(24)[16:24])
out = []
launcher = re.findall(r"\{(kLauncher\w+), (\d+), (\d+), \{(\d+), \d+, (\d+), (\d+), 0\}\}", read("launcher/quorvel_dlg.cpp"))
for name, x, y, normal, hover, pressed in launcher:
    i = ids[name]; w, h = size(normal)
    out += [f"launcher_x[{i}]={x} launcher_y[{i}]={y} launcher_normal[{i}]={normal} launcher_hover[{i}]={hover}",
            f"launcher_pressed[{i}]={pressed} launcher_w[{i}]={w} launcher_h[{i}]={h}"]
game = read("game/game_dialog.cpp")
toolbar = re.findall(r"\{&CGameDialog::(m_p\w+), (k\w+), [^,]+, \d+, \d+, \d+, \d+, (\d+), (\d+), \d+\}", game)
layout = re.search(r"void CGameDialog::LayoutControls\(.*?\n\}", game, re.S).group(0)
places = {m: (int(r), int(t)) for m, r, t in re.findall(r"PlaceButton\((m_p\w+)\.get\(\), width - (\d+), (\d+)\)", layout)}
# The second row, from the right: "int x = width - X;", the buttons listed in the loop, "x -= STEP;".
start = int(re.search(r"int x = width - (\d+);", layout).group(1))
step = int(re.search(r"x -= (\d+);", layout).group(1))
top = int(re.search(r"PlaceButton\(button, x, (\d+)\)", layout).group(1))
row = re.findall(r"(m_p\w+)\.get\(\)", re.search(r"for \(CImageButton\* button : \{(.*?)\}\)", layout, re.S).group(1))
for n, m in enumerate(row): places[m] = (start + n * step, top)
for member, name, normal, hover in toolbar:
    i = ids[name]
    out.append(f"toolbar_normal[{i}]={normal} toolbar_hover[{i}]={hover}")
    if member in places:  # the logo keeps the place it was made at
        out.append(f"toolbar_right[{i}]={places[member][0]} toolbar_top[{i}]={places[member][1]}")
print("\n".join(out))
PY
) || { echo "FAILED: tests/support/places.sh could not read the program's buttons from its source"; exit 1; }
eval "$places_read"
for places_id in 2001 2002 2003 2004 2005 2006 3001 3002 3003 3004 3005 3006 3007 3008 3009; do
  [ -n "${launcher_x[$places_id]:-}${toolbar_right[$places_id]:-}" ] ||
    { echo "FAILED: tests/support/places.sh found no button $places_id in the program's source"; exit 1; }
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
