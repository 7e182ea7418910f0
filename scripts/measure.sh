#!/usr/bin/env bash
# Whole-program figures of the botnim window, measured from outside with
# public tools: Xvfb for the X server, xdotool for plain keys, /usr/bin/time
# for peak memory, /proc/PID/task/*/schedstat for CPU time,
# /proc/PID/task/*/status for wake-ups, and botnim-frame-probe
# (bench/frame_probe) for the first menu frame, the frames and pixels the
# window sends (the X server's damage reports) and the key-press-to-screen
# latency.
#
#   scripts/measure.sh                  # all speeds, 5 s per sample
#   MEASURE_SECONDS=10 scripts/measure.sh
#   MEASURE_SPEEDS="5000" scripts/measure.sh
#   MEASURE_BOTNIM=/path/to/botnim scripts/measure.sh   # another build of the program
#   MEASURE_JOBS=4 scripts/measure.sh   # build jobs (default 8)
#   MEASURE_SCREEN=1920x1080x16 scripts/measure.sh   # another X screen (16-bit colour)
#
# For each speed (the delay_count of CONFIG.BOT: 32000 slowest, 5000, 1
# fastest) it starts botnim, times its window and the first menu frame,
# then in the menu: samples CPU (all threads, as a share of one core),
# voluntary context switches (wake-ups) a second, and, over the same span,
# frames presented and window pixels sent a second; times the steps of the
# menu figure's head sweep as they reach the screen (an interval beyond the
# sweep's own step by more than a display refresh is a late frame); times the
# palette key ("6", which changes every lit pixel). Then it starts a game
# with Enter and takes the same samples while the game waits for a move, and
# ends the program with SIGTERM (handled as a quit). Prints one table line
# per speed and place (menu, game). Needs the botnim program (SDL2 window).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$source_dir/build-bench
seconds=${MEASURE_SECONDS:-5}
speeds=${MEASURE_SPEEDS:-"32000 5000 1"}

bash scripts/install-deps.sh --measure

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
if [[ -n ${MEASURE_BOTNIM:-} ]]; then
  # Another build of the program: only the probe and the image files are needed from here.
  cmake --build "$build" -j "${MEASURE_JOBS:-8}" --target botnim-frame-probe >/dev/null
else
  cmake --build "$build" -j "${MEASURE_JOBS:-8}" >/dev/null
fi
botnim=${MEASURE_BOTNIM:-$build/botnim}
probe=$build/bench/botnim-frame-probe
for f in "$botnim" "$probe"; do
  [[ -x $f ]] || { echo "missing $f (is the SDL window built?)" >&2; exit 1; }
done
[[ -f $build/play/SCREEN.BIN ]] || { echo "missing $build/play (the image files)" >&2; exit 1; }

work=$(mktemp -d /tmp/botnim-measure.XXXXXX)
xvfb_pid=
botnim_pid=
cleanup() {
  [[ -n $botnim_pid ]] && kill "$botnim_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of our own on a display it picks itself.
source tests/scripts/lib/x_server.sh
x_start_server "${MEASURE_SCREEN:-1920x1080x24}" "$work" || { echo "$x_error" >&2; exit 1; }
xvfb_pid=$x_server_pid
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The window opens as measured, whatever size a player last left theirs at.
export XDG_CONFIG_HOME=$work/config

# CONFIG.BOT: delay_count, palette, speed_mark as little-endian 16-bit words.
write_config() {
  local delay=$1 palette=$2 mark=$3
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x' \
    $((delay & 255)) $((delay >> 8)) $((palette & 255)) 0 $((mark & 255)) 0)" \
    >"$work/play/CONFIG.BOT"
}
# The speed marker that belongs to a delay_count on the menu's ruler.
mark_of() {
  case $1 in 32000) echo 1 ;; 5000) echo 28 ;; 1) echo 59 ;; *) echo 1 ;; esac
}

