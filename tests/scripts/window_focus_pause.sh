#!/usr/bin/env bash
# --pause-on-focus-loss in the real window, under a real window manager
# (openbox in an X server of the test's own): when another window takes the
# keyboard the game pauses (the title says so and the menu's sweeping head
# stands still) and any key resumes it without reaching the game; without
# the option, losing the focus changes nothing.
#
# CTest labels: no-sanitizer
# CTest resource lock: cpu_hungry
#
# Usage: window_focus_pause.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when
# Xvfb, openbox, xdotool, xmessage, xwd or ImageMagick is missing, or botnim
# was not built.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
botnim=$build/botnim
for tool in Xvfb openbox xdotool xmessage xwd convert compare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built (BOTNIM_WITH_SDL off?)"
wt_need_images "$build"

wt_start_xvfb 1280x1024x24
# openbox counts as started once it runs its start-up command: only then
# does it handle the windows mapped in it.
openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wt_track $!
wt_wait_until 20 test -e "$work/wm-ready" || skip "openbox did not start: $(cat "$work/openbox.log")"

# Another window to give the keyboard to, in a corner the game's window
# (960x720 in the middle) leaves free.
xmessage -name other -geometry +0+0 "another window" >/dev/null 2>&1 &
wt_track $!
other=$(timeout 10 xdotool search --sync --onlyvisible --classname '^other$' 2>/dev/null | head -n1)
[[ -n $other ]] || skip "xmessage showed no window"

title_of() { xdotool getwindowname "$1" 2>/dev/null; }
title_is() { [[ $(title_of "$1") == "$2" ]]; }
# Whether window $1 shows the same picture over a second (the menu's head
# sweeps on at the fastest speed unless the game stands still).
stands_still() {
  wt_capture_window "$1" "$work/still-a.png" || return 1
  sleep 1
  wt_capture_window "$1" "$work/still-b.png" || return 1
  [[ $(compare -metric AE "$work/still-a.png" "$work/still-b.png" null: 2>&1) == 0 ]]
}
moves() { ! stands_still "$1"; }

paused_title="Botling Nim - Paused (any key resumes)"
# option | title after losing the focus | whether the picture stands still then
cases=(
  "--pause-on-focus-loss|$paused_title|still"
  "|Botling Nim|moving"
)
for case in "${cases[@]}"; do
  IFS='|' read -r option expected_title expected_motion <<<"$case"
  what=${option:-"no option"}
  dir=$work/game-${option:-plain}
  wt_fast_game_dir "$dir"
  (cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$botnim" $option) >"$dir/log.txt" 2>&1 &
  game=$!
  wt_track "$game"
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game" --name '^Botling Nim$' |
    head -n1)
  [[ -n $window ]] || { fail "$what: no window; $(cat "$dir/log.txt")"; continue; }
  xdotool windowactivate --sync "$window" 2>/dev/null
  wt_wait_until 10 moves "$window" || fail "$what: the menu's head does not move"

  # Another window takes the keyboard.
  xdotool windowactivate --sync "$other" 2>/dev/null
  wt_wait_until 5 title_is "$window" "$expected_title" ||
    fail "$what: the title is \"$(title_of "$window")\", not \"$expected_title\""
  if [[ $expected_motion == still ]]; then
    wt_wait_until 5 stands_still "$window" || fail "$what: the game goes on while paused"
  else
    wt_wait_until 5 moves "$window" || fail "$what: the game stopped when the window lost the focus"
  fi

  # Back to the game: "2" quits from the menu, unless it only resumes. The
  # keys are typed (XTEST) into the window that has the focus, not sent to
  # the window: a window that is gone when the key comes up would leave the
  # key held down in the server, repeating into the next game.
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool key 2
  if [[ $expected_motion == still ]]; then
    wt_wait_until 5 title_is "$window" "Botling Nim" ||
      fail "$what: a key did not resume (title \"$(title_of "$window")\")"
    wt_wait_until 5 moves "$window" || fail "$what: the game did not go on after the key"
    wt_is_gone "$game" && fail "$what: the key that resumed reached the game"
    xdotool key 2
  fi
  wt_wait_for_exit "$game" 20
  [[ $status == 0 ]] || fail "$what: botnim ended with status $status after the quit key"

done

wt_finish "focus loss: paused with the option, ignored without"
