#!/usr/bin/env bash
# Whole-program figures of the botnim window, measured from outside with
# public tools: Xvfb for the X server, xdotool for plain keys, /usr/bin/time
# for peak memory, /proc/PID/task/*/schedstat for CPU time, and
# botnim-frame-probe (bench/frame_probe) for the first menu frame and the
# key-press-to-screen latency.
#
#   scripts/measure.sh                  # all speeds, 5 s per CPU sample
#   MEASURE_SECONDS=10 scripts/measure.sh
#   MEASURE_SPEEDS="5000" scripts/measure.sh
#
# For each speed (the delay_count of CONFIG.BOT: 32000 slowest, 5000, 1
# fastest) it starts botnim, times its window and the first menu frame,
# samples the CPU in the menu, times the steps of the menu figure's head sweep
# as they reach the screen (an interval beyond the sweep's own step by more
# than a display refresh is a late frame), times the palette key ("6", which
# changes every lit pixel) in the menu, starts a game with Enter, samples the CPU while the game waits for a
# move, and ends the program with SIGTERM (handled as a quit). Prints one
# table line per speed. Needs the botnim program (SDL2 window) to be built.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$source_dir/build-bench
seconds=${MEASURE_SECONDS:-5}
speeds=${MEASURE_SPEEDS:-"32000 5000 1"}

bash scripts/install-deps.sh --test
extra=()
for p in time libxtst-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || extra+=("$p")
done
if ((${#extra[@]})); then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${extra[@]}" >/dev/null
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
botnim=$build/botnim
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

# A display number nobody uses.
display_number=$((90 + RANDOM % 100))
while [[ -e /tmp/.X11-unix/X$display_number || -e /tmp/.X$display_number-lock ]]; do
  display_number=$((display_number + 1))
done
export DISPLAY=:$display_number
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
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
# Share of one core used over the next N seconds, in percent.
cpu_percent() {
  local pid=$1 span=$2 a b t0 t1
  a=$(cpu_ns "$pid"); t0=$(date +%s%N)
  sleep "$span"
  b=$(cpu_ns "$pid"); t1=$(date +%s%N)
  awk -v c=$((b - a)) -v w=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * c / w }'
}

row() { printf '%-7s %9s %9s %9s %11s %11s %11s %9s %8s %5s\n' "$@"; }
row speed window_ms first_ms menu_cpu% sweep_med_ms sweep_max_ms menu_key_ms game_cpu% \
  peak_MiB exit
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
  menu_cpu=$(cpu_percent "$botnim_pid" "$seconds")
  read -r sweep_median sweep_max < <("$probe" changes --seconds "$seconds" |
    awk '{ print $7, $9 }')
  key=$("$probe" latency --key 6 --trials 8 --timeout-ms 5000 | awk '/latency_ms/ { print $3 }')
  xdotool key Return
  sleep 1
  game_cpu=$(cpu_percent "$botnim_pid" "$seconds")
  kill -TERM "$botnim_pid"
  wait "$time_pid" || true
  botnim_pid=
  read -r peak_kib status < <(tail -1 "$work/time.out")
  row "$speed" "$window" "$first" "$menu_cpu" "$sweep_median" "$sweep_max" "$key" "$game_cpu" \
    "$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')" "$status"
done