# CPU time of all the process's threads, in nanoseconds.
cpu_ns() {
  local total=0 t
  for t in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$t" && total=$((total + run))
  done
  echo "$total"
}
# Voluntary context switches of all the process's threads: each is a wake-up
# after a sleep (a nap, a wait for the X server, the sound thread's sleeps).
wakeups() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
# Over the next N seconds: share of one core (percent) of botnim and of the X
# server (what the window's frames cost it), botnim's wake-ups a second, and
# the probe's frames, pixels and rectangles a second sent to the window.
# Threads that end during the span take their counts with them; the span is
# marked "*" when the set of threads changed.
sample() {
  local pid=$1 span=$2 a b xa xb w0 w1 t0 t1 tasks0 tasks1 traffic
  tasks0=$(ls /proc/"$pid"/task | tr '\n' ' ')
  a=$(cpu_ns "$pid"); xa=$(cpu_ns "$xvfb_pid"); w0=$(wakeups "$pid"); t0=$(date +%s%N)
  traffic=$("$probe" traffic --seconds "$span")
  b=$(cpu_ns "$pid"); xb=$(cpu_ns "$xvfb_pid"); w1=$(wakeups "$pid"); t1=$(date +%s%N)
  tasks1=$(ls /proc/"$pid"/task | tr '\n' ' ')
  local mark=""
  [[ $tasks0 == "$tasks1" ]] || mark="*"
  awk -v c=$((b - a)) -v x=$((xb - xa)) -v w=$((t1 - t0)) -v n=$((w1 - w0)) -v m="$mark" \
    -v t="$traffic" 'BEGIN {
    split(t, f, " ")
    printf "%.2f%s %.2f %.0f %s %s\n", 100 * c / w, m, 100 * x / w, n * 1e9 / w, f[2], f[4] }'
}

row() { printf '%-6s %-5s %9s %8s %9s %8s %8s %8s %11s %11s %11s %8s %5s\n' "$@"; }
row speed place window_ms first_ms cpu% xserver% wakeup/s frames/s pixels/s sweep_med_ms \
  sweep_max_ms key_ms peak_MiB
for speed in $speeds; do
  rm -rf "$work/play" && cp -r "$build/play" "$work/play"
  write_config "$speed" 2 "$(mark_of "$speed")"
  cd "$work/play"
  start=$(date +%s%N)
  /usr/bin/time -f '%M %x' -o "$work/time.out" "$botnim" >"$work/botnim.log" 2>&1 &
  time_pid=$!
  cd "$source_dir"
  "$probe" wait-frame --since-ns "$start" >"$work/first.out"
  window=$(awk '/window_ms/ { print $2 }' "$work/first.out")
  first=$(awk '/frame_ms/ { print $2 }' "$work/first.out")
  botnim_pid=$(pgrep -P "$time_pid" -x botnim | head -1)
  sleep 1
  read -r menu_cpu menu_x menu_wake menu_frames menu_pixels < <(sample "$botnim_pid" "$seconds")
  read -r sweep_median sweep_max < <("$probe" changes --seconds "$seconds" |
    awk '{ print $7, $9 }')
  key=$("$probe" latency --key 6 --trials 8 --timeout-ms 5000 | awk '/latency_ms/ { print $3 }')
  xdotool key Return
  sleep 1
  read -r game_cpu game_x game_wake game_frames game_pixels < <(sample "$botnim_pid" "$seconds")
  kill -TERM "$botnim_pid"
  wait "$time_pid" || true
  botnim_pid=
  read -r peak_kib status < <(tail -1 "$work/time.out")
  peak=$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')
  [[ $status == 0 ]] || echo "botnim ended with status $status" >&2
  row "$speed" menu "$window" "$first" "$menu_cpu" "$menu_x" "$menu_wake" "$menu_frames" \
    "$menu_pixels" "$sweep_median" "$sweep_max" "$key" "$peak"
  row "$speed" game - - "$game_cpu" "$game_x" "$game_wake" "$game_frames" "$game_pixels" - - - -
done
