#!/usr/bin/env bash
# Makes docs/menu.png (the main menu as a fresh game starts) and docs/help.png
# (the help page) with the headless runner from a build's play directory.
# Usage: bash scripts/make-shell-pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target botnim-replay botnim_game_files botnim_settings_file >/dev/null
# Work on a copy, so the shipped CONFIG.BOT stays as it is.
play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
cp "$build"/play/* "$play"/
"$build/botnim-replay" --dir "$play" --seed 0 --png docs/menu.png
"$build/botnim-replay" --dir "$play" --seed 0 --keys "F1" --png docs/help.png
echo "wrote docs/menu.png and docs/help.png"
