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
build_dir=$(cd "$1" && pwd)
botnim="$build_dir/botnim"
play_dir="$build_dir/play"

skip() {
  echo "faults_window: $*, skipped"
  exit 77
}
grep -q '^BOTNIM_SANITIZE:BOOL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null && skip "sanitizer build"
command -v Xvfb >/dev/null || skip "Xvfb not found"
command -v xdotool >/dev/null || skip "xdotool not found"
[[ -x "$botnim" ]] || skip "$botnim not built"
ls "$play_dir"/*.BIN >/dev/null 2>&1 || skip "no image files in $play_dir"

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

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

# A free display number: no lock file and no socket.
for number in $(seq 71 140); do
  [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
  Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1 && break 2
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
[[ -n "$xvfb_pid" ]] || skip "could not start Xvfb"
export DISPLAY=":$number"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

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
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
}

press() {  # keys... (each followed by a pause for the menu's head sweep)
  for key in "$@"; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers "$key"
    sleep 0.4
  done
}

# Processes still running in a game directory (by their working directory).
left_running() {
  local p
  for p in $(pgrep -x botnim); do
    [[ "$(readlink "/proc/$p/cwd" 2>/dev/null)" == "$1" ]] && echo -n "$p "
  done
}

# Waits up to 10 s for the program to end and sets `status` to its exit
# status ("hung" when it had to be killed). It runs in this shell, not in a
# command substitution, since only the parent can collect the status.
wait_end() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=hung
    return
  fi
  wait "$pid"
  status=$?
}

# The keys that bring a fresh run to each stage (the "+" first makes the
# settings differ from the file's, so that saving them shows). A stage of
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

for stage in startup menu help move_entry firing end_screen; do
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
    # shellcheck disable=SC2046
    [[ $stage == startup ]] || press $(stage_keys "$stage")
    # The end screen comes after the board has blown up.
    [[ $stage == end_screen ]] && sleep 3
    [[ $stage == firing ]] && sleep 0.1
    # BOTNIM_FAULTS_SHOTS=<dir> keeps a picture of the screen at the moment
    # of each stop, to see that each stage was really reached.
    if [[ -n "${BOTNIM_FAULTS_SHOTS:-}" ]]; then
      mkdir -p "$BOTNIM_FAULTS_SHOTS"
      xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$BOTNIM_FAULTS_SHOTS/$name.png" 2>/dev/null
    fi
    case $ending in
      SIGTERM) kill -TERM "$pid" ;;
      SIGINT) kill -INT "$pid" ;;
      close) "$work/close_window" "$window" ;;
    esac
    wait_end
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
  press plus Return 1 1
  sleep 1
  press Escape x Escape
  wait_end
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

if ((failures > 0)); then
  echo "faults_window: $failures failure(s)"
  exit 1
fi
echo "faults_window: all cases ended in order"
