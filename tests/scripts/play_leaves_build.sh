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
source "$(dirname "$0")/lib/window_test.sh"

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
for tool in Xvfb xdotool xwd convert compare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $build/botnim ]] || skip "botnim was not built"
[[ -x $build/botnim-replay ]] || skip "botnim-replay was not built"

fingerprint() { (cd "$build" && sha256sum play/* settings/CONFIG.BOT); }

wt_start_xvfb 1280x1024x24

# The menu's texts as the shipped settings show them after the keys $1.
menu_cells=$(wt_cells 6 19 6 35)
menu_reference() {
  local dir=$work/reference-$2
  mkdir -p "$dir"
  cp "$build"/play/*.BIN "$build/settings/CONFIG.BOT" "$dir/"
  "$build/botnim-replay" --dir "$dir" --seed 1 --keys "$1" --png "$work/menu-$2.png" >/dev/null 2>&1
  echo "$work/menu-$2.png"
}

before=$(fingerprint)
(exec env XDG_DATA_HOME="$work/xdg" BOTNIM_PLAY_BUILD="$build" SDL_AUDIODRIVER=dummy \
  bash "$source_dir/scripts/play.sh" >"$work/stdout.txt" 2>"$work/stderr.txt") &
game=$!
wt_track $game
window=$(timeout 120 xdotool search --sync --pid "$game" --name '^Botling Nim$' | head -n1)
[[ -n $window ]] || {
  echo "no window; play.sh said: $(cat "$work/stderr.txt")"
  exit 1
}
wt_wait_for_picture "$window" "$(menu_reference "" start)" "$menu_cells" 30 ||
  fail "the window did not show the menu"
# "6" changes the palette (2 to 3), "2" quits and saves.
xdotool key --window "$window" 6
wt_wait_for_picture "$window" "$(menu_reference "6" palette)" "$menu_cells" 20 ||
  fail "the window did not show palette 3"
xdotool key --window "$window" 2
wt_wait_for_exit "$game" 10
[[ $status == 0 ]] || fail "play.sh ended with status $status"

saved=$(od -An -tx1 "$work/xdg/botling-nim/CONFIG.BOT" 2>/dev/null | tr -d ' \n')
[[ $saved == 881303001c00 ]] || fail "the player's CONFIG.BOT holds \"$saved\", not palette 3"
[[ -L $work/xdg/botling-nim/SCREEN.BIN ]] || fail "the player's directory has no link to SCREEN.BIN"
[[ $(fingerprint) == "$before" ]] || fail "playing changed the build: $(diff <(echo "$before") <(fingerprint))"
grep -q "playing in $work/xdg/botling-nim" "$work/stderr.txt" || fail "play.sh did not say where it plays"
wt_finish "play.sh leaves the build as built: all checks passed"
