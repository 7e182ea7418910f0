#!/usr/bin/env bash
# CTest labels: no-sanitizer
# The real window under a virtual X server, stopped from outside at every
# stage of a run: SIGTERM, SIGINT and closing the window at start-up, in the
# menu, on the help page, during move entry, during a firing sequence and on
# the end screen. Each must end the program in order: exit status 0, the
# settings saved, no process left. Also: no audio device means silent play,
# and no display means "Program Requires CGA Graphics." and status 0.
# Arguments: BUILD_DIR SOURCE_DIR (as CTest gives them).
# Exit 77 (skipped) without Xvfb, xdotool, a C compiler with Xlib, or the
# botnim program, and in a sanitizer build.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"
build_dir=$(cd "$1" && pwd)
botnim="$build_dir/botnim"
replay="$build_dir/botnim-replay"
play_dir="$build_dir/play"

grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
for tool in Xvfb xdotool xwd convert compare; do
  command -v "$tool" >/dev/null || skip "$tool not found"
done
[[ -x "$botnim" ]] || skip "$botnim not built"
[[ -x "$replay" ]] || skip "$replay not built"
ls "$play_dir"/*.BIN >/dev/null 2>&1 || skip "no image files in $play_dir"

# Closing a window as a window manager does: the WM_DELETE_WINDOW message.
cat >"$work/close_window.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  Window window = (Window)strtoul(argv[1], NULL, 0);
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}
EOF
cc -o "$work/close_window" "$work/close_window.c" -lX11 2>/dev/null || skip "cannot build a WM_DELETE_WINDOW sender (Xlib)"

wt_start_xvfb 800x600x24
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# CONFIG.BOT bytes of three little-endian 16-bit words.
config_bytes() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x' \
    $(($1 & 255)) $((($1 >> 8) & 255)) $(($2 & 255)) $((($2 >> 8) & 255)) \
    $(($3 & 255)) $((($3 >> 8) & 255)))"
}

# A game directory with the pictures and a CONFIG.BOT of delay 3000,
# palette 1, mark 30: quick enough to reach every stage in seconds, slow
# enough that a firing sequence lasts a while.
new_game_dir() {
  local dir="$work/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$play_dir"/*.BIN "$dir/"
  config_bytes 3000 1 30 >"$dir/CONFIG.BOT"
  echo "$dir"
}

start_botnim() {  # dir -> sets pid and window
  (cd "$1" && exec "$botnim" >"$1/stdout" 2>"$1/stderr") &
  pid=$!
  wt_track "$pid"
  window=$(wt_window_of "$pid" 10)
}

press() {  # keys...: they queue in the keyboard buffer and are read in order
  xdotool key --window "$window" --delay 100 "$@" 2>/dev/null
}

# Processes still running in a game directory (by their working directory).
left_running() {
  local p
  for p in $(pgrep -x botnim); do
    [[ "$(readlink "/proc/$p/cwd" 2>/dev/null)" == "$1" ]] && echo -n "$p "
  done
}

# What the screen shows at a stage, from the headless runner with the same
# files, keys and settings: sets `picture` and `cells`, the part of the
# screen that proves the stage was reached (texts only: the figures move at
# random). $1: the stage's name, $2: its key script, $3: the cells, $4: when
# set, a snapshot that many virtual ms after the last key was read instead
# of the screen where the keys ran out.
reference() {
  local dir="$work/reference-$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$play_dir"/*.BIN "$dir/"
  config_bytes 3000 1 30 >"$dir/CONFIG.BOT"
  picture="$work/reference-$1.png"
  cells=$3
  if [[ -n ${4:-} ]]; then
    "$replay" --dir "$dir" --seed 1 --keys "$2" --trace "$dir/trace.txt" >/dev/null 2>&1
    local last_key_ms
    last_key_ms=$(awk '$2 == "key" {t = $1} END {printf "%d", t / 1000}' "$dir/trace.txt")
    "$replay" --dir "$dir" --seed 1 --keys "$2 wait:$(($4 + 100))" \
      --snap "$((last_key_ms + $4)):$picture" >/dev/null 2>&1
  else
    "$replay" --dir "$dir" --seed 1 --keys "$2" --png "$picture" >/dev/null 2>&1
  fi
}

# The keys that bring a fresh run to each stage (the "+" first makes the
# settings differ from the file's, so that saving them shows), as typed and
# as a key script, and what proves the stage was reached. A stage of
# "startup" stops the program as soon as its window shows.
stage_keys() {
  case $1 in
    startup) ;;
    menu) echo "plus" ;;
    help) echo "plus F1" ;;
    move_entry) echo "plus Return" ;;
    firing) echo "plus Return 1 7" ;;
    end_screen) echo "plus Return Escape" ;;
  esac
}
stage_reference() {
  case $1 in
    menu) reference menu "+" "$(wt_cells 6 19 6 35)" ;;
    help) reference help "+ F1" "$(wt_cells 3 23 2 39)" ;;
    move_entry) reference move_entry "+ ENTER" "$(wt_cells 22 23 7 35)" ;;
    # The move's echo on row 2 stands while the gunner fires.
    firing) reference firing "+ ENTER 1 7" "$(wt_cells 2 2 6 36)" 400 ;;
    end_screen) reference end_screen "+ ENTER ESC" "$(wt_cells 11 14 14 31)" ;;
  esac
}

for stage in startup menu help move_entry firing end_screen; do
  [[ $stage == startup ]] || stage_reference "$stage"
  for ending in SIGTERM SIGINT close; do
    name="$stage-$ending"
    dir=$(new_game_dir "$name")
    start_botnim "$dir"
    if [[ -z "$window" ]]; then
      fail "$name: no window appeared"
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      continue
    fi
    if [[ $stage != startup ]]; then
      # shellcheck disable=SC2046
      press $(stage_keys "$stage")
      wt_wait_for_picture "$window" "$picture" "$cells" 20 || fail "$name: the stage did not show"
    fi
    case $ending in
      SIGTERM) kill -TERM "$pid" ;;
      SIGINT) kill -INT "$pid" ;;
      close) "$work/close_window" "$window" ;;
    esac
    wt_wait_for_exit "$pid" 10
    [[ $status == 0 ]] || fail "$name: exit status $status, not 0"
    left=$(left_running "$dir")
    [[ -z "$left" ]] || fail "$name: processes left running: $left"
    if [[ $stage == startup ]]; then
      # Stopped before or after the settings were read: the file is either
      # untouched or rewritten with what it held.
      expected=$(config_bytes 3000 1 30 | od -An -tx1)
    else
      # "+" from 3000 gives 2000, and the mark moves from 30 to 31.
      expected=$(config_bytes 2000 1 31 | od -An -tx1)
    fi
    actual=$(od -An -tx1 "$dir/CONFIG.BOT" 2>/dev/null)
    [[ "$actual" == "$expected" ]] || fail "$name: CONFIG.BOT holds [$actual], not [$expected]"
    echo "$name: status $status, CONFIG.BOT [$actual]"
  done
done

# No audio device: the game plays silently and quits as usual.
dir=$(new_game_dir no-audio)
SDL_AUDIODRIVER=no-such-driver start_botnim "$dir"
if [[ -z "$window" ]]; then
  fail "no-audio: no window appeared"
  kill -KILL "$pid" 2>/dev/null
else
  # A move is played (its shot sounds nowhere), then the game is cancelled,
  # the end screen closed and the menu quit.
  press plus Return 1 1
  reference no-audio "+ ENTER 1 1" "$(wt_cells 22 23 7 35)"
  wt_wait_for_picture "$window" "$picture" "$cells" 20 || fail "no-audio: the second turn did not show"
  press Escape x Escape
  wt_wait_for_exit "$pid" 10
  [[ $status == 0 ]] || fail "no-audio: exit status $status, not 0"
  actual=$(od -An -tx1 "$dir/CONFIG.BOT")
  [[ "$actual" == "$(config_bytes 2000 1 31 | od -An -tx1)" ]] ||
    fail "no-audio: CONFIG.BOT holds [$actual]"
  echo "no-audio: status $status"
fi

# No display at all: the message, status 0, nothing written.
dir=$(new_game_dir no-display)
(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 10 "$botnim" \
  >"$dir/stdout" 2>"$dir/stderr")
status=$?
[[ $status == 0 ]] || fail "no-display: exit status $status, not 0"
grep -qF "Program Requires CGA Graphics." "$dir/stdout" ||
  fail "no-display: the message is missing (stdout: $(head -c 200 "$dir/stdout"))"
[[ "$(od -An -tx1 "$dir/CONFIG.BOT")" == "$(config_bytes 3000 1 30 | od -An -tx1)" ]] ||
  fail "no-display: CONFIG.BOT changed"
echo "no-display: status $status, $(cat "$dir/stdout")"

wt_finish "faults_window: all cases ended in order"
