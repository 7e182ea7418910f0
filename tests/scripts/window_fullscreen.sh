#!/usr/bin/env bash
# The window under a real window manager (openbox in an X server of its
# own), as a player handles it: Alt+Enter to full screen and back, a
# resize to a tall window, then closing it through the window manager. The
# picture must fill the screen at 4:3 with black bars, come back to the
# window's size, stay letterboxed when the window is tall, and the program
# must end with status 0 and its settings saved. The window's size and full
# screen are remembered ($XDG_CONFIG_HOME/botling-nim/window): the next start
# opens at the size it was closed at, and in full screen after a close in
# full screen, with CONFIG.BOT untouched by either.
#
# CTest labels: no-sanitizer
#
# Usage: window_fullscreen.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when
# Xvfb, openbox, xdotool, xwininfo, xwd or ImageMagick is missing.
set -uo pipefail
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
botnim=$build/botnim
for tool in Xvfb openbox xdotool xwininfo xwd convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built"

wt_start_xvfb 1280x1024x24
wt_start_window_manager

mkdir "$work/game"
cp "$build"/play/*.BIN "$work/game"/
cp "$build/settings/CONFIG.BOT" "$work/game"/
# Starts the game and sets `game` and `window`.
start_game() {
  (cd "$work/game" && exec env SDL_AUDIODRIVER=dummy "$botnim") >"$work/botnim.log" 2>&1 &
  game=$!
  wt_track $game
  window=$(timeout 10 xdotool search --sync --name "^Botling Nim$" 2>/dev/null | head -1)
  [[ -n $window ]] || { cat "$work/botnim.log"; echo "FAIL: no window"; exit 1; }
}
start_game

size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# Colour of a root-window pixel, as ImageMagick's "srgb(r,g,b)".
pixel() { xwd -root -silent | convert xwd:- -format "%[pixel:p{$1,$2}]" info:; }

size_is() { [[ $(size) == "$1" ]]; }
pixel_is() { [[ $(pixel "$1" "$2") == "$3" ]]; }
# The menu is drawn once the frame's line shows at the window's left edge.
window_left_edge() {
  read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}')
  pixel_is $((x + 4)) $((y + 300)) "srgb(85,255,85)"  # screen column 1 at 3x
}
wt_poll=0.2 wt_wait_until 20 window_left_edge ||
  fail "the menu did not show in the window ($(xwininfo -id "$window" | grep -o "Map State: .*"))"

windowed=$(size)
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --window "$window" alt+Return
wt_wait_until 10 size_is 1280x1024 || fail "Alt+Enter gave $(size), not the full 1280x1024 screen"
# The picture follows the new size with the next frame.
wt_poll=0.2 wt_wait_until 10 pixel_is 5 512 "srgb(85,255,85)"
# 4:3 inside 1280x1024 is 1280x960: 32 black rows above and below.
[[ $(pixel 640 10) == "srgb(0,0,0)" ]] || fail "no black bar above the full-screen picture"
# The background's frame line is screen column 1: at 4x, x 4-7.
[[ $(pixel 5 512) == "srgb(85,255,85)" ]] || fail "the full-screen picture does not start at the screen's left edge"

xdotool key --window "$window" alt+Return
wt_wait_until 10 size_is "$windowed" || fail "Alt+Enter again gave $(size), not the window's $windowed"

xdotool windowsize "$window" 480 720
wt_wait_until 10 size_is 480x720 || fail "the window was not resized to 480x720 but $(size)"
read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}')
# 480 wide at 4:3 is 360 tall: bars of 180 rows above and below.
wt_poll=0.2 wt_wait_until 10 pixel_is $((x + 2)) $((y + 360)) "srgb(85,255,85)"
[[ $(pixel $((x + 240)) $((y + 90))) == "srgb(0,0,0)" ]] || fail "no bar above the picture in a tall window"
[[ $(pixel $((x + 2)) $((y + 360))) == "srgb(85,255,85)" ]] || fail "the picture does not fill a tall window's width"

# Alt+F4 is openbox's close: the window manager asks the program to close.
close_game() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key alt+F4
  wt_wait_for_exit "$game" 10
  [[ $status == 0 ]] || fail "closing the window ended with status $status"
  saved=$(od -An -tx1 "$work/game/CONFIG.BOT" | tr -d ' \n')
  [[ $saved == 881302001c00 ]] || fail "CONFIG.BOT holds $saved after closing"
}
close_game
remembered() { grep -v '^#' "$XDG_CONFIG_HOME/botling-nim/window" 2>/dev/null | tr '\n' ' '; }
[[ $(remembered) == "size 480x720 fullscreen no volume 100 " ]] ||
  fail "after closing a 480x720 window the remembered state is: $(remembered)"

# The next start opens at that size; into full screen and closed there.
start_game
wt_wait_until 10 size_is 480x720 || fail "the second start opened at $(size), not the remembered 480x720"
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --window "$window" alt+Return
wt_wait_until 10 size_is 1280x1024 || fail "Alt+Enter in the second run gave $(size)"
close_game
[[ $(remembered) == "size 480x720 fullscreen yes volume 100 " ]] ||
  fail "after closing in full screen the remembered state is: $(remembered)"

# And the third opens in full screen, its window size kept for Alt+Enter.
start_game
wt_wait_until 10 size_is 1280x1024 || fail "the third start opened at $(size), not in full screen"
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --window "$window" alt+Return
wt_wait_until 10 size_is 480x720 || fail "Alt+Enter out of the remembered full screen gave $(size)"
close_game

((failures == 0)) || cat "$work/botnim.log"
wt_finish "full screen, back, tall window, closing and the remembered window: all as expected"
