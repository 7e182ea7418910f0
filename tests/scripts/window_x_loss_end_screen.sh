#!/usr/bin/env bash
# CTest labels: no-sanitizer
# The X server killed under a recording window, at the menu, in the middle
# of a move's entry and in the middle of the firing sequence: the end screen
# written beside the recording must be, pixel for pixel, the screen the
# replay of that recording ends on (the screen at the recording's last
# virtual time), and the recording must replay.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without Xvfb, openbox,
# xdotool, ImageMagick or the programs, and in a sanitizer build.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build=$(cd "$1" && pwd)
botnim=$build/botnim
replay=$build/botnim-replay

grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
for tool in Xvfb openbox xdotool compare; do command -v "$tool" >/dev/null || skip "$tool not found"; done
[[ -x $botnim && -x $replay ]] || skip "the programs were not built"
wt_need_images "$build"
export SDL_AUDIODRIVER=dummy

# phase | keys typed (with a pause after each) | seconds to wait before the kill
while IFS='|' read -r phase keys pause; do
  [[ -n $phase ]] || continue
  mkdir -p "$work/x-$phase"
  x_start_server 800x600x24 "$work/x-$phase" || skip "$x_error"
  x_pid=$x_server_pid
  wt_track "$x_pid"
  x_start_window_manager "$work/x-$phase" || skip "$x_error"
  wt_track "$x_wm_pid"
  game=$work/$phase
  wt_fast_game_dir "$game"
  (exec "$botnim" --dir "$game" --record "$work/$phase.keys" >/dev/null 2>"$game/stderr") &
  pid=$!
  wt_track "$pid"
  window=$(wt_window_of "$pid" 20)
  [[ -n $window ]] || { fail "$phase: no window"; continue; }
  wt_wait_until 20 grep -q '^settings:' "$work/$phase.keys" || fail "$phase: the menu did not come"
  for k in $keys; do
    xdotool key --window "$window" "$k"
    sleep 0.3
  done
  sleep "$pause"
  kill -TERM "$x_pid"
  wt_wait_for_exit "$pid" 10
  [[ $status == 1 ]] || fail "$phase: status $status after the X server went, not 1"
  kill -TERM "$x_wm_pid" 2>/dev/null
  [[ -s $work/$phase.png ]] || { fail "$phase: no end screen: $(cat "$game/stderr")"; continue; }
  dir=$work/$phase-replay
  wt_fast_game_dir "$dir"
  if ! "$replay" --dir "$dir" --keys-file "$work/$phase.keys" --png "$dir/end.png" >/dev/null 2>"$dir/err"; then
    fail "$phase: the recording does not replay: $(cat "$dir/err")"
    continue
  fi
  # The keys read, in order; one read where the program does not look at
  # the keyboard before the cut is taken off again, and on a loaded machine
  # the last may not have been read yet.
  typed=$(wc -w <<<"$keys")
  recorded=$(grep -c '^wait:[0-9 wait:]* [^ w]' "$work/$phase.keys")
  ((recorded >= 1 && recorded <= typed)) || fail "$phase: $recorded keys recorded of $typed"
  echo "$phase: $recorded of $typed keys recorded"
  differing=$(compare -metric AE "$work/$phase.png" "$dir/end.png" null: 2>&1)
  [[ $differing == 0 ]] || {
    fail "$phase: the replay ends on another screen than the end screen written ($differing pixels)"
    [[ -n ${BOTNIM_KEEP:-} ]] && cp "$work/$phase.png" "$dir/end.png" "$work/$phase.keys" "$BOTNIM_KEEP/"
  }
done <<'CASES'
menu|6|0.4
move-entry|Return 1|0.05
firing|Return 1 7|0.6
firing-late|Return 1 7|1.5
CASES

wt_finish "the end screen at the X server's loss: all checks passed"
