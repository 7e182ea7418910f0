#!/usr/bin/env bash
# The window's picture on the displays that do not take its fastest way:
# - an X server of 16-bit colour: the menu as botnim-replay draws it, each
#   colour as near as 16 bits come (black exactly black), nothing on stderr;
# - an X server without shared memory (MIT-SHM): the menu exactly, and not a
#   line on stderr (Xlib complained of the missing extension at every start);
# - Wayland (weston, nested in an X server of the test's own: SDL's Wayland
#   driver crashes on a weston without a seat, as its headless backend is):
#   the window opens instead of "Program Requires CGA Graphics.", weston
#   shows its menu, and SIGTERM ends it as a quit, settings saved.
#
# CTest labels: no-sanitizer
# CTest resource lock: cpu_hungry
# (The window runs the system's X11, Wayland and GL libraries, whose own
# allocations the leak checker would report.)
#
# Usage: window_presenters.sh BUILD_DIR SOURCE_DIR (PRESENTERS_BOTNIM=PATH
# runs another build of the program against the same checks). Exit 77 (skipped) when
# Xvfb, openbox, xdotool, xwd or ImageMagick is missing or botnim was not
# built; the Wayland part is skipped alone when weston is not installed.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
botnim=${PRESENTERS_BOTNIM:-$build/botnim}
replay=$build/botnim-replay
for tool in Xvfb openbox xdotool xwd xwininfo convert compare python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built (BOTNIM_WITH_SDL off?)"
[[ -x $replay ]] || skip "$replay was not built"
wt_need_images "$build"
export SDL_AUDIODRIVER=dummy

# The menu as the runner draws it, at the fast game directory's settings.
wt_fast_game_dir "$work/reference"
"$replay" --dir "$work/reference" --seed 1 --keys "" --png "$work/menu.png" >/dev/null 2>&1 ||
  fail "botnim-replay drew no menu"
menu_cells=$(wt_cells 6 19 6 35)

# Pixels of window $1 in rectangle $3 that differ from picture $2 by more
# than $4 (a percentage of the colour's range) in any channel.
differing_pixels() {
  wt_capture_window "$1" "$work/shot.png" || { echo capture-failed; return; }
  convert "$work/shot.png" -crop "$3" +repage "$work/shot-part.png" 2>/dev/null
  convert "$2" -crop "$3" +repage "$work/wanted-part.png" 2>/dev/null
  compare -metric AE -fuzz "$4%" "$work/shot-part.png" "$work/wanted-part.png" null: 2>&1
}
shows_menu() { [[ $(differing_pixels "$1" "$work/menu.png" "$menu_cells" "$2") == 0 ]]; }

# Starts botnim in a fresh game directory $1 on the display of the moment;
# sets game_pid and window.
start_window() {
  wt_fast_game_dir "$1"
  (cd "$1" && exec "$botnim" >"$1/stdout.txt" 2>"$1/stderr.txt") &
  game_pid=$!
  wt_track "$game_pid"
  window=$(timeout 20 xdotool search --sync --pid "$game_pid" --name '^Botling Nim$' | head -n1)
}

# Ends the window with SIGTERM; it must end as a quit does, saying nothing.
end_window() {
  kill -TERM "$game_pid"
  wt_wait_for_exit "$game_pid" 10
  [[ $status == 0 ]] || fail "$1: botnim ended with status $status after SIGTERM"
  [[ ! -s $2/stderr.txt ]] || fail "$1: botnim said on stderr: $(head -c 300 "$2/stderr.txt")"
  [[ ! -s $2/stdout.txt ]] || fail "$1: botnim said on stdout: $(head -c 300 "$2/stdout.txt")"
}

# --- 16-bit colour ------------------------------------------------------------
wt_start_xvfb 1280x1024x16
wt_start_window_manager
start_window "$work/depth16"
if [[ -z $window ]]; then
  fail "16-bit: no window appeared; stderr: $(cat "$work/depth16/stderr.txt")"
else
  # 5 or 6 bits a channel: within 4% of each colour of the palette.
  wt_poll=0.25 wt_wait_until 10 shows_menu "$window" 4 ||
    fail "16-bit: the menu's texts differ from the runner's in $(differing_pixels "$window" "$work/menu.png" "$menu_cells" 4) pixels"
  # Colour 0 (black in the menu's right margin, screen pixel 300,100) is
  # the pixel value 0, black to the bit; it showed as #080008. Read from the
  # window's own 16-bit pixels (ImageMagick's reading of a 16-bit window
  # dump is itself off by a step).
  xwd -silent -id "$window" >"$work/depth16.xwd" 2>/dev/null
  black=$(python3 - "$work/depth16.xwd" <<'PY'
import struct, sys
dump = open(sys.argv[1], 'rb').read()
header = struct.unpack('>25I', dump[:100])
size, width, height, per_line, colours = header[0], header[4], header[5], header[12], header[19]
x, y = width * 300 // 320 + 1, height * 100 // 200 + 1
at = size + colours * 12 + y * per_line + x * 2
print(dump[at:at + 2].hex())
PY
  )
  [[ $black == 0000 ]] || fail "16-bit: colour 0 is the pixel value 0x$black, not 0"
  end_window 16-bit "$work/depth16"
