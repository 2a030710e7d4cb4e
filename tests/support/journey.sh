# A player's whole journey through the real program, written once as steps (sourced after
# checks.sh). Each step does what the player does and checks what the player must see; the
# backend's script supplies how each thing is done and seen, as the words be_*:
#   be_start                    starts the program: $launcher and $login once both show
#   be_at W X Y WIDTH HEIGHT    window W has that place and size;  be_shown W: it is on the screen
#   be_login                    logs in on the landing page, up to the server list
#   be_enter_game               picks the server: the login page heads for the game start address
#   be_game_window              the game window's id once it shows (waits)
#   be_maximized W              W is maximized on the work area, its toolbar laid out for it
#   be_label_shows SID          the toolbar's label shows the server id SID
#   be_press ID / be_press_launcher ID   a click on a game toolbar / launcher button
#   be_question NAME            the id of the program's message box captioned NAME (waits)
#   be_type_boss_key DIALOG KEYS  types the xdotool keys KEYS into the boss-key dialog's field
#   be_click_ok DIALOG          a click on the dialog's OK button
#   be_boss_key KEYS            presses the global key KEYS as a player would
#   be_tray_click               a click on the program's tray icon (where the backend can tell: seen to
#                               reach the program)
#   be_opened                   the address the default browser was given last
#   be_page_loads               how many times the game page has loaded so far
#   be_minimised W / be_restore W   W is minimised / the taskbar brings W back
#   be_enter BOX                Enter on message box BOX, once BOX has the focus (or it fails)
#   be_end_code [TENTHS]        waits for the program's end (for at most TENTHS, wait_until's unit;
#                               300 when not given): $end_code its exit code, empty if it runs on
#   be_tray_gone / be_windows_gone   no tray icon / no window of the program is left
# and the values $journey_sid and $journey_acc that the game start address carries, $portal,
# the work area's $aw x $ah. A step returns non-zero when the journey cannot go on.

journey_first=(start placed login enter_game handoff label boss_key boss_key_again tray top_up refresh minimise maximise
               exit_game ended)
# After the hand-off the launcher is hidden and nothing shows it again (the tray icon toggles the
# game window, the hidden launcher leaves the taskbar, the login dialog stays out of sight); its
# exit question answered after the hand-off is the one asked before it: the question disables
# only the launcher, and the login page beside it still takes the player's pick of a server.
journey_second=(start placed login ask_launcher_exit owner_press enter_game handoff answer_launcher_exit ended)
# The other way round: the launcher's question still open, the game window's exit answered Yes
# ends every modal loop (that question's, the launcher's run) and the program with them, as the
# game's exit alone does.
journey_third=(start placed login ask_launcher_exit enter_game handoff exit_game ended_soon)

# Runs the named steps in order and stops at the first that cannot go on.
run_journey() {
  local step
  for step in "$@"; do
    echo "-- $step"
    "journey_$step" || { echo "FAILED: the journey cannot go on after '$step'"; fail=1; return 1; }
  done
}

source "$(dirname "${BASH_SOURCE[0]}")/places.sh"  # the toolbar's places and its layout

journey_start() {
  launcher=; login=; game=
  be_start
  check "the launcher and the login dialog appear" '[ -n "$launcher" ] && [ -n "$login" ]'
  [ -n "$launcher" ] && [ -n "$login" ]
}

journey_placed() {
  lx=$(((aw - 1304) / 2)) ly=$(((ah - 832) / 2))
  check "the launcher is centred on the work area at ($lx, $ly)" 'be_at $launcher $lx $ly 1304 832'
  check "the login dialog sits on it at (470, 214), 660 x 440" 'be_at $login $((lx + 470)) $((ly + 214)) 660 440'
}

journey_login() { be_login; }

journey_enter_game() { be_enter_game; }

journey_handoff() {
  game=$(be_game_window)
  check "one game window opens" '[ -n "$game" ] && [ "$(grep -c . <<<"$game")" = 1 ]'
  [ -n "$game" ] && [ "$(grep -c . <<<"$game")" = 1 ] || return 1
  check "maximized on the work area" 'wait_until 50 "be_maximized $game"'
  check "the launcher is hidden" 'wait_until 50 "! be_shown $launcher"'
}

journey_label() {
  check "the label shows the server id $journey_sid of the game start address" 'wait_until 50 "be_label_shows $journey_sid"'
  check "and no other server id" '! be_label_shows 1$journey_sid'
}

