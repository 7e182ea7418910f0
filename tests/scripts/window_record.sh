#!/usr/bin/env bash
# Recording in the window and replaying headless, in an X server of its own:
# a game is typed into `botnim --record` with irregular pauses between keys,
# paused with the Pause key and resumed with a key the game must not see, a
# screenshot taken with F12, and the window ended with SIGTERM while the end
# screen animates; then `botnim-replay --keys-file` (seed taken from the
# file) must draw the screen the window ended on (saved beside the
# recording) pixel for pixel. A second recording quits from the menu and its
# replay must end with the same settings, written only where asked.
#
# CTest labels: no-sanitizer
# (The window runs the system's X11 libraries, whose own allocations the
# leak checker would report.)
#
# Usage: window_record.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when Xvfb,
# xdotool, ImageMagick or python3 is missing, or botnim was not built.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
botnim=$build/botnim
replay=$build/botnim-replay

for tool in Xvfb xdotool xwd convert compare python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built (BOTNIM_WITH_SDL off?)"
[[ -x $replay ]] || skip "$replay was not built"
wt_need_images "$build"

wt_start_xvfb 1280x1024x24

# What proves a screen is showing: the menu's texts, and the end screen's
# "Press Any Key To Continue" (the same after every game), from the runner
# with the same settings.
reference_screen() {
  local dir=$work/reference-$2
  wt_fast_game_dir "$dir"
  "$replay" --dir "$dir" --seed 1 --keys "$1" --png "$work/$2.png" >/dev/null 2>&1
  echo "$work/$2.png"
}
menu_picture=$(reference_screen "" menu)
menu_cells=$(wt_cells 6 19 6 35)
end_picture=$(reference_screen "6 ENTER ESC" end)  # the game changes to palette 3 first
end_cells=$(wt_cells 13 14 14 31)
title_is() { [[ $(xdotool getwindowname "$window") == $1 ]]; }

# Starts botnim on game directory $1 recording to $2; sets $game_pid, $window.
start_recording() {
  (exec env SDL_AUDIODRIVER=dummy "$botnim" --dir "$1" --record "$2" \
    >"$1/stdout.txt" 2>"$1/stderr.txt") &
  game_pid=$!
  wt_track "$game_pid"
  window=$(timeout 20 xdotool search --sync --pid "$game_pid" --name '^Botling Nim$' | head -n1)
  [[ -n $window ]] || {
    echo "no window appeared; stderr: $(cat "$1/stderr.txt")"
    exit 1
  }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  wt_wait_for_picture "$window" "$menu_picture" "$menu_cells" 20 || fail "the window did not show the menu"
}
key() { xdotool key --window "$window" "$@"; }
capture() { xwd -silent -id "$window" | convert xwd:- "$1"; }

# --- A game, paused on the way, ended by SIGTERM on its end screen. -------------
game=$work/game
wt_fast_game_dir "$game"
start_recording "$game" "$work/game.keys"
# Irregular gaps, so keys arrive at odd virtual times; "6" changes the palette.
for step in "6 0.37" "Return 0.61" "1 0.45" "7 0.9" "2 1.3" "5 0.52" "3 1.1" "3 0.3"; do
  read -r k gap <<<"$step"
  key "$k"
  sleep "$gap"
done
# The last shots, the blow-ups and the end screen.
wt_wait_for_picture "$window" "$end_picture" "$end_cells" 30 || fail "the end screen did not show"

# Pause: the title says so and nothing moves; "x" resumes and is not a key
# of the game.
key Pause
wt_wait_until 5 title_is "*Paused*" || fail "the title while paused is \"$(xdotool getwindowname "$window")\""
capture "$work/paused1.png"
sleep 1 # the stretch over which nothing may move
capture "$work/paused2.png"
moved=$(compare -metric AE "$work/paused1.png" "$work/paused2.png" null: 2>&1)
[[ $moved == 0 ]] || fail "$moved pixels changed while paused"
key x
wt_wait_until 5 title_is "Botling Nim" ||
  fail "the title after resuming is \"$(xdotool getwindowname "$window")\""

# F12: a screenshot at the first press, the title and stderr say where.
key F12
wt_wait_until 5 test -s "$game/botnim-0001.png" || fail "F12 wrote no botnim-0001.png"
wt_wait_until 5 grep -q "screenshot saved" "$game/stderr.txt"
grep -q "screenshot saved to $game/botnim-0001.png" "$game/stderr.txt" ||
  fail "stderr does not say where the screenshot went: $(cat "$game/stderr.txt")"
title=$(xdotool getwindowname "$window")
[[ $title == *botnim-0001.png* ]] || fail "the title after F12 is \"$title\""
kill -TERM "$game_pid"
wt_wait_for_exit "$game_pid" 10
[[ $status == 0 ]] || fail "botnim ended with status $status after SIGTERM"

[[ -s $work/game.keys ]] || fail "no recording written"
grep -q "^# seed [0-9]" "$work/game.keys" || fail "the recording names no seed"
recorded=$(grep -c '^wait:[0-9]* [^ ]' "$work/game.keys")
[[ $recorded == 8 ]] || fail "the recording holds $recorded keys, not the 8 the game was given"
echo "recording:"
grep -v '^# at' "$work/game.keys"

reference=$work/reference
wt_fast_game_dir "$reference"
"$replay" --dir "$reference" --keys-file "$work/game.keys" --png "$reference/end.png" \
  --trace "$reference/trace.txt" >/dev/null || fail "botnim-replay could not replay the recording"
read_keys=$(awk '$2 == "key"' "$reference/trace.txt" | wc -l)
[[ $read_keys == 8 ]] || fail "the replay read $read_keys codes, not the 8 recorded"
[[ -f $work/game.png ]] || fail "no end screen beside the recording"
differing=$(compare -metric AE "$work/game.png" "$reference/end.png" null: 2>&1)
[[ $differing == 0 ]] || fail "the replay's end screen differs from the window's in $differing pixels"

# --- A recording that quits from the menu: the same CONFIG.BOT. -----------------
quit=$work/quit
wt_fast_game_dir "$quit"
start_recording "$quit" "$work/quit.keys"
for step in "6 0.23" "minus 0.71" "F1 0.9" "Escape 0.4" "2 0.1"; do
  read -r k gap <<<"$step"
  key "$k"
  sleep "$gap"
done
wt_wait_for_exit "$game_pid" 10
[[ $status == 0 ]] || fail "botnim ended with status $status after the menu's quit"
again=$work/again
wt_fast_game_dir "$again"
# The replay is served the recorded settings and writes its own end settings
# only where asked: the directory's CONFIG.BOT stays as it was.
printf '\x03\x00\x03\x00\x01\x00' >"$again/CONFIG.BOT"
"$replay" --dir "$again" --keys-file "$work/quit.keys" --trace "$again/trace.txt" \
  --settings-out "$again/end.bot" >/dev/null || fail "the quit recording did not replay"
tail -n1 "$again/trace.txt" | grep -q "exit 0" || fail "the replay did not end with the program's quit"
[[ $(od -An -tx1 "$again/end.bot") == $(od -An -tx1 "$quit/CONFIG.BOT") ]] ||
  fail "CONFIG.BOT: window$(od -An -tx1 "$quit/CONFIG.BOT"), replay$(od -An -tx1 "$again/end.bot")"
[[ $(od -An -tx1 "$again/CONFIG.BOT") == " 03 00 03 00 01 00" ]] ||
  fail "the replay wrote the directory's CONFIG.BOT: $(od -An -tx1 "$again/CONFIG.BOT")"

wt_finish "window recording and replay: all checks passed"
