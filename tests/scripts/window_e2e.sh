#!/usr/bin/env bash
# The real window end to end, in an X server of its own: a whole game of
# Player 1 against Player 2 typed into the window, the end screen's winner
# line read back from the window and compared with what botnim-replay draws
# for the same keys, the sweep's four tones found in the sound the window
# played, CONFIG.BOT after quitting, a screenshot with Print Screen, and an
# orderly end on SIGTERM. It also checks the message without a display.
#
# CTest labels: no-sanitizer
# CTest resource lock: cpu_hungry
# (The window runs the system's X11, GL and sound libraries, whose own
# allocations the leak checker would report.)
#
# Usage: window_e2e.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when Xvfb,
# xdotool, xwd, ImageMagick or python3 is missing, or botnim was not built.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
botnim=$build/botnim
replay=$build/botnim-replay

for tool in Xvfb xdotool xwd convert compare identify python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built (BOTNIM_WITH_SDL off?)"
[[ -x $replay ]] || skip "$replay was not built"
wt_need_images "$build"

# --- No display at all: the one message, status 0. ---------------------------
mkdir "$work/nodisplay"
out=$(cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$botnim" 2>&1)
status=$?
[[ $status == 0 ]] || fail "without a display botnim ended with status $status"
[[ $out == "Program Requires CGA Graphics." ]] || fail "without a display botnim printed: $out"

# --- An X server of our own, on a free display. --------------------------------
# 1280x1024: the window opens at 3x, 960x720, exactly 4:3 with no bars.
wt_start_xvfb 1280x1024x24

# Starts botnim in directory $1 with the sound going to $1/audio.raw; sets
# $game_pid and $window. The window shuts its sound device while silent and
# SDL's disk driver starts its file anew at each opening, so the driver
# writes into a pipe whose reader keeps appending: the file holds every
# sound played, without the silences between.
start_botnim() {
  if [[ ! -p $1/audio.pipe ]]; then
    mkfifo "$1/audio.pipe"
    # Opened for reading and writing, the pipe never ends for the reader.
    cat 0<>"$1/audio.pipe" >>"$1/audio.raw" &
    wt_track $!
  fi
  (cd "$1" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1/audio.pipe" \
    "$botnim" >"$1/stdout.txt" 2>"$1/stderr.txt") &
  game_pid=$!
  wt_track "$game_pid"
  window=$(timeout 20 xdotool search --sync --pid "$game_pid" --name '^Botling Nim$' | head -n1)
  if [[ -z $window ]]; then
    echo "no window appeared; stderr: $(cat "$1/stderr.txt")"
    exit 1
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# The menu's texts (rows 6-19, columns 6-35), as a run shows them once it is
# in the menu with the settings of $1's CONFIG.BOT and the keys $2 handled.
menu_reference() {
  local dir=$work/menu-reference-$3
  wt_fast_game_dir "$dir"
  cp "$1/CONFIG.BOT" "$dir/CONFIG.BOT"
  "$replay" --dir "$dir" --seed 1 --keys "$2" --png "$work/menu-$3.png" >/dev/null 2>&1
  echo "$work/menu-$3.png"
}
menu_cells=$(wt_cells 6 19 6 35)

# --- A whole game. ---------------------------------------------------------------
# "-" slows the speed one step (CONFIG.BOT must show it after the quit), then
# Player 1 empties row 1, Player 2 row 2 and Player 1 takes the last three.
keys=(minus Return 1 7 2 5 3 3)
script="- ENTER 1 7 2 5 3 3"
reference=$work/reference
wt_fast_game_dir "$reference"
"$replay" --dir "$reference" --seed 1 --keys "$script wait:3000" --trace "$reference/trace.txt" \
  --png "$reference/end.png" --wav "$reference/sound.wav" >/dev/null ||
  fail "botnim-replay could not play the game"
keys_read=$(awk '$2 == "key"' "$reference/trace.txt" | wc -l)
((keys_read == ${#keys[@]})) || fail "replay read $keys_read keys, not ${#keys[@]}"

game=$work/game
wt_fast_game_dir "$game"
start_botnim "$game"
wt_wait_for_picture "$window" "$(menu_reference "$game" "" start)" "$menu_cells" 20 ||
  fail "the window did not show the menu"
# The keys queue in the keyboard buffer and are read in order.
xdotool key --window "$window" --delay 150 "${keys[@]}"
# Row 11 from column 14: the winner's line, 18 cells.
winner_area=$(wt_cells 11 11 14 31)
# The window keeps virtual time with wall time, so the winner's line cannot
# show before the replay's virtual time from the first key to it has passed;
# captures before then would only take CPU from the game and its sound.
earliest=$(awk '$2 == "key" && !first {first = $1} $2 == "text" && $3 == 11 {end = $1}
  END {printf "%.2f", (end - first) / 1e6}' "$reference/trace.txt")
sleep "$earliest"
wt_poll=0.5 wt_wait_until 60 wt_window_shows "$window" "$reference/end.png" "$winner_area" ||
  fail "the window did not show the replay's winner line"
lit=$(convert "$reference/end.png" -crop "$winner_area" +repage -fill white +opaque black \
  -colorspace gray -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
[[ ${lit:-0} -gt 0 ]] || fail "the reference has no winner line to compare with"

# Print Screen: a screenshot beside CONFIG.BOT; the game does not see it.
xdotool key --window "$window" Print
if wt_wait_until 10 test -s "$game/botnim-0001.png"; then
  size=$(identify -format '%wx%h' "$game/botnim-0001.png")
  [[ $size == 320x200 ]] || fail "the screenshot is $size, not 320x200"
else
  fail "Print Screen wrote no botnim-0001.png"
fi

# Any key closes the end screen; "2" in the menu quits.
xdotool key --window "$window" --delay 150 space 2 2>/dev/null
wt_wait_for_exit "$game_pid" 20
[[ $status == 0 ]] || fail "botnim ended with status $status after the quit key"

"$replay" --dir "$reference" --seed 1 --keys "$script SPACE 2" >/dev/null 2>&1
# The reference directory now holds the CONFIG.BOT of the same keys.
expected_config=$(od -An -tx1 "$reference/CONFIG.BOT")
actual_config=$(od -An -tx1 "$game/CONFIG.BOT")
[[ $actual_config == "$expected_config" ]] ||
  fail "CONFIG.BOT holds$actual_config, the replay's holds$expected_config"
[[ $actual_config == " 02 00 02 00 3a 00" ]] ||
  fail "CONFIG.BOT holds$actual_config, not the slower speed 2, palette 2, marker 58"

# --- The sound: every shot's sweep of four rising tones. -------------------------
count_sweeps() {
  python3 - "$1" "$2" <<'PYTHON'
import struct, sys
path, header = sys.argv[1], int(sys.argv[2])
data = open(path, 'rb').read()[header:]
n = len(data) // 2
s = struct.unpack('<%dh' % n, data[:2 * n])
# Where the window's queue runs dry (a busy machine) the device plays exact
# zeros, which may fall inside a tone: long runs of them are left out, so a
# tone cut by one is still one tone.
kept_samples, run = [], 0
for v in s:
    run = run + 1 if v == 0 else 0
    if run < 32:
        kept_samples.append(v)
s = kept_samples
n = len(s)
# Rising edges of the square wave, placed between samples by their weight.
edges, i = [], 0
while i < n - 1:
    if s[i + 1] - s[i] > 3000:
        j, weight, at = i, 0, 0.0
        while j < n - 1 and s[j + 1] - s[j] > 0:
            d = s[j + 1] - s[j]
            weight += d
            at += d * (j + 0.5)
            j += 1
        edges.append(at / weight)
        i = j
    else:
        i += 1
# Each period between edges is one of the sweep's pitches or none.
tones = [2501.4, 2755.6, 3005.5, 3251.2]
runs = []
for a, b in zip(edges, edges[1:]):
    f = 48000 / (b - a)
    t = next((k for k, p in enumerate(tones) if abs(f - p) < p * 0.03), None)
    if runs and runs[-1][0] == t:
        runs[-1][1] += 1
    else:
        runs.append([t, 1])
# The edge where one tone gives way to the next belongs to neither.
kept = []
for t, length in runs:
    if t is None and length <= 2:
        continue
    if kept and kept[-1][0] == t:
        kept[-1][1] += length
    else:
        kept.append([t, length])
# A sweep: the four pitches in rising order, each for at least three periods.
print(sum(1 for k in range(len(kept) - 3)
          if all(kept[k + m][0] == m and kept[k + m][1] >= 3 for m in range(4))))
PYTHON
}
expected_sweeps=$(count_sweeps "$reference/sound.wav" 44)
heard_sweeps=$(count_sweeps "$game/audio.raw" 0)
[[ $expected_sweeps == 15 ]] || fail "the replay's sound has $expected_sweeps sweeps, not 15"
[[ $heard_sweeps == "$expected_sweeps" ]] ||
  fail "the window played $heard_sweeps sweeps, the replay $expected_sweeps"

# --- SIGTERM ends the program in order: settings saved, status 0. ----------------
start_botnim "$game"
xdotool key --window "$window" plus  # back to the fastest speed
# Stopped once the menu shows the faster speed's marker.
wt_wait_for_picture "$window" "$(menu_reference "$game" "+" plus)" "$menu_cells" 20 ||
  fail "the window did not show the faster speed"
kill -TERM "$game_pid"
wt_wait_for_exit "$game_pid" 20
[[ $status == 0 ]] || fail "botnim ended with status $status on SIGTERM"
actual_config=$(od -An -tx1 "$game/CONFIG.BOT")
[[ $actual_config == " 01 00 02 00 3b 00" ]] ||
  fail "after SIGTERM CONFIG.BOT holds$actual_config, not speed 1, palette 2, marker 59"

if ((failures > 0)); then
  for f in stdout stderr; do
    [[ -s $game/$f.txt ]] && echo "botnim's $f:" && cat "$game/$f.txt"
  done
fi
wt_finish "window end to end: all checks passed"
