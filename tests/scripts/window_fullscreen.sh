#!/usr/bin/env bash
# The window under a real window manager (openbox in an X server of its
# own), as a player handles it: Alt+Enter to full screen and back, a
# resize to a tall window, then closing it through the window manager. The
# picture must fill the screen at 4:3 with black bars, come back to the
# window's size, stay letterboxed when the window is tall, and the program
# must end with status 0 and its settings saved.
#
# CTest labels: no-sanitizer
#
# Usage: window_fullscreen.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when
# Xvfb, openbox, xdotool, xwininfo, xwd or ImageMagick is missing.
set -uo pipefail

build=$(cd "$1" && pwd)
botnim=$build/botnim
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in Xvfb openbox xdotool xwininfo xwd convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $botnim ]] || skip "$botnim was not built"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

display=""
for n in $(seq 70 99); do
  if [[ ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
[[ -n $display ]] || skip "no free display number"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

mkdir "$work/game"
cp "$build"/play/*.BIN "$work/game"/
cp "$build/settings/CONFIG.BOT" "$work/game"/
(cd "$work/game" && exec env SDL_AUDIODRIVER=dummy "$botnim") >"$work/botnim.log" 2>&1 &
game=$!
pids+=($game)

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "^Botling Nim$" 2>/dev/null | head -1)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { cat "$work/botnim.log"; echo "FAIL: no window"; exit 1; }
sleep 1.5  # the menu is drawn

size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# Colour of a root-window pixel, as ImageMagick's "srgb(r,g,b)".
pixel() { xwd -root -silent | convert xwd:- -format "%[pixel:p{$1,$2}]" info:; }

windowed=$(size)
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --window "$window" alt+Return
sleep 1
[[ $(size) == 1280x1024 ]] || fail "Alt+Enter gave $(size), not the full 1280x1024 screen"
# 4:3 inside 1280x1024 is 1280x960: 32 black rows above and below.
[[ $(pixel 640 10) == "srgb(0,0,0)" ]] || fail "no black bar above the full-screen picture"
# The background's frame line is screen column 1: at 4x, x 4-7.
[[ $(pixel 5 512) == "srgb(85,255,85)" ]] || fail "the full-screen picture does not start at the screen's left edge"

xdotool key --window "$window" alt+Return
sleep 1
[[ $(size) == "$windowed" ]] || fail "Alt+Enter again gave $(size), not the window's $windowed"

xdotool windowsize "$window" 480 720
sleep 1
read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}')
# 480 wide at 4:3 is 360 tall: bars of 180 rows above and below.
[[ $(pixel $((x + 240)) $((y + 90))) == "srgb(0,0,0)" ]] || fail "no bar above the picture in a tall window"
[[ $(pixel $((x + 2)) $((y + 360))) == "srgb(85,255,85)" ]] || fail "the picture does not fill a tall window's width"

# Alt+F4 is openbox's close: the window manager asks the program to close.
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key alt+F4
status=124
for _ in $(seq 50); do
  if ! kill -0 "$game" 2>/dev/null; then wait "$game"; status=$?; break; fi
  sleep 0.1
done
[[ $status == 0 ]] || fail "closing the window ended with status $status"
saved=$(od -An -tx1 "$work/game/CONFIG.BOT" | tr -d ' \n')
[[ $saved == 881302001c00 ]] || fail "CONFIG.BOT holds $saved after closing"

if ((failures)); then
  cat "$work/botnim.log"
  exit 1
fi
echo "full screen, back, tall window and closing: all as expected"
