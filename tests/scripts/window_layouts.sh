#!/usr/bin/env bash
# The game's keys on every keyboard layout, in an X server of its own: for
# each layout set with setxkbmap, real X key events by keycode (so the
# layout applies as it does for a player) go to `botnim --record` on its
# help page, which reads every key and ignores all but ESC; the recording
# must show the game read 1-7 from the digit row and from the keypad, with
# and without Shift, Num Lock off and on, '+' and '-' from the keys the docs
# name for that layout without Shift, and Space, Enter and F1.
#
# CTest labels: no-sanitizer
#
# Usage: window_layouts.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when Xvfb,
# xdotool or setxkbmap is missing, or botnim was not built.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
botnim=$build/botnim
for tool in Xvfb xdotool setxkbmap; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built (BOTNIM_WITH_SDL off?)"
wt_need_images "$build"

# X keycodes (evdev): the digit row's 1-7, the keypad's 1-7, Shift, Num Lock
# and the other keys the game uses.
row=(10 11 12 13 14 15 16)
pad=(87 88 89 83 84 85 79)
shift=50 num_lock=77 f1=67 space=65 enter=36
# Escape is keycode 9, which xdotool would take for the keysym 9.
escape=Escape
# The keys that give '-' and '+' without Shift, by layout (the US places of
# '-' and '=' are keycodes 20 and 21; 61 is the US '/', 35 ']', 48 the quote).
declare -A minus_key=([us]=20 [gb]=20 [fr]=20 [be]=21 [de]=61 [ch]=61 [es]=61 [it]=61
  [dvorak]=48 [ru]=20)
declare -A plus_key=([us]=21 [gb]=21 [fr]=21 [be]=20 [de]=35 [ch]=21 [es]=35 [it]=35
  [dvorak]=21 [ru]=21)
# Switzerland's and Dvorak's other sign key works too: the US '-' place.
declare -A minus_too=([ch]=20 [dvorak]=20)

expected_tokens() {
  local k
  echo ext:59                             # F1 opens the help page
  for k in 1 2 3 4 5 6 7; do echo "$k"; done  # the digit row
  for k in 1 2 3 4 5 6 7; do echo "$k"; done  # with Shift
  for k in 1 2 3 4 5 6 7; do echo "$k"; done  # the keypad, Num Lock off
  for k in 1 2 3 4 5 6 7; do echo "$k"; done  # with Num Lock
  echo -; echo +
  [[ -n ${minus_too[$1]:-} ]] && echo -
  echo SPACE; echo ENTER; echo ext:59; echo ESC; echo ESC
}

# Plays the keys on layout $1 (setxkbmap arguments $2...) and checks what
# the game read.
try_layout() {
  local name=$1 dir=$work/$1 code
  shift
  # A server of its own for each layout, so nothing of the one before
  # (its windows, the keys it saw) is left.
  [[ -n ${x_server_pid:-} ]] && kill "$x_server_pid" && wait "$x_server_pid" 2>/dev/null
  # -noreset: setxkbmap is the only client before the window, and a server
  # that resets when its last client leaves forgets the layout with it.
  wt_start_xvfb 1024x768x24 -noreset
  setxkbmap "$@" || { fail "setxkbmap $* refused"; return; }
  wt_fast_game_dir "$dir"
  (exec env SDL_AUDIODRIVER=dummy "$botnim" --dir "$dir" --record "$dir/game.keys" \
    >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  local pid=$!
  wt_track "$pid"
  local window
  window=$(timeout 20 xdotool search --sync --pid "$pid" --name '^Botling Nim$' | head -n1)
  [[ -n $window ]] || { fail "$name: no window; $(cat "$dir/stderr.txt")"; return; }
  sleep 0.5
  press() { xdotool key --window "$window" --delay 30 "$@"; }
  press "$f1"
  sleep 0.3
  press "${row[@]}"
  for code in "${row[@]}"; do press "$shift+$code"; done
  press "${pad[@]}"
  press "$num_lock"
  press "${pad[@]}"
  press "$num_lock"
  press "${minus_key[$name]}" "${plus_key[$name]}"
  [[ -n ${minus_too[$name]:-} ]] && press "${minus_too[$name]}"
  press "$space" "$enter" "$f1" "$escape"
  sleep 0.3
  # The menu quits at once: the key's release finds the window gone.
  press "$escape" 2>/dev/null
  wt_wait_for_exit "$pid" 15
  [[ $status == 0 ]] || fail "$name: botnim ended with status $status; $(cat "$dir/stderr.txt")"
  local read wanted
  read=$(awk '/^wait:/ { print $NF }' "$dir/game.keys" | tr '\n' ' ')
  wanted=$(expected_tokens "$name" | tr '\n' ' ')
  if [[ $read == "$wanted" ]]; then
    echo "$name: the game read $read"
  else
    fail "$name: the game read \"$read\", not \"$wanted\""
  fi
}

try_layout us us
try_layout gb gb
try_layout fr fr
try_layout be be
try_layout de de
try_layout ch ch
try_layout es es
try_layout it it
try_layout dvorak us -variant dvorak
try_layout ru ru
wt_finish "every layout gives the game its keys"
