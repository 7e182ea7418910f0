#!/usr/bin/env bash
# What the window hands its sound device, against botnim-replay --wav of the
# same keys: the window runs under Xvfb and openbox with SDL's disk audio
# driver (every sample the device plays, into a file), keys typed as real X
# key events, and --record keeping the keys at their virtual times, which
# the replay plays back exactly. Three shots at full volume must be the
# replay's samples within 1 % of full scale (the silence the device plays
# where the queue ran dry left out); F9 five times (real key events, which
# the game never reads) takes the volume to 50, the next shot then has a
# sixteenth of the replay's energy (a quarter of the amplitude) within 2 %,
# and the window remembers volume 50 in its state file. Then --volume=0 plays silence and --speaker=raw the raw
# signal of the replay's --speaker=raw.
#
# CTest labels: no-sanitizer
# CTest resource lock: cpu_hungry
#
# Usage: window_sound.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when Xvfb,
# openbox, xdotool or python3 is missing, or botnim was not built.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
botnim=$build/botnim
replay=$build/botnim-replay
for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built (BOTNIM_WITH_SDL off?)"
[[ -x $replay ]] || skip "$replay was not built"
wt_need_images "$build"
wt_start_xvfb 1280x1024x24
wt_start_window_manager

# A game directory with the images and the shipped CONFIG.BOT: at its speed
# a shot's burst and sweep stand apart from the next shot's.
shipped_game_dir() {
  mkdir -p "$1"
  cp "${images[@]}" "$1/"
  cp "$build/settings/CONFIG.BOT" "$1/CONFIG.BOT"
}

# Starts botnim in directory $1 with options $2...; its sound goes to
# $1/audio.raw (SDL's disk driver starts its file anew each time the device
# opens, so it writes into a pipe whose reader keeps appending). Sets
# $game_pid and $window.
start_botnim() {
  local dir=$1
  shift
  mkfifo "$dir/audio.pipe"
  cat 0<>"$dir/audio.pipe" >>"$dir/audio.raw" &
  wt_track $!
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.pipe" \
    "$botnim" "$@" >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  game_pid=$!
  wt_track "$game_pid"
  window=$(timeout 20 xdotool search --sync --pid "$game_pid" --name '^Botling Nim$' | head -n1)
  [[ -n $window ]] || { echo "no window appeared; stderr: $(cat "$dir/stderr.txt")"; exit 1; }
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}

# The sound analysis of 16-bit files (a WAV's header skipped): the
# stretches of sound, split where at least 10 ms stay near silence, and the
# comparisons below.
analyse() {
  python3 - "$@" <<'PYTHON'
import struct, sys

def samples(path):
    data = open(path, 'rb').read()
    if data[:4] == b'RIFF':
        data = data[44:]
    n = len(data) // 2
    return struct.unpack('<%dh' % n, data[:2 * n])

def sounds(s, quiet=64, gap=480):
    # (first, last + 1) of each stretch of sound.
    found, start, last = [], -1, -1
    for i, v in enumerate(s):
        if abs(v) <= quiet:
            continue
        if start >= 0 and i - last > gap:
            found.append((start, last + 1))
            start = -1
        if start < 0:
            start = i
        last = i
    if start >= 0:
        found.append((start, last + 1))
    return found

command = sys.argv[1]
if command == 'count':
    print(len(sounds(samples(sys.argv[2]))))
elif command == 'loudest':
    print(max((abs(v) for v in samples(sys.argv[2])), default=0))
elif command in ('compare', 'rest'):
    # The device plays silence (exact zeros) wherever the window's queue
    # runs dry, so both are compared without their zeros: the samples the
    # window made, in order.
    #   compare WINDOW REPLAY N: the window's samples against the replay's
    #     up to the end of its Nth sound: the largest difference, in % of
    #     full scale.
    #   rest WINDOW REPLAY N: the energy of the window's samples after
    #     those, as a share of the replay's after its Nth sound.
    heard, wanted = samples(sys.argv[2]), samples(sys.argv[3])
    n = int(sys.argv[4])
    found = sounds(wanted)
    if len(found) < n:
        print('the replay has %d sounds' % len(found))
        sys.exit(1)
    end = found[n - 1][1]
    a = [v for v in wanted[:end] if v != 0]
    b = [v for v in heard if v != 0]
    if command == 'compare':
        if len(b) < len(a):
            print('the window made %d samples, the replay %d' % (len(b), len(a)))
            sys.exit(1)
        print('%.3f' % (max(abs(x - y) for x, y in zip(a, b)) * 100 / 32768))
    else:
        rest_wanted = sum(v * v for v in wanted[end:])
        rest_heard = sum(v * v for v in b[len(a):])
        print('%.4f' % (rest_heard / rest_wanted if rest_wanted else 0))
PYTHON
}

