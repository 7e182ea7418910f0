#!/usr/bin/env bash
# CTest labels: no-sanitizer
# The programs started with standard descriptors closed, as a shell's
# `2>&-` or a service manager may leave them. The window runs under a real X
# server and window manager: with stderr closed, with stdout and stderr
# closed, and with all three closed it opens, answers F12 with a screenshot
# and ends with status 0 on SIGTERM; with `--record FILE 2>&-` the recording
# holds no message and replays. botnim-replay with all three closed writes
# its trace and ends as with them open.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without Xvfb, openbox,
# xdotool or the programs, and in a sanitizer build.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build=$(cd "$1" && pwd)
botnim=$build/botnim
replay=$build/botnim-replay

grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
for tool in Xvfb openbox xdotool; do command -v "$tool" >/dev/null || skip "$tool not found"; done
[[ -x $botnim ]] || skip "$botnim not built"
[[ -x $replay ]] || skip "$replay not built"
wt_need_images "$build"
wt_start_xvfb 1024x768x24
wt_start_window_manager
export SDL_AUDIODRIVER=dummy

# $1 names the case; the rest are the redirections, applied by eval so that
# they close the descriptors of the program itself.
window_case() {
  local what=$1 closing=$2 dir=$work/$1 window
  shift 2
  wt_fast_game_dir "$dir"
  eval "(cd '$dir' && exec '$botnim' $* $closing) &"
  pid=$!
  wt_track "$pid"
  window=$(wt_window_of "$pid" 10)
  if [[ -z $window ]]; then
    wt_wait_for_exit "$pid" 1
    fail "$what: no window (status $status)"
    return 1
  fi
  # The program must still be reading its X connection: F12 is answered.
  xdotool key --window "$window" F12
  wt_wait_until 5 test -s "$dir/botnim-0001.png" || fail "$what: F12 wrote no screenshot"
  keys_to "$window"
  kill -TERM "$pid"
  wt_wait_for_exit "$pid" 5
  [[ $status == 0 ]] || fail "$what: status $status after SIGTERM"
}
keys_to() { :; }

window_case stderr-closed '2>&-'
window_case out-err-closed '>&- 2>&-'
window_case all-closed '<&- >&- 2>&-'

# A recording with stderr closed: only its own lines, and it replays.
keys_to() {
  local key
  for key in 6 Return 1 7; do
    xdotool key --window "$1" "$key"
    sleep 0.3
  done
}
window_case record-stderr-closed '2>&-' --record "$work/game.keys"
if [[ -f $work/game.keys ]]; then
  grep -q 'botnim' <(grep -v '^#' "$work/game.keys") &&
    fail "messages landed in the recording: $(grep -v '^#' "$work/game.keys" | head -3)"
  again=$work/again
  wt_fast_game_dir "$again"
  "$replay" --dir "$again" --keys-file "$work/game.keys" --trace "$again/trace" >/dev/null 2>"$again/err" ||
    fail "the recording does not replay: $(cat "$again/err")"
  keys=$(awk '$2 == "key"' "$again/trace" 2>/dev/null | wc -l)
  ((keys >= 4)) || fail "the replay read $keys key codes, not the 4 typed"
else
  fail "no recording written with stderr closed"
fi

# The replay tool with every standard descriptor closed.
dir=$work/replay
wt_fast_game_dir "$dir"
"$replay" --dir "$dir" --keys "ENTER 1 7 wait:500" --seed 1 --trace "$work/open.trace" >/dev/null 2>&1
open_status=$?
"$replay" --dir "$dir" --keys "ENTER 1 7 wait:500" --seed 1 --trace "$work/closed.trace" <&- >&- 2>&-
closed_status=$?
[[ $closed_status == "$open_status" ]] ||
  fail "botnim-replay with descriptors closed: status $closed_status, $open_status with them open"
cmp -s "$work/open.trace" "$work/closed.trace" ||
  fail "botnim-replay with descriptors closed wrote another trace"

wt_finish "closed standard descriptors: all checks passed"
