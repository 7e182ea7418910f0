#!/usr/bin/env bash
# Regenerates every picture of docs/ from the current picture sources and
# program, with a build's tools:
#   contact-sheet.png  all 42 pictures in the four palettes
#   board-preview.png  menu, text page and board (palette 2)
#   menu.png, help.png the main menu as a fresh run starts, the help page
#   end-win.png        the end screen after Player 1 takes the last botling from Player 2
#   end-cancel.png     the end screen after Player 1 cancels a game against the computer
# Usage: bash scripts/make-docs-pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target botnim-sprites botnim-replay botnim_game_files botnim_settings_file \
  -j "$(nproc)" >/dev/null

# Work on copies, so the shipped CONFIG.BOT stays as it is.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/sources" "$work/play"
"$build/botnim-sprites" build "$root/assets" "$work/sources"
"$build/botnim-sprites" sheet "$work/sources" "$root/docs/contact-sheet.png"
"$build/botnim-sprites" preview "$work/sources" "$root/docs/board-preview.png" --palette 2 --scale 2

replay() {
  cp "$build"/play/* "$work/play"/
  "$build/botnim-replay" --dir "$work/play" --seed 0 "$@"
}
replay --png "$root/docs/menu.png"
replay --keys "F1" --png "$root/docs/help.png"
# Player 1 empties row 1, Player 2 row 2, Player 1 takes the last three.
replay --keys "ENTER 1 7 2 5 3 3 wait:1500" --png "$root/docs/end-win.png"
# "4" makes Player 2 the computer; Player 1 takes two from row 2, the
# computer answers, and Player 1 cancels.
replay --keys "4 ENTER 2 2 ESC wait:1500" --png "$root/docs/end-cancel.png"
echo "wrote docs/contact-sheet.png, board-preview.png, menu.png, help.png, end-win.png, end-cancel.png"