# Whether file $1 holds at least $2 sounds.
sounds_at_least() { (($(analyse count "$1") >= $2)); }
# Waits until the window has shut its sound device after the last sound
# (its file stops growing), at most $2 seconds.
device_shut() {
  local before
  before=$(stat -c %s "$1")
  sleep 1.5
  [[ $(stat -c %s "$1") == "$before" ]]
}
wait_for_device_shut() { wt_poll=0 wt_wait_until "$2" device_shut "$1"; }
# Whether recording $1 holds at least $2 keys.
keys_recorded() { (($(grep -c '^wait:[0-9]* ' "$1") >= $2)); }
grew_beyond() { (($(stat -c %s "$1") >= $2)); }

# --- Three shots at full volume, one at 50 after F9 five times. ---------------
game=$work/game
shipped_game_dir "$game"
start_botnim "$game" --record "$work/game.keys"
# Keys queue in the keyboard buffer and are read when the game asks.
xdotool key --delay 150 Return 1 3
wt_poll=0.5 wt_wait_until 30 sounds_at_least "$game/audio.raw" 4 ||
  fail "the window played $(analyse count "$game/audio.raw") sounds of the three shots, not 4"
wait_for_device_shut "$game/audio.raw" 20
xdotool key --delay 100 F9 F9 F9 F9 F9
# Player 2 takes one from row 2.
xdotool key --delay 150 2 1
wt_poll=0.5 wt_wait_until 30 sounds_at_least "$game/audio.raw" 6 ||
  fail "the window played no sound of the fourth shot"
wait_for_device_shut "$game/audio.raw" 20
kill -TERM "$game_pid"
wt_wait_for_exit "$game_pid" 20
[[ $status == 0 ]] || fail "botnim ended with status $status on SIGTERM"
grep -qx 'volume 50' "$XDG_CONFIG_HOME/botling-nim/window" ||
  fail "the window state holds $(grep volume "$XDG_CONFIG_HOME/botling-nim/window" || echo no volume)"

reference=$work/reference
shipped_game_dir "$reference"
"$replay" --dir "$reference" --keys-file "$work/game.keys" --wav "$work/replay.wav" >/dev/null ||
  fail "botnim-replay could not replay the recording"
full=$(analyse compare "$game/audio.raw" "$work/replay.wav" 4)
echo "three shots at volume 100: at most $full % of full scale from the replay's samples"
awk -v d="$full" 'BEGIN { exit !(d + 0 == d && d <= 1) }' ||
  fail "the window's three shots differ from the replay's by $full % of full scale"
# A quarter of the amplitude: a sixteenth of the energy.
half=$(analyse rest "$game/audio.raw" "$work/replay.wav" 4)
echo "the shot at volume 50: $half of the replay's energy (a quarter of the amplitude: 0.0625)"
awk -v r="$half" 'BEGIN { exit !(r + 0 == r && r >= 0.0625 * 0.98 && r <= 0.0625 * 1.02) }' ||
  fail "the shot after F9 x5 has $half of the replay's energy, not a sixteenth"

# --- --volume=0: silence; --speaker=raw: the raw signal. ----------------------
for run in silent raw; do
  dir=$work/$run
  shipped_game_dir "$dir"
  if [[ $run == silent ]]; then
    start_botnim "$dir" --volume=0 --record "$work/$run.keys"
  else
    start_botnim "$dir" --volume=100 --speaker=raw --record "$work/$run.keys"
  fi
  xdotool key --delay 150 Return 1 1
  # One shot, played whole: the game has read its three keys (the recording
  # is written as they are read), and the device has played the shot's
  # sound (silence at volume 0) and shut.
  wt_poll=0.25 wt_wait_until 30 keys_recorded "$work/$run.keys" 3 ||
    fail "$run: the game did not read the shot's keys"
  at_keys=$(stat -c %s "$dir/audio.raw")
  wt_poll=0.25 wt_wait_until 30 grew_beyond "$dir/audio.raw" $((at_keys + 9600)) ||
    fail "$run: the sound device played nothing of the shot"
  wait_for_device_shut "$dir/audio.raw" 20
  kill -TERM "$game_pid"
  wt_wait_for_exit "$game_pid" 20
done
loudest=$(analyse loudest "$work/silent/audio.raw")
[[ $loudest == 0 ]] || fail "at --volume=0 the window played samples up to $loudest"
shipped_game_dir "$work/raw-reference"
"$replay" --dir "$work/raw-reference" --keys-file "$work/raw.keys" --wav "$work/raw.wav" \
  --speaker=raw >/dev/null || fail "botnim-replay could not replay the raw recording"
raw=$(analyse compare "$work/raw/audio.raw" "$work/raw.wav" 2)
echo "--speaker=raw: at most $raw % of full scale from the replay's raw samples"
awk -v d="$raw" 'BEGIN { exit !(d + 0 == d && d <= 1) }' ||
  fail "the window's raw sound differs from the replay's --speaker=raw ($raw)"

wt_finish "the window plays the replay's samples, at its volume and in either sound"
