#!/usr/bin/env bash
# Playing with scripts/play.sh changes nothing the build ships or the tests
# use: the game runs in the player's own directory ($XDG_DATA_HOME/botling-
# nim), so a palette changed there is saved there, and the build's play/ and
# settings/ stay byte for byte as built. Typed into the window in an X server
# of its own.
#
# CTest labels: no-sanitizer
#
# Usage: play_leaves_build.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without
# Xvfb or xdotool, or when botnim was not built.
set -uo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
[[ -x $build/botnim ]] || skip "botnim was not built"

work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config  # the window remembers its size per user
pids=()
failures=0
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
fingerprint() { (cd "$build" && sha256sum play/* settings/CONFIG.BOT); }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for ((i = 0; i < 100; ++i)); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || skip "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

before=$(fingerprint)
(exec env XDG_DATA_HOME="$work/xdg" BOTNIM_PLAY_BUILD="$build" SDL_AUDIODRIVER=dummy \
  bash "$source_dir/scripts/play.sh" >"$work/stdout.txt" 2>"$work/stderr.txt") &
game=$!
pids+=($game)
window=$(timeout 120 xdotool search --sync --pid "$game" --name '^Botling Nim$' | head -n1)
[[ -n $window ]] || {
  echo "no window; play.sh said: $(cat "$work/stderr.txt")"
  exit 1
}
sleep 1.5
# "6" changes the palette (2 to 3), "2" quits and saves.
xdotool key --window "$window" 6
sleep 1.5
xdotool key --window "$window" 2
for ((i = 0; i < 100; ++i)); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
wait "$game" || fail "play.sh ended with status $?"

saved=$(od -An -tx1 "$work/xdg/botling-nim/CONFIG.BOT" 2>/dev/null | tr -d ' \n')
[[ $saved == 881303001c00 ]] || fail "the player's CONFIG.BOT holds \"$saved\", not palette 3"
[[ -L $work/xdg/botling-nim/SCREEN.BIN ]] || fail "the player's directory has no link to SCREEN.BIN"
[[ $(fingerprint) == "$before" ]] || fail "playing changed the build: $(diff <(echo "$before") <(fingerprint))"
grep -q "playing in $work/xdg/botling-nim" "$work/stderr.txt" || fail "play.sh did not say where it plays"
((failures == 0)) || exit 1
echo "play.sh leaves the build as built: all checks passed"