journey_boss_key() {
  local dlg keys=ctrl+shift+F12
  be_press 3008
  dlg=$(be_question "$(brand_value texts.hotkey_caption)")
  check "the boss-key button opens its dialog" '[ -n "$dlg" ]'
  [ -n "$dlg" ] || return 1
  be_type_boss_key "$dlg" $keys
  be_click_ok "$dlg"
  check "OK closes the dialog" 'wait_until 50 "! be_shown $dlg"'
  check "the game window shows again" 'wait_until 50 "be_shown $game"'
  check "the boss key is typed where the program hears it" 'be_boss_key $keys'
  check "the boss key chosen there hides the game window" 'wait_until 50 "! be_shown $game"'
}

journey_boss_key_again() {
  check "typed again where the program hears it" 'be_boss_key ctrl+shift+F12'
  check "the boss key shows the game window again" 'wait_until 50 "be_shown $game"'
}

# The hidden game brought back by the tray icon instead.
journey_tray_shows() {
  check "a click on the tray icon" 'be_tray_click'
  check "shows the hidden game window" 'wait_until 50 "be_shown $game"'
}

journey_tray() {
  check "a click on the tray icon" 'be_tray_click'
  check "hides the game window" 'wait_until 50 "! be_shown $game"'
  check "a second click" 'be_tray_click'
  check "and shows the game window again" 'wait_until 50 "be_shown $game"'
  check "the launcher stays hidden" '! be_shown $launcher'
}

journey_top_up() {
  local want="$portal$(brand_value portal.top_up)?server=$journey_sid&account=$journey_acc"
  be_press 3002
  check "top-up opens $want in the default browser" 'wait_until 50 "[ \"\$(be_opened)\" = \"$want\" ]"'
}

journey_refresh() {
  local loads
  loads=$(be_page_loads)
  be_press 3001
  check "refresh loads the game page again" 'wait_until 100 "[ \$(be_page_loads) -gt $loads ]"'
}

journey_minimise() {
  be_press 3004
  check "minimise takes the game window off the screen" 'wait_until 50 "be_minimised $game"'
  be_restore "$game"
  check "the taskbar brings it back, maximized" 'wait_until 50 "be_shown $game && be_maximized $game"'
}

journey_maximise() {
  be_press 3005
  check "maximise restores it to its size before" 'wait_until 50 "be_shown $game && ! be_maximized $game"'
  be_press 3005
  check "and maximizes it again" 'wait_until 50 "be_maximized $game"'
}

# The program's exit question $2, reached by a click on button $1 of the game window (press) or
# of the launcher (press_launcher), is answered with Enter: Yes, its default button.
journey_exit_game() {
  local box
  be_press 3006
  box=$(be_question "$(brand_value texts.game_exit_caption)")
  check "exit asks its question" '[ -n "$box" ]'
  [ -n "$box" ] || return 1
  check "Enter on it reaches the question, once it has the focus" 'be_enter $box'
}

journey_ask_launcher_exit() {
  be_press_launcher 2006
  launcher_question=$(be_question "$(brand_value texts.launcher_exit_caption)")
  check "the launcher's exit asks its question" '[ -n "$launcher_question" ]'
  [ -n "$launcher_question" ]
}

# As on Windows, a press on the launcher while its question waits goes to the question: the
# launcher takes no input, and the question takes the focus back from the login page.
journey_owner_press() {
  check "the login page beside the question takes the focus" 'focus_on $login'
  click_at $((lx + 200)) $((ly + 400))
  check "a press on the launcher gives its question the focus" \
    'wait_until 30 "[ \"\$(xdotool getwindowfocus 2>/dev/null)\" = $((launcher_question)) ]"'
}

journey_answer_launcher_exit() {
  if [ -n "$game" ]; then
    check "the launcher's question is still open over the game" 'be_shown $launcher_question && be_shown $game'
  fi
  check "Enter on it reaches the question, once it has the focus" 'be_enter $launcher_question'
}

journey_ended() {
  be_end_code "${1:-300}"
  check "Yes ends the program${1:+ within $(($1 / 10)) seconds}" '[ -n "$end_code" ]'
  check "with exit code 0" '[ "$end_code" = 0 ]'
  check "its tray icon is gone" 'wait_until 50 be_tray_gone'
  check "and every window of it" 'be_windows_gone'
}

# The quit ends the questions still open with it, at once: two seconds (wait_until's unit).
journey_ended_soon() { journey_ended 20; }
