# The controls' test window (tests/support/controls_demo.h) driven with the real mouse through
# xdotool, checked on screenshots against the program's own pictures. Sourced by the GTK and the
# Wine script, which set:
#   src     the source folder (for res/png)
#   shots   where the screenshots go
#   log     the file the window's standard output goes to
#   pid     the process to wait for
#   window_owner   a word that echoes the pid the window belongs to (under Wine the program's,
#                  below the runner $pid)
# and then call run_checks. Sets `fail` to 1 on any failed check.
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
ground='#203448'

# Waits up to $3 for at least $2 lines matching $1.
wait_for_count() { local pattern=$1 n=$2; wait_until "$3" '[ "$(count "$pattern")" -ge $n ]'; }
# Presses Return and waits for the dialog to log it: input is handled in order, so whatever was
# sent before has been handled too. The positive sign before a check that something did not happen.
handled() {
  local before
  before=$(count "^OK")
  xdotool key Return
  wait_for_count "^OK" $((before + 1)) 17
}

shot() { import -window root "$shots/$1.png"; }
dark() { convert "$shots/$1.png" -colorspace gray -threshold 10% -negate -format '%[fx:round(mean*w*h)]' info:; }
bright() { convert "$shots/$1.png" -colorspace gray -threshold 60% -format '%[fx:round(mean*w*h)]' info:; }
# The box around whatever is not the ground colour: "X Y".
inkbox() { convert "$shots/$1.png" -fuzz 25% -format '%@' info: | sed 's/.*+\([0-9-]*\)+\([0-9-]*\)$/\1 \2/'; }
# settle SHOT CROP X Y W H EXPECTED MAX: screenshots until the crop is within MAX pixels of the
# expected picture, for up to ten seconds; the last shot and crop stay for the checks after.
settle() {
  local from=$1 part=$2 px=$3 py=$4 pw=$5 ph=$6 want=$7 most=$8
  wait_until 34 'shot "$from"; crop "$part" "$from" "$px" "$py" "$pw" "$ph"; [ "$(differ "$part" "$want")" -le "$most" ]'
}
run_checks() {
  check "the window starts" 'wait_for READY 200'
  [ $fail -eq 0 ] || return
  local win= owner=
  wait_until 67 'owner=$(window_owner) && win=$(named_window $owner "Velmora controls")'
  check "the window is on the screen" '[ -n "$win" ]'
  [ -n "$win" ] || return
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X wy=$Y
  echo "window at $wx,$wy"
  check "the window has the focus" 'focus_on $win'
  check "the keyboard reaches the window" 'handled'

  local l1 b1 logo label
  l1=$(place 2001); b1=$(place 3001); logo=$(place 65535); label=$(place 1005)
  read -r lx ly lw lh <<<"$l1"
  read -r bx by bw bh <<<"$b1"

  xdotool mousemove 5 5
  # Launcher-style button: the composed look follows the pointer. Each look is waited for on
  # screen; a look that never comes fails its check after ten seconds.
  expect exp-133 "$ground" 133 "$lw" "$lh"
  expect exp-134 "$ground" 134 "$lw" "$lh"
  expect exp-132 "$ground" 132 "$lw" "$lh"
  check "layered button: normal look is picture 133" 'settle normal l-normal "$lx" "$ly" "$lw" "$lh" exp-133 60'
  local renders
  renders=$(count "^RENDER 2001")
  xdotool mousemove $(centre "$l1")
  check "layered button: hover look is picture 134" 'settle l-hover-shot l-hover "$lx" "$ly" "$lw" "$lh" exp-134 60'
  check "layered button: hover differs from normal" '[ "$(differ l-hover l-normal)" -ge 300 ]'
  check "layered button: entering asked for one composition" '[ "$(count "^RENDER 2001")" -eq $((renders + 1)) ]'
  xdotool mousedown 1
  check "layered button: pressed look is picture 132" 'settle l-pressed-shot l-pressed "$lx" "$ly" "$lw" "$lh" exp-132 60'
  xdotool mouseup 1
  check "layered button: the click reaches the window" 'wait_for "^COMMAND 2001" 17'
  check "layered button: hover look again after the click" 'settle l-released-shot l-released "$lx" "$ly" "$lw" "$lh" exp-134 60'
  xdotool mousedown 1
  settle l-down-shot l-down "$lx" "$ly" "$lw" "$lh" exp-132 60
  xdotool mousemove $((wx + lx + lw / 2)) $((wy + ly + lh + 60))
  xdotool mouseup 1
  check "layered button: released outside, normal look" 'settle l-outside-shot l-outside "$lx" "$ly" "$lw" "$lh" exp-133 60'
  check "layered button: released outside, the release is handled" 'handled'
  check "layered button: released outside, no click" '[ "$(count "^COMMAND 2001")" -eq 1 ]'
  xdotool mousemove $(centre "$l1")
  xdotool key space
  check "layered button: the space is handled" 'handled'
  check "layered button: the keyboard presses nothing" '[ "$(count "^COMMAND 2001")" -eq 1 ]'

  # Image button: its own painting on black, the caption right of the picture.
  xdotool mousemove 5 5
  expect exp-159 black 159 15 15
  expect exp-161 black 161 15 15
  check "image button: normal picture 159 at the top left" 'settle i-normal-shot i-normal-pic "$bx" "$by" 15 15 exp-159 12'
  crop i-normal i-normal-shot "$bx" "$by" "$bw" "$bh"
  crop i-caption i-normal-shot $((bx + 17)) "$by" $((bw - 17)) "$bh"
  check "image button: the caption is drawn" '[ "$(bright i-caption)" -ge 8 ]'
  xdotool mousemove $(centre "$b1")
  check "image button: hover picture 161" 'settle i-hover-shot i-hover-pic "$bx" "$by" 15 15 exp-161 12'
  crop i-hover i-hover-shot "$bx" "$by" "$bw" "$bh"
  check "image button: hover differs from normal" '[ "$(differ i-hover-pic i-normal-pic)" -ge 20 ]'
  xdotool mousedown 1
  check "image button: pressed, the picture moves one pixel right and down" 'settle i-pressed-shot i-pressed-pic $((bx + 1)) $((by + 1)) 15 15 exp-161 12'
  crop i-pressed i-pressed-shot "$bx" "$by" "$bw" "$bh"
  local before after
  before=$(inkbox i-hover | tr '\n' ' '); after=$(inkbox i-pressed | tr '\n' ' ')
  read -r x0 y0 <<<"$before"; read -r x1 y1 <<<"$after"
  check "image button: pressed, picture and caption move by (1, 1) ($before -> $after)" '[ $((x1 - x0)) -eq 1 ] && [ $((y1 - y0)) -eq 1 ]'
  crop i-pressed-caption i-pressed-shot $((bx + 18)) $((by + 1)) $((bw - 18)) $((bh - 1))
  crop i-hover-caption i-hover-shot $((bx + 17)) "$by" $((bw - 18)) $((bh - 1))
  check "image button: pressed, the caption moves by (1, 1)" '[ "$(differ i-pressed-caption i-hover-caption)" -le 4 ]'
  xdotool mouseup 1
  check "image button: the click reaches the window" 'wait_for "^COMMAND 3001" 17'

  # The logo is disabled: no hover look, no click.
  read -r gx gy gw gh <<<"$logo"
  crop g-normal normal "$gx" "$gy" "$gw" "$gh"
  xdotool mousemove $(centre "$logo") click 1
  check "disabled logo: the click is handled" 'handled'
  shot g-hover-shot
  crop g-hover g-hover-shot "$gx" "$gy" "$gw" "$gh"
  check "disabled logo: same look under the pointer" '[ "$(differ g-hover g-normal)" -le 4 ]'
  check "disabled logo: no click" '[ "$(count "^COMMAND 65535")" -eq 0 ]'

  # The label: white text on its black brush.
  read -r tx ty tw th <<<"$label"
  crop t-label normal "$tx" "$ty" "$tw" "$th"
  check "label: black background" '[ "$(dark t-label)" -ge $((tw * th / 2)) ]'
  check "label: white text" '[ "$(bright t-label)" -ge 20 ]'

  # The close button ends the window.
  xdotool mousemove $(centre "$(place 2006)") click 1
  check "close button: click" 'wait_for "^COMMAND 2006" 17'
  wait_until 17 '! kill -0 $pid 2>/dev/null'
  check "the window's program ends" '! kill -0 "$pid" 2>/dev/null'
}
