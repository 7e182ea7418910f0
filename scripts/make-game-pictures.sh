#!/usr/bin/env bash
# Makes docs/end-win.png (the end screen after Player 1 takes the last
# botling from Player 2) and docs/end-cancel.png (the end screen after
# Player 1 cancels a game against the computer with ESC) with the headless
# runner from a build's play directory.
# Usage: bash scripts/make-game-pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target botnim-replay botnim_game_files botnim_settings_file >/dev/null
# Work on a copy, so the shipped CONFIG.BOT stays as it is.
play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
cp "$build"/play/* "$play"/
# Player 1 empties row 1, Player 2 row 2, Player 1 takes the last three.
"$build/botnim-replay" --dir "$play" --seed 0 --keys "ENTER 1 7 2 5 3 3 wait:1500" \
  --png docs/end-win.png
# "4" makes Player 2 the computer; Player 1 takes two from row 2, the
# computer answers, and Player 1 cancels.
"$build/botnim-replay" --dir "$play" --seed 0 --keys "4 ENTER 2 2 ESC wait:1500" \
  --png docs/end-cancel.png
echo "wrote docs/end-win.png and docs/end-cancel.png"