fi
kill "$x_wm_pid" "$x_server_pid" 2>/dev/null
wait "$x_wm_pid" "$x_server_pid" 2>/dev/null

# --- No shared memory ---------------------------------------------------------
x_start_server_without_shm() {
  rm -f "$work/x-display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -extension MIT-SHM \
    3>"$work/x-display" 2>"$work/xvfb.log" &
  x_server_pid=$!
  wt_track "$x_server_pid"
  x_wait_until 10 test -s "$work/x-display" || skip "Xvfb without MIT-SHM did not start"
  export DISPLAY=:$(head -n1 "$work/x-display")
  x_wait_until 10 x_display_answers || skip "the X server on $DISPLAY does not answer"
}
x_start_server_without_shm
wt_start_window_manager
start_window "$work/noshm"
if [[ -z $window ]]; then
  fail "without MIT-SHM: no window appeared; stderr: $(cat "$work/noshm/stderr.txt")"
else
  wt_poll=0.25 wt_wait_until 10 shows_menu "$window" 0 ||
    fail "without MIT-SHM: the menu's texts differ from the runner's in $(differing_pixels "$window" "$work/menu.png" "$menu_cells" 0) pixels"
  end_window "without MIT-SHM" "$work/noshm"
fi
kill "$x_wm_pid" "$x_server_pid" 2>/dev/null
wait "$x_wm_pid" "$x_server_pid" 2>/dev/null

# --- Wayland ------------------------------------------------------------------
if ! command -v weston >/dev/null; then
  echo "skipped the Wayland part: weston is not installed"
else
  wt_start_xvfb 1280x1024x24
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  weston --backend=x11-backend.so --socket=botnim-test --idle-time=0 >"$work/weston.log" 2>&1 &
  weston_pid=$!
  wt_track "$weston_pid"
  wt_wait_until 20 test -S "$XDG_RUNTIME_DIR/botnim-test" || skip "weston did not start: $(tail -n3 "$work/weston.log")"
  # weston's own output window in the X server, where its keyboard is.
  # (It names itself in a way xdotool's search does not read.)
  weston_output() { output=$(xwininfo -root -tree 2>/dev/null | awk '/"Weston Compositor/ { print $1; exit }'); [[ -n $output ]]; }
  wt_wait_until 20 weston_output
  [[ -n $output ]] || skip "weston shows no output window"
  dir=$work/wayland
  wt_fast_game_dir "$dir"
  (cd "$dir" && exec env -u DISPLAY WAYLAND_DISPLAY=botnim-test SDL_VIDEODRIVER=wayland \
    "$botnim" >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  game_pid=$!
  wt_track "$game_pid"
  # Let it start (a refusal would end it at once); then the menu must show
  # in weston's output, which draws what the window gave it: the menu's
  # palette 2 has a yellow (#FFFF55) nothing of weston's own has.
  sleep 2
  if wt_is_gone "$game_pid"; then
    wt_wait_for_exit "$game_pid" 1
    fail "Wayland: botnim ended at once (status $status): $(cat "$dir/stdout.txt" "$dir/stderr.txt")"
  else
    yellow_pixels() {
      xwd -silent -id "$output" 2>/dev/null |
        convert xwd:- -fill black +opaque '#FFFF55' -fill white -opaque '#FFFF55' \
          -format '%[fx:int(mean*w*h)]' info: 2>/dev/null
    }
    shows_game() { (($(yellow_pixels || echo 0) > 2000)); }
    wt_poll=0.25 wt_wait_until 10 shows_game ||
      fail "Wayland: weston's output shows $(yellow_pixels) pixels of the menu's yellow"
    kill -TERM "$game_pid"
    wt_wait_for_exit "$game_pid" 10
    [[ $status == 0 ]] || fail "Wayland: after SIGTERM botnim ended with status $status"
    [[ ! -s $dir/stdout.txt ]] || fail "Wayland: botnim printed: $(cat "$dir/stdout.txt")"
    config=$(od -An -tx1 "$dir/CONFIG.BOT" | tr -s ' ')
    [[ $config == " 01 00 02 00 3b 00" ]] || fail "Wayland: CONFIG.BOT holds$config after the end"
  fi
fi

wt_finish "window presenters: 16-bit colour, no shared memory and Wayland all show the game"
